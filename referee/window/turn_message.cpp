/*
 * Turns a turn report into the one line that the status bar shows. The facts are collected in a
 * fixed order: what the moving team did, then the teams that went out through EqualPairs or
 * FieldCovered, then the result if the game is over. Small helpers phrase the single facts, and
 * the words for a verdict come from the core.
 */
#include "referee/window/turn_message.h"

#include "referee/core/tincta_manager.h"
#include "referee/core/verdict.h"

#include <QStringList>

namespace {

using tincta::Verdict;

QString team(int index) {
    return QStringLiteral("team %1").arg(index);
}

QString words(Verdict verdict, int colour = 0, bool ownCorner = false) {
    return QString::fromStdString(tincta::verdictWords(verdict, colour, ownCorner));
}

// Why the moving team's own move took it out.
QString badMove(const tincta::TurnReport &turn, const tincta::Field &field) {
    const Verdict verdict = turn.out[turn.team];
    const int colour = turn.move.colour;
    // A rejected colour changes nothing, so the corners still hold the
    // colours the team was judged against.
    const int ownCorner =
        turn.team == 0 ? field[0][0] : field[tincta::kRows - 1][tincta::kColumns - 1];
    // The last argument tells a clash with the mover's own corner from one with the other corner.
    // The field is unturned, so team 1's own corner is the bottom-right cell.
    return words(verdict, colour, colour == ownCorner);
}

// Excludes the verdicts that do not blame the colour just named. Every other value, a newly added
// one too, is worded as the mover's own mistake.
bool isOwnMove(Verdict verdict) {
    return verdict != Verdict::None && verdict != Verdict::EqualPairs &&
           verdict != Verdict::FieldCovered;
}

QString gameOver(const tincta::ScorePair &scores) {
    const QString pair = QStringLiteral("%1 : %2").arg(scores.first).arg(scores.second);
    if (scores.first == scores.second)
        return QStringLiteral("game over: a draw ") + pair;
    const int winner = scores.first > scores.second ? 0 : 1;
    return QStringLiteral("game over: %1 wins %2").arg(team(winner), pair);
}

}  // namespace

QString turnMessage(const tincta::TurnReport &turn, const tincta::Field &field, bool finished) {
    QStringList facts;
    const Verdict moverOut = turn.out[turn.team];
    const QString mover = team(turn.team);
    if (!turn.played)
        facts << mover + QStringLiteral(" passes");
    else if (isOwnMove(moverOut))
        facts << mover + QStringLiteral(" is out: ") + badMove(turn, field);
    else
        facts << mover + QStringLiteral(" played colour %1").arg(turn.move.colour);

    // One shared fact replaces two equal ones, so the loop below has to skip EqualPairs when this
    // holds.
    const bool bothStale = turn.out[0] == Verdict::EqualPairs && turn.out[1] == Verdict::EqualPairs;
    if (bothStale)
        facts << QStringLiteral("both teams are out: ") + words(Verdict::EqualPairs);
    for (int index = 0; index < 2; ++index) {
        if (turn.out[index] == Verdict::EqualPairs && !bothStale)
            facts << team(index) + QStringLiteral(" is out: ") + words(Verdict::EqualPairs);
        if (turn.out[index] == Verdict::FieldCovered)
            facts << team(index) + QStringLiteral(" is out: ") + words(Verdict::FieldCovered);
    }

    if (finished)
        facts << gameOver(turn.scores);
    return QStringLiteral("turn %1: ").arg(turn.turn) + facts.join(QStringLiteral("; "));
}
