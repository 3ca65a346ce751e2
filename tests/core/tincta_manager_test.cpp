/*
 * Plays turns on a TinctaManager with scripted players and a recording display, then checks the
 * field, the scores, the verdicts, the trace and the order of the display's calls. A test seats
 * two players, loads a field, may set `current` to choose who starts, and calls playTurn; that
 * switches to the other team, asks its player if it is still active, and records a pair of scores.
 * Most fields have one background colour and two odd corners, so the scores can be worked out by
 * hand. The last test plays a whole game and checks it after every turn.
 */
#include "referee/core/tincta_manager.h"

#include "tests/core/manager_doubles.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace tincta {
namespace {

// turnLines cuts the trace by this length, so the text must match what the constructor writes,
// down to the blank line.
const std::string kStartLine = "TinctaManager initialized...\n\n";

// A field of one colour with the two corners set apart.
Field background(int colour, int topLeft, int bottomRight) {
    // With background(3, 2, 5) each corner is a region of one cell, and the scores stay at 1 and 1
    // until a team names 3. Most tests rely on this to keep a move from changing the scores.
    Field field(kRows, std::vector<int>(kColumns, colour));
    field[0][0] = topLeft;
    field[kRows - 1][kColumns - 1] = bottomRight;
    return field;
}

// The parameter is a copy, so the caller's field stays as it was and can still be compared.
Field turned(Field field) {
    rotateField(field);
    return field;
}

// A manager with string streams and a recording display, ready for players.
struct Game {
    Game() {
        gui.trace = &out;
        manager.setGui(&gui);
    }
    // Besides seating the players, this gives each one the display, so that it can note whether it
    // was asked between beginUpdate and endUpdate.
    void seat(ScriptedPlayer &zero, ScriptedPlayer &one) {
        zero.gui = &gui;
        one.gui = &gui;
        manager.setLogic(0, &zero);
        manager.setLogic(1, &one);
    }
    std::string turnLines() const { return out.str().substr(kStartLine.size()); }

    // The streams must stand before the manager: members are built in this order, and the manager
    // writes its start line while it is being built.
    std::ostringstream out;
    std::ostringstream err;
    TinctaManager manager{out, err};
    RecordingGui gui;
};

// Counts its own destruction, to show who releases players and displays.
struct CountedPlayer : ScriptedPlayer {
    explicit CountedPlayer(int &released) : released(released) {}
    ~CountedPlayer() override { ++released; }
    int &released;
};

TEST(TinctaManagerSetup, StartsEmptyAndTracesItsStart) {
    std::ostringstream out;
    std::ostringstream err;
    TinctaManager manager(out, err);
    EXPECT_EQ(out.str(), kStartLine);
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(manager.field, emptyField());
    EXPECT_TRUE(manager.history.empty());
    EXPECT_FALSE(manager.finished);
    // playTurn moves to the other team before it asks anyone, hence a start value of 1.
    EXPECT_EQ(manager.current, 1) << "the first turn must be team 0's";
    EXPECT_EQ(manager.teams[0], nullptr);
    EXPECT_EQ(manager.teams[1], nullptr);
    EXPECT_EQ(manager.gui, nullptr);
}

TEST(TinctaManagerSetup, DefaultStreamsAreStandardOutputAndError) {
    std::ostringstream out;
    std::ostringstream err;
    std::streambuf *oldOut = std::cout.rdbuf(out.rdbuf());
    std::streambuf *oldErr = std::cerr.rdbuf(err.rdbuf());
    {
        // The manager is built after the buffers are swapped, so that its start line is caught
        // too.
        TinctaManager manager;
        RecordingGui gui;
        ScriptedPlayer zero({0});
        ScriptedPlayer one({0});
        manager.setGui(&gui);
        manager.setLogic(0, &zero);
        manager.setLogic(1, &one);
        manager.loadField(background(3, 2, 5));
        manager.playTurn(0);
    }
    // The old buffers go back before any check. Left in place, std::cout and std::cerr would point
    // at buffers that are destroyed when the test returns.
    std::cout.rdbuf(oldOut);
    std::cerr.rdbuf(oldErr);
    EXPECT_EQ(out.str(), kStartLine + "\nTurn #0:\n");
    // The leading 0 is the team's number, not its answer, and no line end follows.
    EXPECT_EQ(err.str(), "0 incorrect move");
}

// The players live outside the inner block, so the counter could rise there only if the manager
// released one: on being replaced, as `first` is, or at its own end.
TEST(TinctaManagerSetup, NeverReleasesPlayersOrDisplay) {
    int released = 0;
    CountedPlayer first(released);
    CountedPlayer second(released);
    CountedPlayer replacement(released);
    {
        std::ostringstream out;
        std::ostringstream err;
        TinctaManager manager(out, err);
        RecordingGui gui;
        manager.setGui(&gui);
        manager.setLogic(0, &first);
        manager.setLogic(1, &second);
        manager.setLogic(0, &replacement);
        EXPECT_EQ(manager.teams[0], &replacement);
        EXPECT_EQ(manager.teams[1], &second);
    }
    EXPECT_EQ(released, 0);
}

TEST(TinctaManager, WritesTheTurnLineThenBracketsTheTurnForTheDisplay) {
    Game game;
    // Colours 4 and 1 are legal and differ from the background 3, so neither corner gains a cell
    // and both turns report 1 and 1.
    ScriptedPlayer zero({4});
    ScriptedPlayer one({1});
    game.seat(zero, one);
    game.manager.loadField(background(3, 2, 5));

    game.manager.playTurn(0);
    // The trace was copied inside beginUpdate, which proves that the turn line is written before
    // the display hears of the turn.
    EXPECT_EQ(game.gui.traceAtBegin, kStartLine + "\nTurn #0:\n");
    // The turn number is only printed; the teams alternate regardless.
    game.manager.playTurn(17);
    EXPECT_EQ(game.gui.traceAtBegin, kStartLine + "\nTurn #0:\n\nTurn #17:\n");
    EXPECT_EQ(game.turnLines(), "\nTurn #0:\n\nTurn #17:\n");
    EXPECT_EQ(game.err.str(), "");

    const std::vector<std::string> turn = {"begin", "score 0 1", "score 1 1", "field", "end"};
    std::vector<std::string> twoTurns = turn;
    twoTurns.insert(twoTurns.end(), turn.begin(), turn.end());
    EXPECT_EQ(game.gui.calls, twoTurns) << "no draw and no onBeginUpdate from the manager";
    EXPECT_EQ(game.gui.lastField, &game.manager.field);
    EXPECT_FALSE(game.gui.inTurn);

    // Players are asked inside the bracket, with the manager's own field.
    for (const ScriptedPlayer *player : {&zero, &one}) {
        ASSERT_EQ(player->addresses.size(), 1u);
        // Equal addresses show that the player gets the manager's field itself, not a copy, which
        // is why team 1's turn has to rotate it and back.
        EXPECT_EQ(player->addresses[0], &game.manager.field);
        EXPECT_EQ(player->calledInTurn, std::vector<bool>{true});
    }
    EXPECT_EQ(game.manager.history, (std::deque<ScorePair>{{1, 1}, {1, 1}}));
}

// A stream buffer that remembers its text as it stood at the latest flush.
class FlushRecorder : public std::stringbuf {
public:
    std::string flushed;

protected:
    // Flushing an ostream ends up here, so `flushed` lags behind the text until somebody flushes.
    // Returning 0 reports success and keeps the stream usable.
    int sync() override {
        flushed = str();
        return 0;
    }
};

TEST(TinctaManagerSetup, EveryTraceLineIsFlushedAtOnce) {
    // Someone piping the trace sees each turn as it starts, even while a
    // slow program player thinks.
    FlushRecorder outBuffer;
    FlushRecorder errBuffer;
    std::ostream out(&outBuffer);
    std::ostream err(&errBuffer);
    TinctaManager manager(out, err);
    EXPECT_EQ(outBuffer.flushed, kStartLine);

    RecordingGui gui;
    std::vector<std::string> flushedWhenAsked;
    // The copy is taken while the player is being asked, so the turn line must already have been
    // flushed by then, not just at the end of the turn.
    ScriptedPlayer zero({}, [&](const Field &) {
        flushedWhenAsked.push_back(outBuffer.flushed);
        return 0;
    });
    // This player is only seated to fill the slot; the single turn belongs to team 0.
    ScriptedPlayer one({4});
    manager.setGui(&gui);
    manager.setLogic(0, &zero);
    manager.setLogic(1, &one);
    manager.loadField(background(3, 2, 5));
    manager.playTurn(0);
    EXPECT_EQ(flushedWhenAsked, std::vector<std::string>{kStartLine + "\nTurn #0:\n"});
    EXPECT_EQ(errBuffer.flushed, "0 incorrect move");
}

TEST(TinctaManager, TeamsAlternateFromTheOneAfterCurrent) {
    // Starting from 1, turn 0 belongs to team 0; starting from 0, it belongs to team 1. Six turns
    // stay below the eight equal pairs that would put both teams out.
    for (int start : {1, 0}) {
        SCOPED_TRACE(start);
        Game game;
        std::vector<int> order;
        ScriptedPlayer zero({}, [&](const Field &f) {
            order.push_back(0);
            return lowestColourExcept(f, 3);
        });
        ScriptedPlayer one({}, [&](const Field &f) {
            order.push_back(1);
            return lowestColourExcept(f, 3);
        });
        game.seat(zero, one);
        game.manager.loadField(background(3, 2, 5));
        game.manager.current = start;
        for (int turn = 0; turn < 6; ++turn) {
            game.manager.playTurn(turn);
            EXPECT_EQ(game.manager.current, (start + 1 + turn) % 2);
            EXPECT_EQ(game.manager.lastTurn().team, game.manager.current);
        }
        const int first = 1 - start;
        EXPECT_EQ(order, (std::vector<int>{first, 1 - first, first, 1 - first, first, 1 - first}));
    }
}

TEST(TinctaManager, TeamOneIsShownTheTurnedField) {
    Game game;
    ScriptedPlayer zero;
    ScriptedPlayer one({3});
    game.seat(zero, one);
    std::srand(11);
    // The cells may hold any colours, but the corners are then fixed at 2 and 5, so that team 1's
    // answer 3 is legal whatever was drawn.
    Field field = emptyField();
    for (auto &row : field)
        for (int &cell : row)
            cell = std::rand() % kColours + 1;
    field[0][0] = 2;
    field[kRows - 1][kColumns - 1] = 5;
    game.manager.loadField(field);
    game.manager.current = 0;

    game.manager.playTurn(0);
    ASSERT_EQ(one.seen.size(), 1u);
    EXPECT_EQ(one.seen[0], turned(field));
    EXPECT_EQ(one.seen[0][0][0], 5);
    EXPECT_EQ(one.seen[0][kRows - 1][kColumns - 1], 2);

    // The move floods the region of the bottom-right cell; the field is
    // handed to the display unturned.
    Field expected = turned(field);
    // This repeats by hand what the turn should do: flood from the top-left cell of the turned
    // field, then turn it back, so that the change ends up at the bottom right.
    recolour(expected, 3, -1, 0, 0);
    rotateField(expected);
    EXPECT_EQ(game.manager.field, expected);
    EXPECT_EQ(game.manager.field[kRows - 1][kColumns - 1], 3);
    EXPECT_EQ(game.gui.fieldAtSet, expected);
    EXPECT_EQ(game.manager.lastTurn().scores, territories(expected));
    EXPECT_TRUE(one.active);
}

// A player that says why it gave the colour it gave, as a program player does.
class ReportingPlayer : public ScriptedPlayer {
public:
    using ScriptedPlayer::ScriptedPlayer;
    MoveRecord lastMove() const override { return record; }
    MoveRecord record;
};

// An answer outside the colours takes the team out, and the player's own reason replaces BadColour
// when it has one. The text on the error stream stays the same for all reasons.
TEST(TinctaManager, APlayerThatGaveNoColourIsOutForTheReasonItGives) {
    struct Case {
        int answer;
        Verdict failure;  // what the player says of its move
        Verdict out;      // the verdict
    };
    const Case cases[] = {
        {-1, Verdict::NotStarted, Verdict::NotStarted},
        {-1, Verdict::TimedOut, Verdict::TimedOut},
        {-1, Verdict::NoAnswer, Verdict::NoAnswer},
        {-1, Verdict::None, Verdict::BadColour},
        // A legal colour is played whatever the player says beside it.
        {4, Verdict::NoAnswer, Verdict::None},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "answer " << c.answer << ", said " << verdictName(c.failure));
        Game game;
        ReportingPlayer zero({c.answer});
        zero.record.failure = c.failure;
        zero.record.wallMs = 12.5;
        // The record comes from the player, but its colour is replaced by the value that
        // chooseColour returned: 99 goes in and -1 or 4 comes out.
        zero.record.colour = 99;  // the manager's own count of the colour wins
        ScriptedPlayer one({4});
        game.seat(zero, one);
        game.manager.loadField(background(3, 2, 5));
        game.manager.playTurn(0);
        const TurnReport &turn = game.manager.lastTurn();
        EXPECT_EQ(turn.out[0], c.out);
        EXPECT_EQ(turn.move.colour, c.answer);
        EXPECT_EQ(turn.move.wallMs, 12.5) << "the player's record reaches the report";
        EXPECT_EQ(game.err.str(), c.answer < 1 ? "0 incorrect move" : "");
    }
}

TEST(TinctaManager, JudgesTheAnswerOnTheFieldAsTheTeamSawIt) {
    // Team 0's corner is 2, team 1's is 5, everything else 3; team 1 sees
    // the field turned, so for it 5 is its own colour and 2 the opponent's.
    struct Case {
        int team;
        int answer;
        const char *message;
        // Both kinds of bad answer put the team out, but only a colour outside the range writes a
        // message; naming a corner's colour does so silently.
        Verdict reason;
    };
    const Case cases[] = {
        {0, 0, "0 incorrect move", Verdict::BadColour},
        {0, 7, "0 incorrect move", Verdict::BadColour},
        {0, -1, "0 incorrect move", Verdict::BadColour},
        {0, INT_MAX, "0 incorrect move", Verdict::BadColour},
        {0, 2, "", Verdict::CornerColour},
        {0, 5, "", Verdict::CornerColour},
        {0, 4, "", Verdict::None},
        {0, 6, "", Verdict::None},
        {1, 0, "1 incorrect move", Verdict::BadColour},
        {1, 7, "1 incorrect move", Verdict::BadColour},
        {1, -1, "1 incorrect move", Verdict::BadColour},
        {1, 5, "", Verdict::CornerColour},
        {1, 2, "", Verdict::CornerColour},
        {1, 4, "", Verdict::None},
        {1, 1, "", Verdict::None},
    };
    const Field field = background(3, 2, 5);
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "team " << c.team << " answers " << c.answer);
        Game game;
        ScriptedPlayer zero({c.answer});
        ScriptedPlayer one({c.answer});
        game.seat(zero, one);
        game.manager.loadField(field);
        // playTurn switches first, so the other team is set as current to make c.team move.
        game.manager.current = 1 - c.team;

        game.manager.playTurn(0);
        const bool legal = c.reason == Verdict::None;
        EXPECT_EQ(game.err.str(), c.message);
        EXPECT_EQ(game.manager.teams[c.team]->active, legal);
        EXPECT_TRUE(game.manager.teams[1 - c.team]->active);
        EXPECT_EQ(game.manager.lastTurn().out[c.team], c.reason);
        EXPECT_TRUE(game.manager.lastTurn().played);
        EXPECT_EQ(game.manager.lastTurn().move.colour, c.answer);
        EXPECT_FALSE(game.manager.finished);

        // A legal answer in this table never equals the background 3, so the flood changes the
        // mover's corner alone. An illegal answer must leave every cell untouched.
        Field expected = field;
        if (legal) {
            if (c.team == 0)
                expected[0][0] = c.answer;
            else
                expected[kRows - 1][kColumns - 1] = c.answer;
        }
        EXPECT_EQ(game.manager.field, expected);
    }
}

TEST(TinctaManager, ATeamThatIsOutPassesItsTurns) {
    Game game;
    ScriptedPlayer zero({0});
    // This player never gains a cell: it sees its own corner 5 against 2 and picks 1, then 4, then
    // 1 again in turns 1, 3 and 5.
    ScriptedPlayer one({}, [](const Field &f) { return lowestColourExcept(f, 3); });
    game.seat(zero, one);
    game.manager.loadField(background(3, 2, 5));

    game.manager.playTurn(0);
    EXPECT_FALSE(zero.active);
    for (int turn = 1; turn < 6; ++turn) {
        const Field before = game.manager.field;
        game.manager.playTurn(turn);
        const bool teamOne = turn % 2 == 1;
        EXPECT_EQ(game.manager.lastTurn().played, teamOne) << "turn " << turn;
        if (!teamOne) {
            EXPECT_EQ(game.manager.field, before) << "a passed turn changes nothing";
        }
        EXPECT_EQ(game.manager.history.size(), static_cast<std::size_t>(turn + 1))
            << "a passed turn still records its pair";
    }
    // Team 0 was asked just once, in turn 0, and not in its passed turns 2 and 4.
    EXPECT_EQ(zero.seen.size(), 1u);
    EXPECT_EQ(one.seen.size(), 3u);
    EXPECT_FALSE(game.manager.finished);
}

TEST(TinctaManager, BothTeamsOutByBadColoursFinishesTheGame) {
    Game game;
    ScriptedPlayer zero({0});
    ScriptedPlayer one({9});
    game.seat(zero, one);
    game.manager.loadField(background(3, 2, 5));
    game.manager.playTurn(0);
    EXPECT_FALSE(game.manager.finished);
    game.manager.playTurn(1);
    EXPECT_TRUE(game.manager.finished);
    // The two messages run together because neither ends its line.
    EXPECT_EQ(game.err.str(), "0 incorrect move1 incorrect move");

    // A fresh player in a slot plays again, but the game stays finished.
    ScriptedPlayer fresh({4});
    game.manager.setLogic(0, &fresh);
    game.manager.playTurn(2);
    EXPECT_EQ(fresh.seen.size(), 1u);
    EXPECT_TRUE(fresh.active);
    EXPECT_TRUE(game.manager.finished);
}

// Turns 0 to 6 leave seven equal pairs, one short; the eighth comes in turn 7 and takes out
// whoever is still active, the team that did not move included.
TEST(TinctaManager, EightEqualPairsInARowEndTheGame) {
    // The scores never change: every region borders only the background.
    // With one team out early, its passed turns still add equal pairs.
    for (bool oneOutEarly : {false, true}) {
        SCOPED_TRACE(oneOutEarly ? "team 1 out at its first turn" : "both playing");
        Game game;
        auto quiet = [](const Field &f) { return lowestColourExcept(f, 3); };
        ScriptedPlayer zero({}, quiet);
        ScriptedPlayer one(oneOutEarly ? std::vector<int>{0} : std::vector<int>{}, quiet);
        game.seat(zero, one);
        game.manager.loadField(background(3, 2, 5));

        for (int turn = 0; turn < 7; ++turn) {
            game.manager.playTurn(turn);
            EXPECT_TRUE(zero.active) << "seven equal pairs take nobody out (turn " << turn << ")";
            EXPECT_FALSE(game.manager.finished);
        }
        EXPECT_EQ(one.active, !oneOutEarly);
        game.manager.playTurn(7);
        EXPECT_FALSE(zero.active);
        EXPECT_FALSE(one.active);
        EXPECT_TRUE(game.manager.finished);
        EXPECT_EQ(game.manager.lastTurn().out[0], Verdict::EqualPairs);
        // A report names only those who went out in that very turn. Team 1 left in its first turn,
        // so it gets None here.
        EXPECT_EQ(game.manager.lastTurn().out[1],
                  oneOutEarly ? Verdict::None : Verdict::EqualPairs);
        EXPECT_EQ(game.manager.history.size(), 8u);
    }
}

TEST(TinctaManager, OnlyTheLatestEightPairsCount) {
    // Team 0 gains one cell in turn 2, so the run of equal pairs starts there
    // and ends the game in turn 9, not in turn 7.
    Game game;
    auto quiet = [](const Field &f) { return lowestColourExcept(f, 3); };
    // Answer 6 gains nothing in turn 0. Answer 4 in turn 2 joins the corner to cell (0, 1), and
    // the pair goes from (1, 1) to (2, 1).
    ScriptedPlayer zero({6, 4}, quiet);
    ScriptedPlayer one({}, quiet);
    game.seat(zero, one);
    Field field = background(3, 1, 5);
    field[0][1] = 4;
    game.manager.loadField(field);

    for (int turn = 0; turn < 9; ++turn)
        game.manager.playTurn(turn);
    // After turn 8 the history holds turns 1 to 8. Its front is still the old pair from turn 1,
    // which keeps the game going; turn 9 pushes that one out.
    EXPECT_EQ(game.manager.history.front(), ScorePair(1, 1));
    EXPECT_EQ(game.manager.history.back(), ScorePair(2, 1));
    EXPECT_TRUE(zero.active);
    EXPECT_TRUE(one.active);
    game.manager.playTurn(9);
    EXPECT_FALSE(zero.active);
    EXPECT_FALSE(one.active);
    EXPECT_TRUE(game.manager.finished);
    for (int turn = 10; turn < 13; ++turn) {
        game.manager.playTurn(turn);
        EXPECT_EQ(game.manager.history.size(), 8u);
    }
}

TEST(TinctaManager, CoveringTheFieldTakesOutTheTeamWhoseTurnItWas) {
    // What must hold after one turn. Both flags are checked each time, because covering the field
    // does not put out both teams at once.
    struct State {
        bool active0;
        bool active1;
        bool finished;
        ScorePair scores;
    };
    struct Case {
        const char *what;
        Field field;
        int current;
        std::vector<int> zero;
        std::vector<int> one;
        std::vector<State> after;  // one per turn
    };
    // Of the 1845 cells, a team that takes the background 2 gets 1844 and leaves the other its
    // corner, so the sum shows that the field is covered. Only the team on turn is put out by
    // this; the other follows in its own next turn, unless it was out already. On a field of one
    // colour both corners share a region, which is counted for team 0 alone: 1845 and 0.
    const Case cases[] = {
        {"team 0 covers; team 1 goes out at its next turn",
         background(2, 1, 3),
         1,
         {2},
         {1},
         {{false, true, false, {1844, 1}}, {false, false, true, {1844, 1}}}},
        {"team 0 covers after team 1 went out: finished at once",
         background(2, 1, 3),
         1,
         {4, 2},
         {0},
         {{true, true, false, {1, 1}},
          {true, false, false, {1, 1}},
          {false, false, true, {1844, 1}}}},
        {"team 1 covers; team 0 goes out at its next turn",
         background(2, 1, 3),
         0,
         {4},
         {2},
         {{true, false, false, {1, 1844}}, {false, false, true, {1, 1844}}}},
        {"a field of one colour is covered from the first turn",
         background(1, 1, 1),
         1,
         {2},
         {3},
         {{false, true, false, {1845, 0}}, {false, false, true, {1845, 0}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Game game;
        ScriptedPlayer zero(c.zero);
        ScriptedPlayer one(c.one);
        game.seat(zero, one);
        game.manager.loadField(c.field);
        game.manager.current = c.current;
        for (std::size_t turn = 0; turn < c.after.size(); ++turn) {
            SCOPED_TRACE(::testing::Message() << "after turn " << turn);
            game.manager.playTurn(static_cast<int>(turn));
            const State &state = c.after[turn];
            EXPECT_EQ(zero.active, state.active0);
            EXPECT_EQ(one.active, state.active1);
            EXPECT_EQ(game.manager.finished, state.finished);
            EXPECT_EQ(game.manager.lastTurn().scores, state.scores);
        }
        // Each script is as long as the number of turns in which its player should be asked, so a
        // turn too many or too few shows up here.
        EXPECT_EQ(zero.seen.size(), c.zero.size()) << "asked exactly while active";
        EXPECT_EQ(one.seen.size(), c.one.size());
        // Only the script {0} holds a colour outside the range; covering the field writes no
        // message.
        EXPECT_EQ(game.err.str(), c.one == std::vector<int>{0} ? "1 incorrect move" : "");
    }
}

TEST(TinctaManager, TurnsAfterTheEndChangeNothing) {
    Game game;
    ScriptedPlayer zero({2});
    ScriptedPlayer one({3});
    game.seat(zero, one);
    game.manager.loadField(background(1, 1, 1));
    game.manager.playTurn(0);
    game.manager.playTurn(1);
    ASSERT_TRUE(game.manager.finished);

    const Field end = game.manager.field;
    // Cleared so that only the ten turns after the end are counted: five calls each make 50.
    game.gui.calls.clear();
    for (int turn = 2; turn < 12; ++turn)
        game.manager.playTurn(turn);
    EXPECT_TRUE(game.manager.finished);
    EXPECT_EQ(game.manager.field, end);
    EXPECT_EQ(zero.seen.size(), 1u);
    EXPECT_EQ(one.seen.size(), 1u);
    // Twelve turns have been played by now, but the history keeps no more than eight pairs.
    EXPECT_EQ(game.manager.history.size(), 8u);
    EXPECT_EQ(game.manager.history.back(), ScorePair(1845, 0));
    EXPECT_EQ(game.gui.calls.size(), 50u);
    EXPECT_EQ(std::vector<std::string>(game.gui.calls.end() - 5, game.gui.calls.end()),
              (std::vector<std::string>{"begin", "score 0 1845", "score 1 0", "field", "end"}));
    // "\nTurn #11:\n" has 11 characters, both line ends included, so this compares exactly the
    // last turn line.
    EXPECT_EQ(game.turnLines().substr(game.turnLines().size() - 11), "\nTurn #11:\n");
}

// The colour that adds most cells to the own region now, the lowest on a tie;
// worked out by trying every colour with the field rules.
int mostCells(const Field &field) {
    int best = 0;
    // Starting below any possible score means the first legal colour is always taken, so 0 is
    // never returned: at most two of the six colours are skipped. The strict comparison below
    // keeps the lower colour on a tie.
    int bestScore = -1;
    for (int colour = 1; colour <= kColours; ++colour) {
        // Corner colours are illegal moves, and skipping the own one also means that recolour is
        // given a colour the region does not have yet.
        if (colour == field[0][0] || colour == field[kRows - 1][kColumns - 1])
            continue;
        Field trial = field;
        recolour(trial, colour, -1, 0, 0);
        // The first number is the region at the top left. That is the player's own for either
        // team, as team 1 is shown the field turned.
        const int score = territories(trial).first;
        if (score > bestScore) {
            best = colour;
            bestScore = score;
        }
    }
    return best;
}

TEST(TinctaManager, PlaysAWholeGameOnTheRandomField) {
    Game game;
    ScriptedPlayer zero({}, mostCells);
    ScriptedPlayer one({}, mostCells);
    game.seat(zero, one);
    std::srand(1);
    game.manager.loadMap("");

    int turn = 0;
    // The limit of 5000 turns ends the loop if the game never does; the check after the loop then
    // fails instead of the test hanging.
    for (; !game.manager.finished && turn < 5000; ++turn) {
        const Field before = game.manager.field;
        // Cleared every turn so that the scores are always calls 1 and 2, right after "begin".
        game.gui.calls.clear();
        game.manager.playTurn(turn);
        const ScorePair scores = territories(game.manager.field);
        ASSERT_EQ(game.gui.calls[1], "score 0 " + std::to_string(scores.first));
        ASSERT_EQ(game.gui.calls[2], "score 1 " + std::to_string(scores.second));
        ASSERT_LE(scores.first + scores.second, kCells);
        if (game.manager.lastTurn().played) {
            // `current` still names the team that has just moved, since the switch happens at the
            // start of a turn.
            const ScriptedPlayer &mover = game.manager.current == 0 ? zero : one;
            ASSERT_EQ(mover.seen.back(), game.manager.current == 0 ? before : turned(before))
                << "turn " << turn;
        }
        // Checked after every turn: the game is finished exactly when neither player is active, no
        // sooner and no later.
        ASSERT_EQ(game.manager.finished, !zero.active && !one.active);
    }
    ASSERT_TRUE(game.manager.finished);
    const ScorePair last = game.manager.history.back();
    EXPECT_EQ(last.first + last.second, kCells) << "greedy players cover the field";
    EXPECT_EQ(game.err.str(), "");
    std::size_t turnLines = 0;
    for (std::size_t at = game.out.str().find("\nTurn #"); at != std::string::npos;
         at = game.out.str().find("\nTurn #", at + 1))
        ++turnLines;
    // `turn` was raised after the last turn as well, so it equals the number of turns played, and
    // each must have left one line in the trace.
    EXPECT_EQ(turnLines, static_cast<std::size_t>(turn));
}

}  // namespace
}  // namespace tincta
