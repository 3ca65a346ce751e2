/*
 * Runs the program player against small shell scripts and checks the colour, the recorded failure
 * and the trace of each turn. A test writes a script, builds a player with its path as the
 * command, and calls chooseColour. Player and script meet in the current folder: the player leaves
 * the field in tincta.in, and the script leaves its answer in tincta.out. Scripts leave further
 * files, such as a copy of the field or their process id, as evidence of what happened while they
 * ran. Since real processes are started, the timed tests compare against generous bounds.
 */
#include "referee/core/null_gui.h"
#include "referee/players/tincta_logic_team01.h"

#include "referee/core/tincta_gui.h"
#include "referee/core/tincta_manager.h"
#include "referee/players/exchange_files.h"
#include "tests/players/program_fixture.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <cerrno>
#include <climits>
#include <csignal>
#include <iostream>
#include <sstream>
#include <string>
#include <sys/resource.h>

namespace tincta {
namespace {

// Every test of the program player gets its own folder, its own trace and a
// field to hand over.
class ProgramPlayerTest : public ProgramFixture {
protected:
    // Only the trace stream is replaced, so limits already set in `settings` are kept.
    ProgramSettings traced(ProgramSettings settings = {}) {
        settings.trace = &trace;
        return settings;
    }

    // The text grows over all turns and players of a test, so loops that check a single turn empty
    // it first.
    std::ostringstream trace;
    const Field field = sampleField(3);
};

TEST_F(ProgramPlayerTest, PassesOnTheNumberTheProgramWrote) {
    struct Case {
        const char *answer;  // the bytes of the answer file
        int colour;
        Verdict failure;  // why the program gave no colour
    };
    // The player passes on any number that fits an int, even one that is no colour, such as 0 or
    // 7. A written -1 and a missing answer both return -1; only `failure` tells them apart.
    const Case cases[] = {
        {"4\r\n", 4, Verdict::None},
        {"+4", 4, Verdict::None},
        {" 4 x", 4, Verdict::None},
        {"\r\n\t 4\n", 4, Verdict::None},
        {"-1", -1, Verdict::None},
        {"7", 7, Verdict::None},
        {"0", 0, Verdict::None},
        {"2147483647", INT_MAX, Verdict::None},
        {"", -1, Verdict::NoAnswer},
        {"word", -1, Verdict::NoAnswer},
        {"4294967300", -1, Verdict::NoAnswer},
        {"2147483648", -1, Verdict::NoAnswer},
    };
    // One player serves all cases: the script copies answer.bin, so changing that file changes the
    // answer.
    TinctaLogicTeam01 player(writeProgram("answer.sh", "cat answer.bin > tincta.out"), traced());
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "answer file \"" << c.answer << "\"");
        writeFile("answer.bin", c.answer);
        trace.str("");
        EXPECT_EQ(player.chooseColour(field), c.colour);
        EXPECT_EQ(player.lastMove().failure, c.failure);
        EXPECT_EQ(player.lastMove().colour, c.colour);
        EXPECT_EQ(trace.str(), "Move " + std::to_string(c.colour) + "\n");
        EXPECT_TRUE(player.active) << "judging the answer is the manager's job";
    }
}

TEST_F(ProgramPlayerTest, AProgramThatLeavesNoAnswerYieldsMinusOne) {
    struct Case {
        const char *what;
        const char *body;
    };
    const Case cases[] = {
        {"writes nothing", "exit 0"},
        {"fails", "exit 3"},
        {"makes the answer file unreadable", "mkdir tincta.out"},
        // Read after the program has ended, a FIFO would wait for a writer
        // for ever: it is no regular file, and not opened for waiting.
        {"leaves a FIFO as the answer file", "mkfifo tincta.out"},
        {"links the answer file to a FIFO", "mkfifo pipe; ln -s pipe tincta.out"},
    };
    for (const Case &c : cases) {
        // Each case starts without the folder, FIFO or link that the one before it left under the
        // answer file's name.
        SCOPED_TRACE(c.what);
        ::system("rm -rf tincta.out pipe");
        TinctaLogicTeam01 player(writeProgram("silent.sh", c.body), traced());
        trace.str("");
        EXPECT_EQ(player.chooseColour(field), -1);
        // The exit status makes no difference here: "exit 0" and "exit 3" give the same verdict,
        // as what counts is whether an answer can be read.
        EXPECT_EQ(player.lastMove().failure, Verdict::NoAnswer);
        EXPECT_EQ(trace.str(), "Move -1\n");
    }
}

TEST_F(ProgramPlayerTest, NeverReadsAnAnswerLeftFromAnEarlierTurn) {
    // The first turn answers 4; the second writes nothing and only notes
    // whether an answer file was there when it started.
    TinctaLogicTeam01 player(writeProgram("once.sh",
                                          "if [ -e tincta.out ]; then echo stale > probe; fi\n"
                                          "if [ ! -e answered ]; then touch answered; "
                                          "echo 4 > tincta.out; fi"),
                             traced());
    // The first run creates `answered`, so the second run writes nothing. A second 4 could then
    // only come from the file of the first turn.
    EXPECT_EQ(player.chooseColour(field), 4);
    EXPECT_EQ(player.chooseColour(field), -1);
    // The script creates `probe` if it finds an answer file at its start, so its absence shows
    // that the old file was removed before the launch and not merely ignored afterwards.
    EXPECT_FALSE(exists("probe"));
    EXPECT_EQ(trace.str(), "Move 4\nMove -1\n");

    // The same for a file that some other program left before the first turn.
    writeFile("tincta.out", "5\r\n");
    TinctaLogicTeam01 fresh(writeProgram("quiet.sh", "exit 0"), traced());
    EXPECT_EQ(fresh.chooseColour(field), -1);
}

TEST_F(ProgramPlayerTest, HandsTheProgramTheFieldInTheFieldFile) {
    // The script keeps its own copy, which shows the field as it was while the program ran and not
    // just what is in the folder after the turn.
    TinctaLogicTeam01 player(writeProgram("copy.sh", "cp tincta.in seen.txt; echo 2 > tincta.out"),
                             traced());
    EXPECT_EQ(player.chooseColour(field), 2);

    const std::string seen = readFile("seen.txt");
    EXPECT_EQ(seen, fieldToText(field));
    // The host writes a bare LF at every line end: 41 lines of 45 + 1 bytes.
    ASSERT_EQ(seen.size(), 1886u);
    EXPECT_EQ(seen.find('\r'), std::string::npos);
    for (int row = 0; row < kRows; ++row) {
        EXPECT_EQ(seen[row * 46 + 45], '\n');
        for (int column = 0; column < kColumns; ++column)
            ASSERT_EQ(seen[row * 46 + column], '0' + field[row][column]);
    }
    // Both files stay for the next turn to remove.
    EXPECT_EQ(readFile("tincta.in"), seen);
    EXPECT_TRUE(exists("tincta.out"));
}

TEST_F(ProgramPlayerTest, RemovesTheOldFieldFileRatherThanWritingThroughIt) {
    writeFile("other.txt", "keep");
    // If the player opened the existing name for writing, the field would follow the link and
    // replace the content of other.txt.
    ASSERT_EQ(::symlink("other.txt", "tincta.in"), 0);
    TinctaLogicTeam01 player(writeProgram("copy.sh", "cp tincta.in seen.txt; echo 2 > tincta.out"),
                             traced());
    EXPECT_EQ(player.chooseColour(field), 2);
    EXPECT_EQ(readFile("other.txt"), "keep");
    EXPECT_EQ(readFile("seen.txt"), fieldToText(field));
}

TEST_F(ProgramPlayerTest, StartsTheProgramEvenWhenTheFieldFileCannotBeWritten) {
    // A folder under the field file's name makes the write fail. The script answers 3 only if it
    // still finds that folder, so the result proves both that it ran and that the obstacle was
    // there.
    ASSERT_EQ(::mkdir("tincta.in", 0755), 0);
    TinctaLogicTeam01 player(
        writeProgram("blind.sh", "if [ -d tincta.in ]; then echo 3 > tincta.out; fi"), traced());
    EXPECT_EQ(player.chooseColour(field), 3);
    EXPECT_EQ(trace.str(), "Move 3\n");
}

TEST_F(ProgramPlayerTest, ACommandThatNamesNoProgramDoesNotStart) {
    // The text would work as a script, but writeFile does not set the execute bit as writeProgram
    // does, so the file cannot be started.
    writeFile("plain.txt", "echo 4 > tincta.out\n");
    ::mkdir("folder", 0755);
    const std::string commands[] = {
        "",
        "   ",
        path("missing-player"),
        "no-such-player-on-the-path",
        path("plain.txt"),
        path("folder"),
    };
    for (const std::string &command : commands) {
        SCOPED_TRACE("command \"" + command + "\"");
        // The trace is emptied and the field file removed for each command, so the checks below
        // can only be met by what this turn wrote.
        trace.str("");
        ::unlink("tincta.in");
        TinctaLogicTeam01 player(command, traced());
        QtMessages qt;

        EXPECT_EQ(player.chooseColour(field), -1);
        // This line stands alone: a start that fails is not followed by a "Move -1" line, unlike a
        // program that ran without answering.
        EXPECT_EQ(trace.str(), "unable to start process\n");
        EXPECT_EQ(player.lastMove().failure, Verdict::NotStarted);
        EXPECT_EQ(qt.taken(), std::vector<std::string>()) << "no warning of Qt's own";
        EXPECT_EQ(readFile("tincta.in"), fieldToText(field)) << "written before the start";
    }
}

TEST_F(ProgramPlayerTest, TheCommandTextGroupsQuotedNamesAndPassesArguments) {
    const std::string program =
        writeProgram("a folder/the player.sh", "echo \"$1\" > tincta.out; echo \"$#,$2\" > args");
    // The command reads as three words: the quoted path with its spaces, then 5, then the quoted
    // pair. The script therefore sees two arguments, answers with the first and notes "2,two
    // words".
    TinctaLogicTeam01 player("\"" + program + "\" 5 \"two words\"", traced());
    EXPECT_EQ(player.chooseColour(field), 5);
    EXPECT_EQ(readFile("args"), "2,two words\n");
}

TEST_F(ProgramPlayerTest, StartsAProgramWhosePathHoldsNonAsciiLetters) {
    // The command text comes in the locale's 8-bit encoding, here UTF-8.
    const std::string program =
        writeProgram("spieler-\xc3\xa4\xc3\xb6\xc3\xbc/\xd0\xb8\xd0\xb3\xd1\x80\xd0\xbe\xd0\xba.sh",
                     "echo 6 > tincta.out");
    // Collecting Qt's messages also shows that the conversion of the name and the start raise no
    // warning.
    QtMessages qt;
    TinctaLogicTeam01 player(program, traced());
    EXPECT_EQ(player.chooseColour(field), 6);
    EXPECT_EQ(trace.str(), "Move 6\n");
    EXPECT_EQ(qt.taken(), std::vector<std::string>());
}

TEST_F(ProgramPlayerTest, KillsAProgramThatRunsPastTheMoveLimit) {
    // The answer is written in time, but a program that has not ended is
    // never asked for it.
    ProgramSettings settings = traced();
    settings.moveLimitMs = 300;
    // `exec` replaces the shell with sleep under the same process id, so the number in `pid`
    // belongs to the very process that has to be killed. Without it, sleep would be a child that
    // could outlive the shell.
    TinctaLogicTeam01 player(
        writeProgram("slow.sh", "echo $$ > pid; echo 4 > tincta.out; exec sleep 20"), settings);

    QtMessages qt;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(player.chooseColour(field), -1);
    // The bound lies far above the limit of 0.3 seconds and far below the 20 seconds of sleep, so
    // a slow machine passes but waiting for the program to end does not.
    EXPECT_LT(clock.elapsed(), 10000) << "the program must be killed, not waited for";
    EXPECT_EQ(trace.str(), "TL\n");
    // The killed program is reaped within the turn: Qt has nothing to warn of.
    EXPECT_EQ(qt.taken(), std::vector<std::string>());
    EXPECT_EQ(player.lastMove().failure, Verdict::TimedOut);
    // The script wrote its id before it went to sleep, so the file is there although the program
    // was killed.
    const long long pid = std::stoll(readFile("pid"));
    EXPECT_TRUE(processEnds(pid));
}

TEST_F(ProgramPlayerTest, UsesTheRefereesLimitsByDefault) {
    const ProgramSettings defaults;
    EXPECT_EQ(defaults.startLimitMs, 30000);
    EXPECT_EQ(defaults.moveLimitMs, 3000);
    EXPECT_EQ(defaults.trace, nullptr);

    // The one test that waits out the real limit of three seconds.
    TinctaLogicTeam01 player(writeProgram("slow.sh", "exec sleep 6"), traced());
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(player.chooseColour(field), -1);
    // The lower bound allows 100 ms for differences between this clock and the player's timer.
    EXPECT_GE(clock.elapsed(), 2900);
    EXPECT_EQ(trace.str(), "TL\n");
}

TEST_F(ProgramPlayerTest, TracesToStandardErrorWhenGivenNoStream) {
    std::ostringstream standardError;
    // Both players write to std::cerr, one for a move and one for a failed start. The old buffer
    // returns before the checks, so that their own output is not caught and `standardError` is not
    // used after its end.
    std::streambuf *old = std::cerr.rdbuf(standardError.rdbuf());
    TinctaLogicTeam01 player(writeProgram("two.sh", "echo 2 > tincta.out"));
    const int colour = player.chooseColour(field);
    TinctaLogicTeam01 none("");
    none.chooseColour(field);
    std::cerr.rdbuf(old);
    EXPECT_EQ(colour, 2);
    EXPECT_EQ(standardError.str(), "Move 2\nunable to start process\n");
}

TEST_F(ProgramPlayerTest, WhatTheProgramPrintsNeverReachesTheRefereesMemory) {
    // 256 MiB on each channel within the turn: held in memory, that would
    // show in the referee's peak resident size.
    constexpr long long kMiB = 1024 * 1024;
    ProgramSettings settings = traced();
    // Writing half a gibibyte may take longer than the default three seconds, and a timeout would
    // hide what is measured here.
    settings.moveLimitMs = 60000;
    TinctaLogicTeam01 player(writeProgram("loud.sh", "head -c 268435456 /dev/zero\n"
                                                     "head -c 268435456 /dev/zero >&2\n"
                                                     "echo 3 > tincta.out"),
                             settings);
    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    EXPECT_EQ(player.chooseColour(field), 3);
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);
    // On Linux ru_maxrss is in KiB and is a peak that never falls, so the difference is how far
    // this turn raised it. Holding even one channel would add about 262144 KiB, against an allowed
    // 32768. RUSAGE_SELF leaves out the child's own memory.
    const long long grownKiB = after.ru_maxrss - before.ru_maxrss;
    EXPECT_LT(grownKiB * 1024, 32 * kMiB) << "peak resident size grew by " << grownKiB << " KiB";
}

TEST_F(ProgramPlayerTest, DiscardsWhatTheProgramPrints) {
    const std::string program = writeProgram(
        "chatty.sh", "echo to-standard-output; echo to-standard-error >&2; echo 1 > tincta.out");
    {
        TinctaLogicTeam01 player(program, traced());
        // A child inherits descriptors 1 and 2, so anything it printed there would end up in these
        // capture files unless the player redirects it.
        DescriptorCapture out(1);
        DescriptorCapture err(2);
        const int colour = player.chooseColour(field);
        // Both captures end before the first check, so that a failure message still reaches the
        // terminal.
        const std::string printedErr = err.finish();
        const std::string printedOut = out.finish();
        EXPECT_EQ(colour, 1);
        EXPECT_EQ(printedOut, "");
        EXPECT_EQ(printedErr, "");
    }
}

TEST_F(ProgramPlayerTest, HasMadeNoMoveBeforeItsFirstTurn) {
    TinctaLogicTeam01 player(writeProgram("two.sh", "echo 2 > tincta.out"), traced());
    // Before any turn the record shows no failure and colour 0, which differs from the -1 of a
    // turn without an answer.
    EXPECT_EQ(player.lastMove().failure, Verdict::None);
    EXPECT_EQ(player.lastMove().colour, 0);
    EXPECT_TRUE(player.active);
}

// Expects the field as the mover sees it, though the result is the same for the turned field
// because both corners are excluded. 0 comes back only if no colour from 1 to kColours is left.
int lowestLegalColour(const Field &seen) {
    for (int colour = 1; colour <= kColours; ++colour)
        if (colour != seen[0][0] && colour != seen[kRows - 1][kColumns - 1])
            return colour;
    return 0;
}

TEST_F(ProgramPlayerTest, EachTeamsProgramSeesTheFieldFromItsOwnCorner) {
    // The two programs take turns with the same tincta.in and tincta.out, but each has its own
    // answer and copy files, so a test step can tell whose turn produced what. Both players also
    // share one trace.
    TinctaLogicTeam01 zero(
        writeProgram("zero.sh", "cp tincta.in seen0.txt; cat answer0.txt > tincta.out"), traced());
    TinctaLogicTeam01 one(
        writeProgram("one.sh", "cp tincta.in seen1.txt; cat answer1.txt > tincta.out"), traced());
    std::ostringstream out;
    std::ostringstream err;
    TinctaManager manager(out, err);
    NullGui gui;
    manager.setGui(&gui);
    manager.setLogic(0, &zero);
    manager.setLogic(1, &one);
    manager.loadField(field);

    std::string moves;
    for (int turn = 0; turn < 4; ++turn) {
        SCOPED_TRACE(turn);
        const int team = turn % 2;
        const Field before = manager.field;
        // The expected view is worked out before the turn, because playTurn changes manager.field.
        // Team 1 gets the field rotated, which brings its bottom-right corner to the first cell.
        Field view = before;
        if (team == 1)
            rotateField(view);
        const int colour = lowestLegalColour(view);
        // The answer has to be in place before playTurn, as the script copies it during the turn.
        // Choosing a legal colour each time keeps both teams in the game for all four turns.
        writeFile("answer" + std::to_string(team) + ".txt", std::to_string(colour) + "\r\n");
        moves += "Move " + std::to_string(colour) + "\n";

        manager.playTurn(turn);
        const std::string seen = readFile("seen" + std::to_string(team) + ".txt");
        EXPECT_EQ(seen, fieldToText(view));
        // The first cell is the mover's own corner, the last the opponent's.
        const int own = team == 0 ? before[0][0] : before[kRows - 1][kColumns - 1];
        const int opponent = team == 0 ? before[kRows - 1][kColumns - 1] : before[0][0];
        EXPECT_EQ(seen.front(), '0' + own);
        // Row 40, column 44 is the last cell, at 40 * 46 + 44 = 1884, just before the final line
        // feed.
        EXPECT_EQ(seen[40 * 46 + 44], '0' + opponent);
        // The move took effect at the mover's corner of the unturned field.
        EXPECT_EQ(team == 0 ? manager.field[0][0] : manager.field[kRows - 1][kColumns - 1], colour);
        EXPECT_TRUE(zero.active);
        EXPECT_TRUE(one.active);
    }
    // The trace lists the colours in the order of play, which shows that each turn started one
    // program and read one answer.
    EXPECT_EQ(trace.str(), moves);
    EXPECT_EQ(err.str(), "");
}

}  // namespace
}  // namespace tincta
