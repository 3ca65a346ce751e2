/*
 * Checks the one-line text made from a turn's report, the field and whether the game is over. The
 * reports are filled in by hand, so no game is played and rare endings cost nothing to set up.
 * Each row of the table pairs one report with its exact message, whose parts come in a fixed
 * order: the turn and its move, who went out and why, and then the result.
 */
#include "referee/core/tincta_manager.h"
#include "referee/window/turn_message.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tincta::TurnReport;
using tincta::Verdict;

// A turn as the manager reports it.
TurnReport turn(int number, int team, bool played, int colour, tincta::ScorePair scores,
                Verdict out0 = Verdict::None, Verdict out1 = Verdict::None) {
    TurnReport report;
    report.turn = number;
    report.team = team;
    report.played = played;
    // Passes are built with colour 0 and programs that gave no usable answer with -1; the messages
    // expected for those rows quote neither number.
    report.move.colour = colour;
    report.scores = scores;
    report.out[0] = out0;
    report.out[1] = out1;
    return report;
}

TEST(TurnMessage, SaysWhatTheTurnDidWhyTeamsWentOutAndHowTheGameEnded) {
    // Team 0's corner has colour 2, team 1's colour 5.
    tincta::Field field = tincta::emptyField();
    // The two corners differ so that the text can tell whose colour was named: 2 is team 0's own
    // corner in one row and the other corner when team 1 names it.
    field[0][0] = 2;
    field[tincta::kRows - 1][tincta::kColumns - 1] = 5;
    const auto bad = Verdict::BadColour;
    const auto corner = Verdict::CornerColour;
    const auto stale = Verdict::EqualPairs;
    const auto covered = Verdict::FieldCovered;
    const auto in = Verdict::None;
    struct Case {
        TurnReport turn;
        // Given apart from the verdicts: turn 120 puts a team out while the game goes on, and turn
        // 130 ends the game with no new verdict.
        bool finished;
        const char *message;
    };
    // A bad colour, a corner colour or a failed program replaces the "played colour" part, while
    // equal pairs and a covered field are added after the move. The winner follows from the
    // scores, not from who went out: at turn 121 team 1 goes out and still wins 845 : 1000.
    const Case cases[] = {
        {turn(12, 1, true, 4, {300, 250}), false, "turn 12: team 1 played colour 4"},
        {turn(13, 0, false, 0, {300, 250}), false, "turn 13: team 0 passes"},
        {turn(7, 1, true, 9, {30, 25}, in, bad), false,
         "turn 7: team 1 is out: it named colour 9, outside 1..6"},
        {turn(8, 0, true, 0, {30, 25}, bad), false,
         "turn 8: team 0 is out: it named colour 0, outside 1..6"},
        {turn(0, 0, true, -1, {1, 1}, Verdict::NotStarted), false,
         "turn 0: team 0 is out: its program did not start"},
        {turn(3, 1, true, -1, {5, 4}, in, Verdict::TimedOut), false,
         "turn 3: team 1 is out: its program was too slow"},
        {turn(4, 0, true, -1, {5, 4}, Verdict::NoAnswer), false,
         "turn 4: team 0 is out: its program gave no answer"},
        {turn(5, 0, true, 2, {5, 4}, corner), false,
         "turn 5: team 0 is out: it named colour 2, its own corner's colour"},
        {turn(5, 0, true, 5, {5, 4}, corner), false,
         "turn 5: team 0 is out: it named colour 5, the other corner's colour"},
        {turn(6, 1, true, 5, {5, 4}, in, corner), false,
         "turn 6: team 1 is out: it named colour 5, its own corner's colour"},
        {turn(6, 1, true, 2, {5, 4}, in, corner), false,
         "turn 6: team 1 is out: it named colour 2, the other corner's colour"},
        {turn(40, 1, true, 3, {965, 877}, stale, stale), true,
         "turn 40: team 1 played colour 3; both teams are out: eight equal score pairs in a "
         "row; game over: team 0 wins 965 : 877"},
        {turn(41, 0, false, 0, {900, 900}, in, stale), true,
         "turn 41: team 0 passes; team 1 is out: eight equal score pairs in a row; game over: a "
         "draw 900 : 900"},
        {turn(120, 0, true, 2, {1000, 845}, covered), false,
         "turn 120: team 0 played colour 2; team 0 is out: the two regions cover the field"},
        {turn(121, 1, true, 6, {845, 1000}, in, covered), true,
         "turn 121: team 1 played colour 6; team 1 is out: the two regions cover the field; "
         "game over: team 1 wins 845 : 1000"},
        {turn(130, 1, false, 0, {965, 877}), true,
         "turn 130: team 1 passes; game over: team 0 wins 965 : 877"},
        {turn(9, 1, true, 9, {1, 1}, in, bad), true,
         "turn 9: team 1 is out: it named colour 9, outside 1..6; game over: a draw 1 : 1"},
    };
    // EXPECT rather than ASSERT, so one wrong message does not hide the rows after it.
    for (const Case &c : cases)
        EXPECT_EQ(turnMessage(c.turn, field, c.finished).toStdString(), c.message);
}

}  // namespace
