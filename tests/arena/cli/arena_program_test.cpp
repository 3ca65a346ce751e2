/*
 * Runs the arena's command-line program as a child process and checks what its caller sees: exit
 * status, standard output, standard error and the files it leaves. A test writes small shell
 * scripts as players, starts the arena through arena(), run() or peakOf(), and parses the JSON
 * lines with jsonLines or resultsOf. Bad usage and players that fail their trial turn must give
 * status 2, while a player that fails in a game only loses it and leaves status 0. One fixture
 * keeps the shared scripts and one tournament, played at its first use, for the whole suite, and
 * gives each test a folder of its own. Later tests cover merging, resuming, memory use and
 * stopping by a signal or a broken pipe.
 */
#include "tests/arena/support/arena_run.h"
#include "tests/arena/support/program_dir.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

using arena_test::arena;
using arena_test::gameLinesOf;
using arena_test::joined;
using arena_test::jsonLines;
using arena_test::Outcome;
using arena_test::Peak;
using arena_test::peakOf;
using arena_test::ProgramDir;
using arena_test::readBytes;
using arena_test::Results;
using arena_test::resultsOf;
using arena_test::run;

// Gives the field as the referee's own program prints it, for comparing byte for byte with a
// game's map.txt. The exit status is dropped, so a run that fails shows only as a text that does
// not match.
std::string refereeField(const std::vector<std::string> &args) {
    return run(QStringLiteral(REFEREE_FIELD_PROGRAM), args).out;
}

// The static members live from SetUpTestSuite to TearDownTestSuite and are shared by the tests;
// dir is made anew for each test. A test must not change the shared programs, since their paths
// appear as player names in the stored run that other tests compare with.
class ArenaProgram : public ::testing::Test {
protected:
    // The players' names carry their paths, so the programs stay in one
    // folder for the whole suite.
    static void SetUpTestSuite() {
        // This has to come first: the two script() calls below write into this folder and return
        // paths inside it.
        programs = new ProgramDir;
        neighbour = programs->script("neighbour", arena_test::neighbourScript());
        // Colour 9 lies outside 1..6, so this player goes out with bad-colour at its first turn.
        // That makes it a quick way to a finished game with a known verdict.
        nine = programs->script("nine", "echo 9 > tincta.out");
    }
    static void TearDownTestSuite() {
        // The stored run is cleared as well as deleted, because wholeRun() plays only when it
        // finds null. If the suite runs again in one process, the next call then plays anew
        // instead of returning freed memory.
        delete whole;
        whole = nullptr;
        delete programs;
    }

    // The tournament with --json, played once for the tests that need it.
    static const Outcome &wholeRun() {
        // The first caller pays for the tournament and later ones get the same Outcome, which
        // stays valid until the suite ends. The status is not checked here, so a test that relies
        // on the games asserts it first.
        if (!whole)
            whole = new Outcome(arena(tournament({"--json"})));
        return *whole;
    }

    // A round robin with a program: 3 pairs, 2 games each.
    static std::vector<std::string> tournament(std::vector<std::string> options) {
        // The caller's options come first and the fixed ones and the three players follow. Three
        // players make the pairs 0-1, 0-2 and 1-2, and with --games 2 that is 6 games, a number
        // many tests count on. The same program appears twice on purpose, as two players with one
        // name.
        for (const std::string word :
             {"--move-limit", "2000", "--games", "2", "stupid", neighbour.c_str(), "stupid"})
            options.push_back(word);
        return options;
    }

    ProgramDir dir;  // this test's own files
    // Owned here through plain pointers, so that creation and deletion happen in the suite's
    // set-up and tear-down and not when the process's static objects come and go.
    static ProgramDir *programs;
    static std::string neighbour;
    static std::string nine;
    static Outcome *whole;
};

ProgramDir *ArenaProgram::programs = nullptr;
std::string ArenaProgram::neighbour;
std::string ArenaProgram::nine;
Outcome *ArenaProgram::whole = nullptr;

// Every row below must be refused in the same way: status 2, nothing on standard output, and one
// line on standard error that starts with "arena: ".
TEST_F(ArenaProgram, BadUsageGetsOneLineAndStatusTwo) {
    // Asserted and not merely expected: without the pipe, its row below would test a missing file
    // and could still pass.
    ASSERT_EQ(::mkfifo(dir.path("fifo.map").c_str(), 0600), 0);
    // A file that may be executed, yet no program starts from it: found
    // before the first game, not lost in every game.
    dir.write("unstartable", "#!/no/such/interpreter\n");
    // The execute permission lets the kernel get as far as the #! line, where the interpreter is
    // missing. Without it the program would be refused for its permissions, which is another case.
    fs::permissions(dir.path("unstartable"), fs::perms::owner_all);
    // Most rows break one rule each. Two rows give different commands the same name: "a=" used
    // twice, and a bare "stupid", whose name is its command, beside "stupid=" with another
    // program. The --sprt rows cover three players in place of two, bounds in the wrong order, a
    // bound missing or not a number, and a combination with --shard. The row "0,20" with --games
    // 200002 has valid bounds and is refused for the number of games.
    const std::vector<std::vector<std::string>> cases = {
        {"--frobnicate", "stupid", "stupid"},
        {"stupid", "stupid", "--games"},
        {"--jobs", "two", "stupid", "stupid"},
        {"--move-limit", "-5", "stupid", "stupid"},
        {"--map", dir.path("no-such.map"), "stupid", "stupid"},
        {"--map", dir.root(), "stupid", "stupid"},
        {"--map", dir.path("fifo.map"), "stupid", "stupid"},  // would block for ever
        {"--map", "/dev/zero", "stupid", "stupid"},           // would never end
        {"--merge", dir.root()},
        {"--skip-cut", "stupid", "stupid"},
        {"--title", "Friday", "stupid", "stupid"},  // no page to title
        {"stupid", dir.path("no-such-bot")},
        {"stupid", "no-such-program-on-the-path"},
        {"stupid", nine + "/.."},  // a directory
        {"a=stupid", "a=" + nine},
        {"stupid", "stupid=" + nine},
        {"stupid"},
        {},
        {"--merge", dir.path("no-such.jsonl")},
        {"--out", nine + "/records", "stupid", "stupid"},
        {"--results", "", "stupid", "stupid"},
        {"--results", dir.path("r.jsonl"), "--merge", dir.path("r.jsonl")},
        {"--combine", "stupid", "stupid"},
        {"--allow-incomplete", "stupid", "stupid"},
        {"--sprt", "0,20", "stupid", "stupid", "stupid"},
        {"--sprt", "20,0", "stupid", "stupid"},
        {"--sprt", "0", "stupid", "stupid"},
        {"--sprt", "0,x", "stupid", "stupid"},
        {"--sprt", "0,20", "--shard", "1/2", "stupid", "stupid"},
        {"--sprt", "0,20", "--games", "200002", "stupid", "stupid"},
        {"--sprt", "0,20", "--sprt-alpha", "0.7", "stupid", "stupid"},
        {"--sprt-beta", "0.1", "stupid", "stupid"},
        {"stupid", dir.path("unstartable")},
        {"python3", nine, "stupid"},  // the quotes forgotten
        {"--env", "1X", "stupid", "stupid"},
        {"--env", "NO_SUCH_VARIABLE_ANYWHERE", "stupid", nine},
        {"--disk-limit", "0", "stupid", "stupid"},
    };
    for (const auto &args : cases) {
        std::string line;
        // Brackets keep empty arguments and those with spaces visible in a failure message, for
        // example "[--results] [] [stupid] [stupid] ".
        for (const std::string &arg : args)
            line += "[" + arg + "] ";
        const Outcome result = arena(args);
        EXPECT_EQ(result.status, 2) << line;
        EXPECT_EQ(result.out, "") << line;
        // rfind with position 0 can match only at the start, so a result of 0 means that the text
        // begins with the prefix. The same idiom is used throughout these tests.
        EXPECT_EQ(result.err.rfind("arena: ", 0), 0u) << line << result.err;
        // Exactly one newline, together with the prefix above, means one whole line: neither a
        // usage text after the message nor a message without its line end.
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << line << result.err;
    }
}

TEST_F(ArenaProgram, HelpExitsWithStatusZero) {
    const Outcome result = arena({"--help"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out.rfind("Usage: arena", 0), 0u);
    EXPECT_EQ(result.err, "");
}

TEST_F(ArenaProgram, VersionIsTheOneThatSummariesRecord) {
    const std::vector<QJsonObject> lines = jsonLines(wholeRun().out);
    ASSERT_FALSE(lines.empty());
    // The summary is the last JSON line of a run, so its settings hold the version that --version
    // must print.
    const std::string recorded =
        lines.back()["settings"].toObject()["version"].toString().toStdString();
    ASSERT_FALSE(recorded.empty());
    const Outcome result = arena({"--version"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "arena " + recorded + "\n");
    EXPECT_EQ(result.err, "");
}

TEST_F(ArenaProgram, MisbehavingPlayersAreVerdictsNotFailures) {
    // A program that starts, but ends without a word but its error once
    // its trial turn before the first game is played.
    const std::string path = dir.script(
        "silent", arena_test::onTrialField() +
                      " && echo 3 > tincta.out\necho 'SyntaxError: invalid syntax' >&2\nexit 3");
    // Two players and no --games give two games, one from each side: nine is team 0 in game 0 and
    // team 1 in game 1.
    const Outcome result = arena({"--json", "--move-limit", "300", nine, path});
    EXPECT_EQ(result.status, 0) << result.err;
    const Results results = resultsOf(result.out);
    ASSERT_EQ(results.games.size(), 2u);
    EXPECT_EQ(results.games.at(0)["teams"][0]["out_reason"].toString(), "bad-colour");
    EXPECT_EQ(results.games.at(0)["teams"][1]["out_reason"].toString(), "no-answer");
    // Each failure is told in a line of its own, as its game ends.
    const std::string noAnswer =
        "no-answer: its program exited with status 3 and wrote no tincta.out; its standard error "
        "ended with \"SyntaxError: invalid syntax\"";
    const std::string badColour = "bad-colour: it named colour 9, outside 1..6";
    // Splits standard error into lines without regard to order, since games played at the same
    // time may end in either order. A multiset and not a set, so that a line told twice still
    // makes the comparison fail.
    const auto lines = [](const std::string &text) {
        std::multiset<std::string> lines;
        std::istringstream err(text);
        for (std::string line; std::getline(err, line);)
            lines.insert(line);
        return lines;
    };
    // Both players go out at their first turn, so the turn equals the team: team 0 fails at turn
    // #0 and team 1 at turn #1. When the sides swap in game 1, each verdict moves with its player.
    const std::multiset<std::string> told = {
        "arena: game 0, team 0 (" + nine + "), turn #0, " + badColour,
        "arena: game 0, team 1 (" + path + "), turn #1, " + noAnswer,
        "arena: game 1, team 0 (" + path + "), turn #0, " + noAnswer,
        "arena: game 1, team 1 (" + nine + "), turn #1, " + badColour};
    EXPECT_EQ(lines(result.err), told);

    // With records kept, the very same lines, and at the end where the
    // run's page is. The records lie apart from the program's folder,
    // which its sandbox then shows.
    const ProgramDir apart;
    const std::string records = apart.path("records");
    const Outcome kept = arena({"--json", "--move-limit", "300", "--out", records, nine, path});
    EXPECT_EQ(kept.status, 0) << kept.err;
    std::multiset<std::string> withPage = told;
    withPage.insert("arena: the run's page is '" + records + "/index.html'");
    EXPECT_EQ(lines(kept.err), withPage);
    // The multiset above says nothing of order, so this checks that the page's line is the last
    // one: the text from the last "arena: " to the end must be that line alone.
    EXPECT_EQ(kept.err.substr(kept.err.rfind("arena: ")),
              "arena: the run's page is '" + records + "/index.html'\n");
}

TEST_F(ArenaProgram, ScriptsWithWindowsLineEndsAreNamedSo) {
    const std::string windows = "its #! line ends with a carriage return (Windows line ends)";
    // Writes a script in which both lines end in "\r\n". The kernel ends the #! line at the
    // newline only, so the carriage return becomes part of whatever stands last on it, the
    // interpreter's path or its option.
    const auto script = [this](const std::string &name, const std::string &line) {
        dir.write(name, "#!" + line + "\r\necho 3 > tincta.out\r\n");
        arena_test::openToEveryone(dir.path(name));
        return dir.path(name);
    };
    // "/bin/sh\r" is not there: refused before the first game.
    const Outcome refused = arena({"stupid", script("lost", "/bin/sh")});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find(windows), std::string::npos) << refused.err;
    EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
    // sh starts, and refuses the option "-e\r": its trial turn before the
    // first game says why, in the words a lost game would.
    const std::string failing = script("failing", "/bin/sh -e");
    const Outcome stopped = arena({"--move-limit", "2000", "stupid", failing});
    EXPECT_EQ(stopped.status, 2);
    // The compared prefix stops before the status number, so the test does not depend on which one
    // sh chooses for a bad option. The rest of the line is looked for separately below.
    EXPECT_EQ(stopped.err.rfind("arena: player '" + failing +
                                    "' failed its trial turn before the first game (no answer: "
                                    "its program exited with status ",
                                0),
              0u)
        << stopped.err;
    EXPECT_NE(stopped.err.find("and wrote no tincta.out; " + windows), std::string::npos)
        << stopped.err;
    EXPECT_EQ(std::count(stopped.err.begin(), stopped.err.end(), '\n'), 1) << stopped.err;
}

TEST_F(ArenaProgram, ProgramsThatGiveNoAnswerToTheirTrialTurnStopTheRunBeforeAnyGame) {
    // Each in a folder of its own, which its sandbox shows.
    for (const char *folder : {"crashes", "fails", "hangs", "shouts"}) {
        // Each folder has to exist before a script is written into it. openToEveryone follows, as
        // a program in the sandbox has to reach its files.
        fs::create_directory(dir.path(folder));
        arena_test::openToEveryone(dir.path(folder));
    }
    // The bytes are a sequence that sets a terminal's title, a control that starts a colour
    // change, and a mark that turns the direction of the text. The literal is split because a hex
    // escape takes every hex digit after it: "\x9b31m" would read the 3 and the 1 as part of the
    // number, and "\xaedlrow" the d.
    dir.write("shouts/shouted", "\x1b]0;owned\x07\xc2\x9b"
                                "31m\xe2\x80\xae"
                                "dlrow\n");
    arena_test::openToEveryone(dir.path("shouts/shouted"));
    // Ends with an open parenthesis, which each row's line closes right after the verdict; what
    // standard error held follows outside it.
    const std::string failed = "' failed its trial turn before the first game (";
    // One row per way to fail: the player's name, which is also its folder, the body of its
    // script, and the end of the line expected for it. In the last row each control byte becomes
    // one question mark: the three after "owned" stand for the byte 07 and the two bytes c2 9b.
    const struct {
        const char *name;
        std::string body;
        std::string line;  // a time-out's time as N
    } failing[] = {
        {"crashes", "kill -SEGV $$",
         "no answer: its program was killed by SIGSEGV); its standard error was empty"},
        {"fails",
         "echo 'Traceback (most recent call last):' >&2\n"
         "echo 'ImportError: libbot.so.1: cannot open shared object file' >&2\nexit 1",
         "no answer: its program exited with status 1 and wrote no tincta.out); its standard "
         "error ended with \"ImportError: libbot.so.1: cannot open shared object file\""},
        {"hangs", "exec sleep 60",
         "timed out: its program was still running after N ms); its standard error was empty"},
        // What reaches the organiser's terminal from it is inert.
        {"shouts", "cat " + dir.path("shouts/shouted") + " >&2\nexit 1",
         "no answer: its program exited with status 1 and wrote no tincta.out); its standard "
         "error ended with \"?]0;owned???31m???dlrow\""},
    };
    // A colour that the games refuse is theirs to judge: these pass.
    const std::string bad = dir.script("bad", "echo 9 > tincta.out");
    // Answers with the colour of the field's first cell, using the shell alone. "${top#?}" is the
    // line without its first character, and taking that off the end leaves the first: "352" gives
    // "52" and then "3". The games refuse this answer as corner-colour.
    const std::string corner = dir.script(
        "corner", "IFS= read -r top < tincta.in\necho \"${top%\"${top#?}\"}\" > tincta.out");
    // A short limit keeps the wait for the player that sleeps short.
    std::vector<std::string> args = {"--move-limit", "300"};
    std::string expected;
    for (const auto &player : failing) {
        // The expected text grows in the order in which the players are named, and it is compared
        // as a whole below. The arena must therefore report the failures in the players' order,
        // whatever order they happen in.
        args.push_back(std::string(player.name) + "=" +
                       dir.script(std::string(player.name) + "/bot", player.body));
        expected += "arena: player '" + std::string(player.name) + failed + player.line + "\n";
    }
    // A program file cut short, whose interpreter's name lies past its end:
    // the kernel fails its exec with EIO, as it does for a failing disk.
    std::string elf = readBytes("/bin/true");
    // A 64-bit ELF header takes 64 bytes, so this check makes the three reads below, the last of
    // which ends at byte 0x3a, stay inside the file.
    ASSERT_GT(elf.size(), 64u);
    // Offset, entry size and number of the program headers, at the places where a 64-bit ELF
    // header keeps them. They are read in the machine's own byte order, which fits as /bin/true
    // was built for it.
    std::uint64_t segments = 0;
    std::uint16_t size = 0, count = 0;
    // memcpy and not a cast pointer, since nothing promises that the string's bytes are aligned
    // for a 64-bit read.
    std::memcpy(&segments, elf.data() + 0x20, sizeof segments);
    std::memcpy(&size, elf.data() + 0x36, sizeof size);
    std::memcpy(&count, elf.data() + 0x38, sizeof count);
    bool patched = false;
    // Entry k ends at segments + (k + 1) * size, so the condition stops before an entry that would
    // reach past the end of the file.
    for (std::uint64_t k = 0; k < count && segments + (k + 1) * size <= elf.size(); ++k) {
        char *segment = elf.data() + segments + k * size;
        std::uint32_t type = 0;
        std::memcpy(&type, segment, sizeof type);
        // 4096 bytes beyond the end, so that no part of the interpreter's name can be read at this
        // offset.
        const std::uint64_t past = elf.size() + 4096;
        if (type == 3) {  // PT_INTERP
            // Byte 8 of a 64-bit program header is the segment's offset in the file. Only this
            // field changes, so the rest of the file still looks like a proper program.
            std::memcpy(segment + 8, &past, sizeof past);
            patched = true;
        }
    }
    ASSERT_TRUE(patched) << "/bin/true names no interpreter";
    fs::create_directory(dir.path("cut"));
    arena_test::openToEveryone(dir.path("cut"));
    dir.write("cut/bot", elf);
    fs::permissions(dir.path("cut/bot"), fs::perms::owner_all);
    arena_test::openToEveryone(dir.path("cut/bot"));
    args.push_back("cut=" + dir.path("cut/bot"));
    expected += "arena: player 'cut" + failed +
                "not started: its program could not be run: Exec format error (a script needs a "
                "#! line, or name its interpreter, as in python3 bot.py)); its standard error was "
                "empty\n";
    // None of these three adds to the expected text, so the comparison below also proves that they
    // pass their trial turn. They come last, after the failing players, which shows that one
    // failure does not end the checking of the others.
    args.insert(args.end(), {"bad=" + bad, "corner=" + corner, "stupid"});
    const Outcome stopped = arena(args);
    EXPECT_EQ(stopped.status, 2);
    EXPECT_EQ(stopped.out, "");
    // The time-out's real time differs from run to run, so "after 312 ms" becomes "after N ms", as
    // the row has it, before the texts are compared.
    EXPECT_EQ(std::regex_replace(stopped.err, std::regex("after [0-9]+ ms"), "after N ms"),
              expected);

    // The two players that passed the trial turn now play for real, and there their colours cost
    // them the game while the run itself succeeds.
    const Outcome played = arena({"--json", "--move-limit", "300", bad, corner});
    ASSERT_EQ(played.status, 0) << played.err;
    const QJsonArray teams = resultsOf(played.out).games.at(0)["teams"].toArray();
    EXPECT_EQ(teams[0]["out_reason"].toString(), "bad-colour");
    EXPECT_EQ(teams[1]["out_reason"].toString(), "corner-colour");
}

TEST_F(ArenaProgram, WhatAProgramWritesReachesTheTerminalInert) {
    // Named by its path, whose file name an entrant chose; it plays its
    // trial turn, and then shouts and gives no answer.
    const std::string shouts = "\x1b]0;owned\x07\xc2\x9b"
                               "31m\xe2\x80\xae";
    // The same control bytes reach the arena in two ways: raw in the file's name, and through
    // printf's octal escapes on standard error, where \302\233 is c2 9b. On the trial field the
    // script answers and leaves through exit, so the shouting happens only in a game.
    const std::string path =
        dir.script("bot" + shouts,
                   arena_test::onTrialField() +
                       " && { echo 3 > tincta.out; exit; }\n"
                       "printf '\\033]0;owned\\007\\302\\23331m\\342\\200\\256\\n' >&2\nexit 1");
    // Each form of output has its own way to show the name, so both are played: JSON escapes the
    // controls and can be read back whole, while the table replaces them for good.
    for (const bool json : {true, false}) {
        SCOPED_TRACE(json ? "--json" : "the table");
        const Outcome result = arena(json ? std::vector<std::string>{"--json", path, "stupid"}
                                          : std::vector<std::string>{path, "stupid"});
        ASSERT_EQ(result.status, 0) << result.err;
        // The byte 9b is looked for alone, without the c2 before it, so that it is found however
        // the text around it was cut.
        for (const std::string &text : {result.out, result.err})
            for (const char *control : {"\x1b", "\x07", "\x9b", "\xe2\x80\xae"})
                EXPECT_EQ(text.find(control), std::string::npos) << text;
        if (json) {
            // Escaped, and so still whole.
            const QJsonObject game = resultsOf(result.out).games.at(0);
            EXPECT_EQ(game["teams"][0]["player"].toString().toStdString(), path);
            EXPECT_EQ(game["teams"][0]["stderr_tail"].toString().toStdString(), shouts);
        } else {
            // The table's row and each failure's line show the name.
            const std::string shown = dir.path("bot?]0;owned???31m???");
            // The shouting player loses its games to stupid and stands in the second row. The
            // spaces around the name are the table's columns, so the name must fill its cell
            // without any hidden byte.
            EXPECT_NE(result.out.find("2  " + shown + "  "), std::string::npos) << result.out;
            EXPECT_NE(result.err.find("team 0 (" + shown +
                                      "), turn #0, no-answer: its program "
                                      "exited with status 1 and wrote no tincta.out; its "
                                      "standard error ended with \"?]0;owned???31m???\""),
                      std::string::npos)
                << result.err;
        }
    }
}

TEST_F(ArenaProgram, TheNamesOfItsFilesReachTheTerminalInert) {
    // A map file, the records' folder and the results file whose names
    // hold controls: each is named in a note or a line on standard error.
    const std::string shouts = "\x1b]0;owned\x07\xc2\x9b"
                               "31m\xe2\x80\xae";
    const std::string shown = "?]0;owned???31m???";
    // Six colour digits for a field of 1845 cells, so that the arena has a reason to name the file
    // in a note: "gives 6 of the field's 1845 cells".
    dir.write("map" + shouts, "123456");
    const std::string results = dir.path("results" + shouts);
    const std::vector<std::string> args = {"--games",   "2",
                                           "--map",     dir.path("map" + shouts),
                                           "--out",     dir.path("out" + shouts),
                                           "--results", results,
                                           "stupid",    "stupid"};
    // The first run only creates the results file and the records; the second, with the same
    // arguments, is the one whose messages are read.
    ASSERT_EQ(arena(args).status, 0);
    // Zero bytes at its end, as a power cut leaves them, which a note names.
    std::ofstream(results, std::ios::app) << std::string(3, '\0');
    const Outcome again = arena(args);
    ASSERT_EQ(again.status, 0) << again.err;
    for (const char *control : {"\x1b", "\x07", "\x9b", "\xe2\x80\xae"})
        EXPECT_EQ(again.err.find(control), std::string::npos) << again.err;
    // One message for each of the three names. They use shown, the form with question marks, where
    // the arguments held the real bytes.
    for (const std::string &named :
         {"map file '" + dir.path("map" + shown) + "' gives 6 of the field's 1845 cells",
          "'" + dir.path("results" + shown) + "' ends in 3 zero bytes",
          "the run's page is '" + dir.path("out" + shown) + "/index.html'"})
        EXPECT_NE(again.err.find(named), std::string::npos) << named << "\n" << again.err;
    // A merge names its files too.
    const Outcome merged = arena({"--merge", results, dir.path("missing" + shouts)});
    // The missing file alone makes the merge fail, and the comparison below allows no other line
    // beside the one that names it.
    EXPECT_EQ(merged.status, 2);
    EXPECT_EQ(merged.err, "arena: cannot open '" + dir.path("missing" + shown) +
                              "': No such file or directory\n");
}

// The script prints six variables with slashes between them, so an unset one leaves two separators
// side by side. What it prints is in capitals, which tells its own words from a value that the
// arena itself wrote down.
TEST_F(ArenaProgram, ProgramsGetACleanEnvironmentButForWhatEnvPasses) {
    // Tells what it finds, in capitals, on its standard error, whose last
    // line the arena's line on its failure shows, and goes out.
    const std::string looker = dir.script(
        "looker", "echo \"$TINCTA_SECRET/$TINCTA_PASSED/$TINCTA_SET/$HOME/$TMPDIR/$PATH\" | "
                  "tr a-z A-Z >&2\necho 9 > tincta.out");
    for (const bool sandbox : {true, false}) {
        SCOPED_TRACE(sandbox ? "in the sandbox" : "without it");
        // Plays the looker against stupid with the options given, in the sandbox or without it
        // according to the loop. One job makes game 1 the last, and the players come after the
        // options.
        const auto play = [&](const std::vector<std::string> &more) {
            std::vector<std::string> args = {"--json", "--games", "2", "--jobs", "1"};
            if (!sandbox)
                args.push_back("--no-sandbox");
            args.insert(args.end(), more.begin(), more.end());
            args.insert(args.end(), {"stupid", looker});
            // The variables are set for the arena's process alone and not for the test's.
            // TINCTA_SECRET is in its environment in each run and is never named by --env, so it
            // must never reach the program.
            return run(QStringLiteral(ARENA_PROGRAM), args, "", [](QProcess &process) {
                QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
                environment.insert("TINCTA_SECRET", "secret");
                environment.insert("TINCTA_PASSED", "passed");
                process.setProcessEnvironment(environment);
            });
        };
        // What it told in the last game, where it plays team 0.
        const auto told = [](const Outcome &result) {
            const std::string from = "arena: game 1, team 0 (";
            const std::string mark = "its standard error ended with \"";
            // If the game's line is missing, line is npos; a search that starts there finds
            // nothing, so the test below catches both cases and returns an empty string. Otherwise
            // the text runs from the opening quote to the next one.
            const std::size_t line = result.err.find(from);
            const std::size_t at = result.err.find(mark, line);
            if (line == std::string::npos || at == std::string::npos)
                return std::string();
            const std::size_t start = at + mark.size();
            return result.err.substr(start, result.err.find('"', start) - start);
        };
        const Outcome clean = play({});
        ASSERT_EQ(clean.status, 0) << clean.err;
        std::string seen = told(clean);
        // Its folder is its home and its place for temporary files: the
        // sandbox's /tmp, or the last game's seat folder.
        if (sandbox) {
            // Three unset variables give "///", then come HOME "/TMP", a slash, TMPDIR "/TMP", a
            // slash, and PATH. The doubled slashes are a separator followed by the first slash of
            // a path.
            EXPECT_EQ(seen, "////TMP//TMP//USR/LOCAL/BIN:/USR/BIN:/BIN") << clean.err;
        } else {
            // Without the sandbox the seat's folder depends on the machine's temporary directory,
            // so only fixed pieces are compared: the three empty variables, the end of HOME, and
            // the end of TMPDIR followed by PATH.
            EXPECT_EQ(seen.substr(0, 3), "///") << clean.err;
            EXPECT_NE(seen.find("/GAME-000001/TEAM0/"), std::string::npos) << seen;
            EXPECT_NE(seen.find("/TEAM0//USR/LOCAL/BIN:/USR/BIN:/BIN"), std::string::npos) << seen;
        }

        const Outcome passed = play({"--env", "TINCTA_PASSED", "--env", "TINCTA_SET=giv3n-value"});
        ASSERT_EQ(passed.status, 0) << passed.err;
        seen = told(passed);
        // The first 20 characters are an empty TINCTA_SECRET, "/PASSED" and "/GIV3N-VALUE/", or 7
        // + 13. The leading slash shows that the secret stays out even when other variables are
        // passed.
        EXPECT_EQ(seen.substr(0, 20), "/PASSED/GIV3N-VALUE/") << passed.err;
        // The results list the variables by name only, for the one passed on and for the one given
        // a value.
        EXPECT_NE(passed.out.find("\"env\":[\"TINCTA_PASSED\",\"TINCTA_SET\"]"), std::string::npos);

        // A value given counts in the games' identity, so that runs with
        // other values never take each other's games, and shows nowhere:
        // not in the results, nor in the records (the program told it in
        // capitals).
        const auto ids = [](const Outcome &result) {
            std::vector<std::string> list;
            for (const QJsonObject &line : jsonLines(result.out))
                if (line["type"].toString() == "game")
                    list.push_back(line["id"].toString().toStdString());
            return list;
        };
        // Each pass of the loop gets a fresh folder, so the second does not meet the records of
        // the first.
        const std::string records = dir.path(sandbox ? "records" : "records-unsandboxed");
        // The flag says whether the games' ids must equal those of the run above. The first row
        // repeats its values and adds --out, which must not change an id. The others change the
        // value, and an empty value counts as another one too.
        const std::vector<std::pair<std::vector<std::string>, bool>> cases = {
            {{"--env", "TINCTA_PASSED", "--env", "TINCTA_SET=giv3n-value", "--out", records}, true},
            {{"--env", "TINCTA_PASSED", "--env", "TINCTA_SET=other-value"}, false},
            {{"--env", "TINCTA_PASSED", "--env", "TINCTA_SET="}, false},
        };
        for (const auto &[more, same] : cases) {
            const Outcome again = play(more);
            ASSERT_EQ(again.status, 0) << again.err;
            // Checked before the comparison, as two empty lists would be equal and prove nothing.
            ASSERT_EQ(ids(again).size(), 2u);
            EXPECT_EQ(ids(again) == ids(passed), same) << more.back();
            // "-value" is the common end of the two values tried, and in lower case it can come
            // only from the arena, as the program prints capitals.
            EXPECT_EQ(again.out.find("-value"), std::string::npos) << again.out;
        }
        EXPECT_EQ(passed.out.find("-value"), std::string::npos) << passed.out;
        // Goes through all folders of the records, so that a value written into any game's files
        // or the run's page would be found.
        for (const auto &entry : fs::recursive_directory_iterator(records)) {
            if (entry.is_regular_file()) {
                EXPECT_EQ(readBytes(entry.path().string()).find("-value"), std::string::npos)
                    << entry.path();
            }
        }
    }
}

TEST_F(ArenaProgram, SeedOneGivesTheFieldTheRefereeStartsWith) {
    const std::string out = dir.path("records");
    const Outcome result = arena({"--games", "4", "--out", out, "stupid", "stupid"});
    ASSERT_EQ(result.status, 0) << result.err;
    for (int game = 0; game < 4; ++game)
        for (const char *name : {"map.txt", "replay.json", "trace.txt"})
            EXPECT_TRUE(fs::exists(out + "/game-00000" + std::to_string(game) + "/" + name));
    // Map 0 is the referee's unseeded field; map 1 (games 2 and 3) seed 2's.
    const std::string start = refereeField({});
    // 41 rows of 45 colours and a line end each: 1845 cells in 1886 bytes. This also makes sure
    // that the referee's program gave a field at all before other files are compared with it.
    ASSERT_EQ(start.size(), 41u * 46u);
    EXPECT_EQ(readBytes(out + "/game-000000/map.txt"), start);
    // Games 0 and 1 are the two sides of one pair on the same map, so their fields are equal.
    EXPECT_EQ(readBytes(out + "/game-000001/map.txt"), start);
    EXPECT_EQ(readBytes(out + "/game-000002/map.txt"), refereeField({"--seed", "2"}));
    // Without this the test would also pass if the seed made no difference to the field.
    EXPECT_NE(readBytes(out + "/game-000002/map.txt"), start);

    const std::string other = dir.path("other");
    ASSERT_EQ(arena({"--seed", "7", "--out", other, "stupid", "stupid"}).status, 0);
    EXPECT_EQ(readBytes(other + "/game-000000/map.txt"), refereeField({"--seed", "7"}));
}

TEST_F(ArenaProgram, MapFilesAreReadAsTheRefereeReadsThem) {
    // 100 colour digits among other bytes: the rest of the field stays random.
    std::string shortMap;
    // The colours run 1 to 6 over and over. Every seventh one is followed by other bytes, a comma,
    // 0, 9 and x, none of which is a colour, so the count stays at 100: i = 0 gives "1, 0 9x" and
    // a line end, i = 1 gives "2 ".
    for (int i = 0; i < 100; ++i)
        shortMap += std::to_string(i % 6 + 1) + (i % 7 == 0 ? ", 0 9x\n" : " ");
    dir.write("short.map", shortMap);
    // More digits than cells: the first 1845 count.
    dir.write("full.map", std::string(1845, '3') + "4444");
    const std::string out = dir.path("records");
    const Outcome result = arena({"--json", "--out", out, "--map", dir.path("short.map"), "--map",
                                  dir.path("full.map"), "stupid", "stupid"});
    ASSERT_EQ(result.status, 0) << result.err;
    // The short file is played, with a word; the full one without.
    EXPECT_EQ(result.err, "arena: note: map file '" + dir.path("short.map") +
                              "' gives 100 of the field's 1845 cells; the others keep the "
                              "colours of the random field, as in the referee\n"
                              "arena: the run's page is '" +
                              out + "/index.html'\n");

    const Results results = resultsOf(result.out);
    ASSERT_EQ(results.games.size(), 4u) << "two games per map file";
    // With two games per map file, games 0 and 1 use the first file and games 2 and 3 the second,
    // so game 1 is the last on one and game 2 the first on the other.
    EXPECT_EQ(results.games.at(1)["map_file"].toString().toStdString(), dir.path("short.map"));
    EXPECT_EQ(results.games.at(2)["map_file"].toString().toStdString(), dir.path("full.map"));
    // A game on a map file carries no seed key at all, where one on a random field has a number.
    EXPECT_FALSE(results.games.at(0).contains("seed"));

    // The arena's field must equal the referee's for the same file, including the cells that the
    // short file leaves to the random field.
    EXPECT_EQ(readBytes(out + "/game-000000/map.txt"),
              refereeField({"--map", dir.path("short.map")}));
    EXPECT_EQ(readBytes(out + "/game-000003/map.txt"),
              refereeField({"--map", dir.path("full.map")}));

    // A text without a colour digit is no map, though the referee would
    // play its random field.
    dir.write("notes.txt", "map: none yet (0, 7, 8 and 9 are no colours)\n");
    const Outcome refused = arena({"--map", dir.path("notes.txt"), "stupid", "stupid"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, "arena: map file '" + dir.path("notes.txt") +
                               "' holds no cell (no digit 1 to 6), so it would play the random "
                               "field; name a map file\n");
}

TEST_F(ArenaProgram, JsonLinesCarryEveryField) {
    const Outcome &result = wholeRun();
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<QJsonObject> lines = jsonLines(result.out);
    // Six games and the summary.
    ASSERT_EQ(lines.size(), 7u);
    // Written as i + 1 < size so that the summary, the last line, is left out, and without a
    // subtraction that could wrap around on an empty list.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        const QJsonObject &game = lines[i];
        EXPECT_EQ(game["type"].toString(), "game");
        for (const char *key : {"game", "map", "seed", "turns"})
            EXPECT_TRUE(game[key].isDouble()) << key;
        EXPECT_EQ(game["scores"].toArray().size(), 2);
        EXPECT_TRUE(game.contains("winner") && game.contains("winner_team"));
        const QJsonArray teams = game["teams"].toArray();
        ASSERT_EQ(teams.size(), 2);
        for (const QJsonValue &team : teams) {
            EXPECT_TRUE(team["player"].isString());
            EXPECT_TRUE(team["out_reason"].isString());
            for (const char *key : {"player_index", "score", "out_turn", "moves"})
                EXPECT_TRUE(team[key].isDouble()) << key;
            // One time for each move, so the length of the list must agree with the number of
            // moves.
            EXPECT_EQ(team["move_ms"].toArray().size(), team["moves"].toInt());
        }
        // The scores stand in the order of the teams, not of the players.
        EXPECT_EQ(game["scores"][0].toInt(), teams[0]["score"].toInt());
    }
    const QJsonObject summary = lines.back();
    EXPECT_EQ(summary["type"].toString(), "summary");
    EXPECT_EQ(summary["games"].toInt(), 6);
    EXPECT_EQ(summary["planned"].toInt(), 6);
    EXPECT_FALSE(summary["interrupted"].toBool());
    // When the run started, in local time with its offset.
    EXPECT_TRUE(std::regex_match(summary["started"].toString().toStdString(),
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)")))
        << summary["started"].toString().toStdString();
    const QJsonArray players = summary["players"].toArray();
    ASSERT_EQ(players.size(), 3);
    for (const QJsonValue &player : players) {
        EXPECT_TRUE(player["player"].isString());
        for (const char *key :
             {"rank",           "player_index",  "games",       "wins",       "draws",
              "losses",         "mean_score",    "mean_margin", "failures",   "bad-colour",
              "corner-colour",  "not-started",   "timed-out",   "no-answer",  "moves",
              "median_move_ms", "worst_move_ms", "rating",      "rating_low", "rating_high"})
            EXPECT_TRUE(player[key].isDouble()) << key;
        // One spelling of each verdict: the older keys are gone.
        for (const char *old : {"timeouts", "bad_colour", "timed_out", "no_answer"})
            EXPECT_FALSE(player.toObject().contains(old)) << old;
        // Each of the three players is in two of the three pairs, at two games a pair.
        EXPECT_EQ(player["games"].toInt(), 4);
    }
}

TEST_F(ArenaProgram, NamedPlayersAndTheRunsSettingsShowInTheResults) {
    const Outcome result = arena({"--json", "--seed", "3", "--games", "2", "--jobs", "1",
                                  "greedy=stupid", "mine=" + neighbour});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<QJsonObject> lines = jsonLines(result.out);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["teams"][0]["player"].toString(), "greedy");
    EXPECT_EQ(lines[0]["teams"][1]["player"].toString(), "mine");
    // winner_team is an index into the game's teams, and winner is the name found there, not the
    // command.
    EXPECT_EQ(lines[0]["winner"].toString(),
              lines[0]["teams"][lines[0]["winner_team"].toInt()]["player"].toString());

    const QJsonObject summary = lines.back();
    const QJsonObject settings = summary["settings"].toObject();
    // The settings keep the name and the command apart, while the games show only the name.
    EXPECT_EQ(settings["players"].toArray(),
              (QJsonArray{QJsonObject{{"player", "greedy"}, {"command", "stupid"}},
                          QJsonObject{{"player", "mine"},
                                      {"command", QString::fromStdString(neighbour)}}}));
    EXPECT_EQ(settings["seed"].toInt(), 3);
    EXPECT_EQ(settings["maps"].toArray(), QJsonArray());
    EXPECT_EQ(settings["games"].toInt(), 2);
    EXPECT_EQ(settings["jobs"].toInt(), 1);
    EXPECT_EQ(settings["shard"].toString(), "1/1");
    // Neither limit was given, so these are the arena's defaults as the summary records them.
    EXPECT_EQ(settings["move_limit_ms"].toInt(), 3000);
    EXPECT_EQ(settings["start_limit_ms"].toInt(), 30000);
    EXPECT_FALSE(settings["version"].toString().isEmpty());

    // Both sides of the one pair, agreeing with the players' rows.
    const QJsonArray headToHead = summary["head_to_head"].toArray();
    ASSERT_EQ(headToHead.size(), 2);
    // With two players there is only one pair, so each side's row here must equal that player's
    // whole tally. The rows are matched by name, which works because the two names differ.
    for (const QJsonValue &meeting : headToHead) {
        for (const QJsonValue &row : summary["players"].toArray())
            if (row["player"] == meeting["player"]) {
                for (const char *key : {"games", "wins", "draws", "losses"})
                    EXPECT_EQ(meeting[key].toInt(), row[key].toInt()) << key;
            }
        EXPECT_NE(meeting["player"], meeting["opponent"]);
    }
}

TEST_F(ArenaProgram, TwoJobsGiveTheResultsOfOne) {
    const Outcome one = arena(tournament({"--json", "--jobs", "1"}));
    const Outcome two = arena(tournament({"--json", "--jobs", "2"}));
    ASSERT_EQ(one.status, 0) << one.err;
    ASSERT_EQ(two.status, 0) << two.err;
    const Results a = resultsOf(one.out);
    const Results b = resultsOf(two.out);
    EXPECT_EQ(a.games.size(), 6u);
    // Games are kept by their number, so the order in which two jobs finish them does not matter;
    // their content must not depend on the number of jobs either.
    EXPECT_EQ(a.games, b.games);
    EXPECT_EQ(a.summary, b.summary);
    // Two games at once still end in a single summary.
    EXPECT_EQ(b.summaries, 1);
}

// One game per CPU that the arena may use, as a Slurm task of one CPU or
// taskset gives it; more than that is said once.
TEST_F(ArenaProgram, JobsFollowTheCpusTheArenaMayUse) {
    const QString taskset = QStandardPaths::findExecutable("taskset");
    if (taskset.isEmpty())
        GTEST_SKIP() << "taskset (util-linux) is not installed";
    const auto pinned = [&](std::vector<std::string> args) {
        // Builds "taskset -c 0 arena --json --games 8 ... stupid stupid". taskset limits itself to
        // CPU 0 and then becomes the arena, which inherits the limit; the caller's options end up
        // between the fixed ones and the players.
        args.insert(args.begin(), {"-c", "0", ARENA_PROGRAM, "--json", "--games", "8"});
        args.insert(args.end(), {"stupid", "stupid"});
        return run(taskset, args);
    };
    const Outcome one = pinned({});
    ASSERT_EQ(one.status, 0) << one.err;
    // Without --jobs the arena fits itself to the one CPU, so there is nothing to warn of.
    EXPECT_EQ(one.err, "");
    EXPECT_EQ(jsonLines(one.out).back()["settings"].toObject()["jobs"].toInt(), 1);

    const Outcome three = pinned({"--jobs", "3"});
    ASSERT_EQ(three.status, 0) << three.err;
    // The comparison is with the whole of standard error, so the warning comes once for the run
    // and not once per game. The run goes on with the three jobs asked for.
    EXPECT_EQ(three.err, "arena: --jobs 3 plays more games at once than the 1 CPU this arena may "
                         "use; move times will suffer, and programs may run out of time\n");
    EXPECT_EQ(jsonLines(three.out).back()["settings"].toObject()["jobs"].toInt(), 3);
}

TEST_F(ArenaProgram, ShardsMergedGiveTheWholeRun) {
    ASSERT_EQ(wholeRun().status, 0) << wholeRun().err;
    dir.write("whole.jsonl", wholeRun().out);
    std::string shards;
    for (const char *shard : {"1/3", "2/3", "3/3"}) {
        const Outcome part = arena(tournament({"--json", "--shard", shard}));
        ASSERT_EQ(part.status, 0) << part.err;
        // Six games over three shards are two each.
        EXPECT_EQ(resultsOf(part.out).games.size(), 2u) << shard;
        // The three outputs go into one file one after another, so summaries stand between game
        // lines, and the merge has to cope with that.
        shards += part.out;
    }
    dir.write("shards.jsonl", shards);

    const Outcome merged = arena({"--json", "--merge", dir.path("shards.jsonl")});
    ASSERT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(resultsOf(merged.out).summary, resultsOf(wholeRun().out).summary);
    // The shards' settings but their shard and jobs are the whole run's.
    QJsonObject wholeSettings = jsonLines(wholeRun().out).back()["settings"].toObject();
    // These differ between a shard and the whole run by their nature. The merged settings are
    // compared without them, and so must the whole run's be.
    wholeSettings.remove("shard");
    wholeSettings.remove("jobs");
    QJsonObject wholePlan = wholeSettings["plan"].toObject();
    wholePlan.remove("shard");
    // toObject() returns a copy, so the changed plan has to be put back or the removal would be
    // lost.
    wholeSettings["plan"] = wholePlan;
    EXPECT_EQ(jsonLines(merged.out).back()["settings"].toObject()["runs"].toObject(),
              wholeSettings);

    // Merging a run's own lines gives its summary to the last digit, and a
    // file given twice counts once.
    const Outcome again =
        arena({"--merge", "--json", dir.path("whole.jsonl"), dir.path("whole.jsonl")});
    ASSERT_EQ(again.status, 0) << again.err;
    QJsonObject mergedSummary = jsonLines(again.out).back();
    QJsonObject runSummary = jsonLines(wholeRun().out).back();
    // Both names are listed although the second adds no game.
    EXPECT_EQ(mergedSummary["settings"].toObject()["merged"].toArray().size(), 2);
    mergedSummary.remove("settings");
    runSummary.remove("settings");
    runSummary.remove("started");  // a merge has no start of its own
    EXPECT_EQ(mergedSummary, runSummary);

    const Outcome table = arena({"--merge", dir.path("shards.jsonl")});
    EXPECT_EQ(table.status, 0);
    EXPECT_EQ(table.out.rfind("6 games\n", 0), 0u) << table.out;

    // Cut halfway through its fourth line, as a run killed while writing it.
    const std::string &whole = wholeRun().out;
    std::size_t fourth = 0;
    // Each pass moves to the first character after the next line end, so after three passes fourth
    // is the start of the fourth line.
    for (int line = 0; line < 3; ++line)
        fourth = whole.find('\n', fourth) + 1;
    // Keeps the first three lines whole and half of the fourth, measured from its start to its
    // line end.
    dir.write("broken.jsonl", whole.substr(0, fourth + (whole.find('\n', fourth) - fourth) / 2));
    const Outcome broken = arena({"--merge", dir.path("broken.jsonl")});
    EXPECT_EQ(broken.status, 2);
    EXPECT_NE(broken.err.find("broken.jsonl:"), std::string::npos) << broken.err;
}

TEST_F(ArenaProgram, MergeKeepsGamesThatDifferOnlyInTheirMap) {
    const Outcome one = arena({"--json", "stupid", "stupid"});
    const Outcome five = arena({"--json", "--seed", "5", "stupid", "stupid"});
    ASSERT_EQ(one.status, 0) << one.err;
    ASSERT_EQ(five.status, 0) << five.err;
    dir.write("one.jsonl", one.out);
    dir.write("five.jsonl", five.out);
    // Two games with one seed and two with another make 4. The first file is named again at the
    // end and adds none, so games are told apart by their map and repeated ones are still
    // recognised.
    const Outcome merged = arena({"--json", "--combine", "--merge", dir.path("one.jsonl"),
                                  dir.path("five.jsonl"), dir.path("one.jsonl")});
    ASSERT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(resultsOf(merged.out).summary["games"].toInt(), 4);
}

TEST_F(ArenaProgram, MergeRefusesOneGameWithTwoResults) {
    ASSERT_EQ(wholeRun().status, 0) << wholeRun().err;
    const std::vector<std::string> lines = gameLinesOf(wholeRun().out);
    ASSERT_EQ(lines.size(), 6u);
    dir.write("whole.jsonl", joined(lines));

    // The same games written with other spacing are the same games.
    std::vector<std::string> respaced;
    // The indented form spreads an object over several lines. Its line ends become spaces, so that
    // each game is still one line, with the same values but other bytes.
    for (const std::string &line : lines)
        respaced.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(line))
                               .toJson(QJsonDocument::Indented)
                               .replace('\n', ' ')
                               .toStdString());
    dir.write("respaced.jsonl", joined(respaced));
    // --allow-incomplete is needed because these files hold game lines only, without the summary
    // that tells the run's plan.
    const Outcome same = arena({"--json", "--allow-incomplete", "--merge", dir.path("whole.jsonl"),
                                dir.path("respaced.jsonl")});
    ASSERT_EQ(same.status, 0) << same.err;
    EXPECT_EQ(resultsOf(same.out).summary["games"].toInt(), 6);

    // Game 3 (line 4) with another score.
    std::vector<std::string> changed = lines;
    // Objects and arrays taken out of a QJsonObject are copies, so the changed score is put back
    // step by step, from the team to the teams to the game.
    QJsonObject game = QJsonDocument::fromJson(QByteArray::fromStdString(changed[3])).object();
    QJsonArray teams = game["teams"].toArray();
    QJsonObject team = teams[0].toObject();
    team["score"] = team["score"].toInt() + 1;
    teams[0] = team;
    game["teams"] = teams;
    changed[3] = QJsonDocument(game).toJson(QJsonDocument::Compact).toStdString();
    dir.write("changed.jsonl", "\n" + joined(changed));
    const Outcome clash = arena({"--json", "--allow-incomplete", "--merge", dir.path("whole.jsonl"),
                                 dir.path("changed.jsonl")});
    EXPECT_EQ(clash.status, 2);
    // A clash stops the merge before any result is printed, so no reader takes a half-merged
    // output for a good one.
    EXPECT_EQ(clash.out, "");
    EXPECT_EQ(std::count(clash.err.begin(), clash.err.end(), '\n'), 1) << clash.err;
    EXPECT_NE(clash.err.find("changed.jsonl:5:"), std::string::npos) << clash.err;
    EXPECT_NE(clash.err.find("whole.jsonl:4"), std::string::npos) << clash.err;
}

TEST_F(ArenaProgram, MergeStopsAtACutLastLineUnlessToldToSkipIt) {
    ASSERT_EQ(wholeRun().status, 0) << wholeRun().err;
    const std::vector<std::string> lines = gameLinesOf(wholeRun().out);
    ASSERT_EQ(lines.size(), 6u);
    // A shard killed while it wrote its sixth line.
    const std::string cut = joined({lines.begin(), lines.begin() + 5}) + lines[5].substr(0, 40);
    // Five whole lines and the first 40 characters of the sixth, with no line end after them.
    dir.write("cut.jsonl", cut);
    dir.write("whole.jsonl", joined(lines));

    // The whole file holds the missing game, yet the cut line still stops the merge: only
    // --skip-cut lets it pass.
    const Outcome stopped = arena({"--merge", dir.path("whole.jsonl"), dir.path("cut.jsonl")});
    EXPECT_EQ(stopped.status, 2);
    EXPECT_EQ(stopped.out, "");
    EXPECT_EQ(std::count(stopped.err.begin(), stopped.err.end(), '\n'), 1) << stopped.err;
    EXPECT_NE(stopped.err.find("cut.jsonl:6: cut short"), std::string::npos) << stopped.err;
    EXPECT_NE(stopped.err.find("--skip-cut"), std::string::npos) << stopped.err;

    // Without its summary the file says nothing of its plan.
    const Outcome skipped =
        arena({"--json", "--skip-cut", "--allow-incomplete", "--merge", dir.path("cut.jsonl")});
    ASSERT_EQ(skipped.status, 0) << skipped.err;
    // The five whole lines count and the cut one does not.
    EXPECT_EQ(resultsOf(skipped.out).summary["games"].toInt(), 5);
    EXPECT_EQ(std::count(skipped.err.begin(), skipped.err.end(), '\n'), 2) << skipped.err;
    EXPECT_NE(skipped.err.find("cut.jsonl:6: cut short; left out\n"), std::string::npos)
        << skipped.err;

    // A bad line with more after it was not cut by a crash.
    dir.write("bad.jsonl", lines[0] + "\n" + lines[1].substr(0, 40) + "\n" + lines[2] + "\n");
    // --skip-cut forgives only a last line that was cut, so a broken second line with a third
    // after it is still an error.
    const Outcome bad = arena({"--skip-cut", "--merge", dir.path("bad.jsonl")});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("bad.jsonl:2:"), std::string::npos) << bad.err;
}

TEST_F(ArenaProgram, ResultsThatCannotBeWrittenFailTheRun) {
    // Gives a function that sends the arena's standard output to a file. It keeps the pointer and
    // not a copy, which is enough as it is only called with string literals.
    const auto toFile = [](const char *path) {
        return
            [path](QProcess &process) { process.setStandardOutputFile(QString::fromLatin1(path)); };
    };
    // The shell closes standard output and then becomes the arena through exec, so the status seen
    // is the arena's own.
    const std::string closed = std::string("exec '") + ARENA_PROGRAM + "' stupid stupid >&-";
    // The runs happen while this list is built. In the merge's row the comma operator writes
    // one.jsonl first, and then merges it into the full device.
    const std::vector<std::pair<std::string, Outcome>> cases = {
        {"JSON lines to /dev/full", arena({"--json", "stupid", "stupid"}, "", toFile("/dev/full"))},
        {"the table to /dev/full", arena({"stupid", "stupid"}, "", toFile("/dev/full"))},
        {"a merge to /dev/full",
         (dir.write("one.jsonl", arena({"--json", "stupid", "stupid"}).out),
          arena({"--merge", dir.path("one.jsonl")}, "", toFile("/dev/full")))},
        {"standard output closed", run(QStringLiteral("/bin/sh"), {"-c", closed})},
    };
    for (const auto &[what, result] : cases) {
        // Status 1 is for a run that failed on its way, unlike the 2 given for bad usage.
        EXPECT_EQ(result.status, 1) << what;
        EXPECT_EQ(result.err.rfind("arena: cannot write the results: ", 0), 0u)
            << what << ": " << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1)
            << what << ": " << result.err;
    }
    // A write to /dev/full fails with ENOSPC, and the message has to pass on the system's own
    // words for it.
    EXPECT_NE(cases[0].second.err.find("No space left on device"), std::string::npos);
}

TEST_F(ArenaProgram, ATemporaryDirectoryThatIsNoneFailsTheRun) {
    dir.write("plain-file", "");
    for (const std::string &temp : {dir.path("missing"), dir.path("plain-file")}) {
        // TMPDIR is changed for the arena's process only, so the test's own temporary folder is
        // not touched.
        const Outcome result = arena({"stupid", "stupid"}, "", [&](QProcess &process) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert("TMPDIR", QString::fromStdString(temp));
            process.setProcessEnvironment(environment);
        });
        EXPECT_EQ(result.status, 1) << temp;
        EXPECT_EQ(result.out, "") << temp;
        EXPECT_EQ(result.err.rfind("arena: ", 0), 0u) << result.err;
        // The message names both the variable and its value, so that the user knows which setting
        // to change.
        EXPECT_NE(result.err.find("TMPDIR '" + temp + "'"), std::string::npos) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
}

// Peak memory, measured on real runs: what a run holds must follow the
// games it plays, not the games it plans or has played. The allowance is
// far below what one map per planned game, or one number per move, took.
TEST_F(ArenaProgram, MemoryDoesNotGrowWithTheSizeOfTheRun) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "built with AddressSanitizer, whose quarantine keeps freed memory: peak "
                    "memory says nothing about the arena's own";
#endif
    // 8 MiB, in the unit that peakOf measures in. It covers the difference between two runs of the
    // same program, not their whole size.
    constexpr long kAllowanceKib = 8 * 1024;
    // Ten games each, of a plan of 100 and of 100,000 games.
    const Peak small =
        peakOf({"--jobs", "1", "--games", "100", "--shard", "1/10", "stupid", "stupid"});
    // A shard of 1/10000 of 100,000 games is ten games, as is 1/10 of 100. Only the size of the
    // plan differs, so any further memory would come from planning.
    const Peak large =
        peakOf({"--jobs", "1", "--games", "100000", "--shard", "1/10000", "stupid", "stupid"});
    // A run that failed early would use little memory and pass the comparison, so the statuses
    // come first.
    ASSERT_EQ(small.status, 0);
    ASSERT_EQ(large.status, 0);
    EXPECT_LT(large.kib, small.kib + kAllowanceKib) << small.kib << " KiB for a plan of 100";

    // Merging 100 and 20,000 games of 200 moves each.
    const auto lines = [](int games) {
        // Writes game lines by hand instead of playing them. Two games share a map and the seed is
        // the map's number plus one: game 3 has map 1 and seed 2.
        std::string text;
        for (int g = 0; g < games; ++g) {
            std::string times;
            // One hundred times for a team, different from game to game, so that 200 moves a game
            // have to be read. For g = 1 and m = 2 the time is (37 + 22) % 4000, written 59.5.
            for (int m = 0; m < 100; ++m)
                times += (m ? "," : "") + std::to_string((g * 37 + m * 11) % 4000) + ".5";
            std::string team = "\"score\":900,\"out_turn\":200,\"out_reason\":\"equal-pairs\","
                               "\"moves\":100,\"move_ms\":[" +
                               times + "]";
            text += "{\"type\":\"game\",\"game\":" + std::to_string(g) +
                    ",\"map\":" + std::to_string(g / 2) + ",\"seed\":" + std::to_string(g / 2 + 1) +
                    ",\"turns\":200,\"teams\":[{\"player\":\"a\",\"player_index\":0," + team +
                    "},{\"player\":\"b\",\"player_index\":1," + team + "}]}\n";
        }
        return text;
    };
    dir.write("small.jsonl", lines(100));
    dir.write("large.jsonl", lines(20000));
    const Peak fewGames = peakOf({"--allow-incomplete", "--merge", dir.path("small.jsonl")});
    const Peak manyGames = peakOf({"--allow-incomplete", "--merge", dir.path("large.jsonl")});
    ASSERT_EQ(fewGames.status, 0);
    ASSERT_EQ(manyGames.status, 0);
    EXPECT_LT(manyGames.kib, fewGames.kib + kAllowanceKib) << fewGames.kib << " KiB for 100 games";

    // Resuming a results file of 3,000 games (4 MiB of lines) keeps a key
    // per game, not the games.
    const std::string results = dir.path("results.jsonl");
    const std::vector<std::string> resume = {"--games", "3000",   "--results",
                                             results,   "stupid", "stupid"};
    // The first run plays the 3,000 games and fills the file. The same command is then measured,
    // and finds them all there.
    ASSERT_EQ(arena(resume).status, 0);
    // Two fresh games give the base to compare with: the program itself and what playing takes.
    const Peak twoGames = peakOf({"--jobs", "1", "stupid", "stupid"});
    const Peak resumed = peakOf(resume);
    ASSERT_EQ(resumed.status, 0);
    // The allowance of 2 MiB is below the 4 MiB of the file, so a resume that kept the lines in
    // memory would exceed it.
    EXPECT_LT(resumed.kib, twoGames.kib + 2 * 1024) << twoGames.kib << " KiB for two games";
}

TEST_F(ArenaProgram, RelativeProgramPathsWorkFromTheCurrentDirectory) {
    // A name that is no text in the locale's encoding (a Latin-1 byte under
    // UTF-8) is found by its bytes. It reaches the arena through the shell,
    // as QProcess would encode it.
    dir.script("bot\xe9.sh", arena_test::neighbourScript());
    // printf's \351 is octal for the byte e9. "$0" is the arena's path, since the first argument
    // after the command of sh -c becomes $0. The program is named both directly and as an argument
    // of sh, two ways in which a relative path can occur.
    const std::string latin = "b=$(printf 'bot\\351.sh'); exec \"$0\" --json \"./$b\" \"sh ./$b\"";
    // LC_ALL goes first because it would override LANG, and the locale has to be UTF-8 for the
    // lone byte e9 to be no text in it.
    const auto inUtf8 = [](QProcess &process) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("LC_ALL");
        environment.insert("LANG", "C.UTF-8");
        process.setProcessEnvironment(environment);
    };
    // Each row runs in the folder that holds its script, as the relative paths mean nothing
    // elsewhere.
    const std::vector<std::pair<std::string, Outcome>> cases = {
        {"./neighbour, sh neighbour",
         arena({"--json", "./neighbour", "sh neighbour"}, programs->root(), inUtf8)},
        {"./bot\\351.sh, sh ./bot\\351.sh",
         run(QStringLiteral("/bin/sh"), {"-c", latin, ARENA_PROGRAM}, dir.root(), inUtf8)},
    };
    for (const auto &[what, result] : cases) {
        ASSERT_EQ(result.status, 0) << what << ": " << result.err;
        const Results results = resultsOf(result.out);
        EXPECT_FALSE(results.games.empty()) << what;
        // Only an end by the rules of the game passes. A program that was not found or gave no
        // answer would have another reason and show that its path was lost on the way to the
        // seat's folder.
        for (const auto &[index, game] : results.games)
            for (const QJsonValue &team : game["teams"].toArray())
                EXPECT_TRUE(team["out_reason"] == "equal-pairs" ||
                            team["out_reason"] == "field-covered")
                    << what << ": " << team["out_reason"].toString().toStdString();
    }
}

// A program that never answers in a game, and tells its process id once it
// runs in one; its trial turn before the first game it answers. It tells a
// game by its seat's folder, and tells into a file of the test's: runs of
// it give --no-sandbox.
std::string stuckProgram(const ProgramDir &dir) {
    // exec replaces the shell with sleep and keeps its process id, so the id written just before
    // is that of the process that hangs. Outside a game's folder the script falls through to an
    // answer, which gets it past the trial turn.
    return dir.script("stuck", "case $PWD in */game-*) echo $$ >> " + dir.path("stuck.pids") +
                                   "; exec sleep 60;; esac\necho 3 > tincta.out");
}

TEST_F(ArenaProgram, CtrlCEndsTheProgramsAndKeepsFinishedGames) {
    const std::string stuck = stuckProgram(dir);
    const std::string records = dir.path("records");
    // Started directly and not through arena(), because the test has to send a signal while the
    // arena still runs.
    QProcess process;
    process.setStandardOutputFile(QString::fromStdString(dir.path("out.jsonl")));
    // Games are started round by round across the pairs: games 0 and 2,
    // the first of the greedy players' pairs, end at once; game 4 waits for
    // a program that never answers.
    process.start(QStringLiteral(ARENA_PROGRAM),
                  {"--json", "--no-sandbox", "--jobs", "1", "--move-limit", "60000", "--out",
                   QString::fromStdString(records), "stupid", "stupid", "stupid",
                   QString::fromStdString(stuck)});
    ASSERT_TRUE(process.waitForStarted());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The file of ids fills only once the stuck program runs in a game, which is the moment to
    // interrupt. After 30 seconds the loop gives up, and the assertion below tells why.
    while (readBytes(dir.path("stuck.pids")).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_FALSE(readBytes(dir.path("stuck.pids")).empty()) << "the program never started";

    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(20000)) << "the arena did not stop";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    // 130 is 128 plus SIGINT's number 2. The process ends by an ordinary exit with that code, as
    // the check above shows, and is not killed by the signal, so it has time to clean up and write
    // its summary.
    EXPECT_EQ(process.exitCode(), 130);
    // Four players make 6 pairs of 2 games, 12 in all, of which two were finished.
    EXPECT_NE(
        process.readAllStandardError().toStdString().find("interrupted; 2 of 12 games played"),
        std::string::npos);
    // The stuck program must not outlive the arena that started it.
    EXPECT_TRUE(arena_test::processEnds(std::stoll(readBytes(dir.path("stuck.pids")))));

    const Results results = resultsOf(readBytes(dir.path("out.jsonl")));
    EXPECT_EQ(results.games.size(), 2u);
    // The pairs are 0-1, 0-2 and 0-3 first, with two games each, so their first games have the
    // numbers 0, 2 and 4. With one job the third of them is the one that waits.
    EXPECT_TRUE(results.games.count(0) && results.games.count(2));
    EXPECT_EQ(results.summaries, 1);
    EXPECT_TRUE(results.summary["interrupted"].toBool());
    EXPECT_EQ(results.summary["games"].toInt(), 2);
    EXPECT_TRUE(fs::exists(records + "/game-000002/replay.json"));
    EXPECT_FALSE(fs::exists(records + "/game-000004")) << "an unfinished game keeps no records";
}

// In the script below, mkdir makes a folder that can be made only once. Whichever process comes
// first succeeds and waits; for the others it fails, and they go on to answer at once, even when
// several start at the same time.
TEST_F(ArenaProgram, AReaderThatGoesAwayStopsTheRunLikeCtrlC) {
    // The first move of this program in a game waits on one thread,
    // whatever game it falls in (its trial turn before the first game is
    // no game's); every other move goes out at once, so that games end on the
    // other threads. The reader takes one line and goes away once the stuck
    // program runs, so that a later line breaks the pipe while it is
    // running. Like stuckProgram, it needs --no-sandbox.
    const std::string stuck =
        dir.script("stuck", "case $PWD in */game-*) if mkdir " + dir.path("stuck.once") +
                                " 2>/dev/null; then echo $$ >> " + dir.path("stuck.pids") +
                                "; exec sleep 60; fi ;; esac\necho 9 > tincta.out");
    // With pipefail, bash returns the arena's status although the reader, the last in the pipe,
    // ends well. The reader keeps the first line in a file, waits until stuck.pids has content,
    // and then ends, which closes its end of the pipe. The games left of the 40 provide the later
    // line that meets the broken pipe.
    const std::string command =
        std::string("set -o pipefail; '") + ARENA_PROGRAM +
        "' --json --no-sandbox --jobs 3 --games 40 --move-limit 60000 stupid '" + stuck +
        "' stupid | { IFS= read -r first; printf '%s\\n' \"$first\" > first.jsonl; "
        "until [ -s stuck.pids ]; do sleep 0.02; done; }";
    const Outcome result = run(QStringLiteral("/bin/bash"), {"-c", command}, dir.root());
    // 128 + 13 = 141, which is what a shell reports for a program that SIGPIPE ended.
    EXPECT_EQ(result.status, 128 + SIGPIPE) << result.err;
    EXPECT_EQ(resultsOf(readBytes(dir.path("first.jsonl"))).games.size(), 1u);
    std::istringstream pids(readBytes(dir.path("stuck.pids")));
    int count = 0;
    // The loop reads ids until the file ends and counts each. processEnds gets every one of them,
    // so a program left running would be named.
    for (long long pid; pids >> pid; ++count)
        EXPECT_TRUE(arena_test::processEnds(pid)) << "program " << pid << " still runs";
    // Exactly one program waited. A count of 0 would mean that the loop above checked nothing.
    EXPECT_EQ(count, 1);
}

}  // namespace
