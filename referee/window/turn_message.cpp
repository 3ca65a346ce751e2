/*
 * Builds the status line from a turn's report as a list of facts joined at the end. The mover's
 * own action comes first, then the teams put out by the state of the game, then the final result.
 * When the mover's answer was rejected, badAnswer finds the cause from the report, the field and
 * the program's outcome.
 */
#include "turn_message.h"

#include "tincta_logic_team01.h"
#include "tincta_manager.h"

#include <QStringList>

namespace {

using tincta::OutReason;
using tincta::ProgramOutcome;

QString team(int index) {
    return QStringLiteral("team %1").arg(index);
}

// Why the moving team's own answer took it out.
QString badAnswer(const tincta::TurnReport &turn, const tincta::Field &field,
                  ProgramOutcome outcome) {
    if (turn.out[turn.team] == OutReason::CornerColour) {
        // A rejected colour changes nothing, so the corners still hold the
        // colours the team was judged against.
        const int ownCorner =
            turn.team == 0 ? field[0][0] : field[tincta::kRows - 1][tincta::kColumns - 1];
        // If both corners hold the same colour, the mover's own corner is the one named.
        const QString corner = turn.colour == ownCorner
                                   ? QStringLiteral("its own corner's colour")
                                   : QStringLiteral("the other corner's colour");
        return QStringLiteral("it named colour %1, %2").arg(turn.colour).arg(corner);
    }
    switch (outcome) {
    case ProgramOutcome::NotStarted:
        return QStringLiteral("its program did not start");
    case ProgramOutcome::TimedOut:
        return QStringLiteral("its program was too slow");
    case ProgramOutcome::NoAnswer:
        return QStringLiteral("its program gave no answer");
    // Other outcomes, such as None for a player without a program, leave the number itself as the
    // cause: 9 gives "it named colour 9, outside 1..6".
    default:
        return QStringLiteral("it named colour %1, outside 1..%2")
            .arg(turn.colour)
            .arg(tincta::kColours);
    }
}

QString gameOver(const tincta::ScorePair &scores) {
    const QString pair = QStringLiteral("%1 : %2").arg(scores.first).arg(scores.second);
    // Equality is settled first, so the comparison below always has a true winner: 900 and 700
    // give "game over: team 0 wins 900 : 700".
    if (scores.first == scores.second)
        return QStringLiteral("game over: a draw ") + pair;
    const int winner = scores.first > scores.second ? 0 : 1;
    return QStringLiteral("game over: %1 wins %2").arg(team(winner), pair);
}

}  // namespace

QString turnMessage(const tincta::TurnReport &turn, const tincta::Field &field, bool finished,
                    ProgramOutcome outcome) {
    QStringList facts;
    const OutReason moverOut = turn.out[turn.team];
    const QString mover = team(turn.team);
    // A mover that went out through EqualPairs or FieldCovered is still reported as having played
    // its colour; its exit is added further down.
    if (!turn.played)
        facts << mover + QStringLiteral(" passes");
    else if (moverOut == OutReason::BadColour || moverOut == OutReason::CornerColour)
        facts << mover + QStringLiteral(" is out: ") + badAnswer(turn, field, outcome);
    else
        facts << mover + QStringLiteral(" played colour %1").arg(turn.colour);

    // When equal pairs put both teams out at once, one shared sentence replaces the two that the
    // loop would otherwise add.
    const bool bothStale =
        turn.out[0] == OutReason::EqualPairs && turn.out[1] == OutReason::EqualPairs;
    if (bothStale)
        facts << QStringLiteral("both teams are out: eight equal score pairs in a row");
    for (int index = 0; index < 2; ++index) {
        if (turn.out[index] == OutReason::EqualPairs && !bothStale)
            facts << team(index) + QStringLiteral(" is out: eight equal score pairs in a row");
        if (turn.out[index] == OutReason::FieldCovered)
            facts << team(index) + QStringLiteral(" is out: the two regions cover the field");
    }

    if (finished)
        facts << gameOver(turn.scores);
    return QStringLiteral("turn %1: ").arg(turn.turn) + facts.join(QStringLiteral("; "));
}
