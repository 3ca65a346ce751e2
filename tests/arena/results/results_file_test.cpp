// --results FILE through the arena program: a run after a crash, a cut
// line, a second arena, and a season that grows by entrants.
#include "tests/arena/support/arena_run.h"
#include "tests/arena/support/program_dir.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <set>
#include <thread>

namespace {

using namespace arena_test;

// The number of lines of `text` whose type is `type`.
int linesOf(const std::string &text, const char *type) {
    int count = 0;
    for (const QJsonObject &line : jsonLines(text))
        count += line["type"].toString() == type;
    return count;
}

int lineCount(const std::string &text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

class ResultsFile : public ::testing::Test {
protected:
    ResultsFile() {
        // In a folder of its own, which its sandbox shows: not the one of
        // the results.
        neighbour = bots.script("neighbour", neighbourScript());
        // Hangs in a game while the file "stuck" exists, and says it
        // started; its trial turn before the first game, no game's, it
        // plays. It tells a game by its seat's folder, which only a run
        // without the sandbox shows it.
        stalling = dir.script("stalling", "if [ -e " + dir.path("stuck") +
                                              " ]; then case $PWD in */game-*) echo $$ >> " +
                                              dir.path("stuck.pids") +
                                              "; exec sleep 60;; esac; fi\n" + neighbourScript());
    }

    // Three players, two games each pair: games 0 and 1 of the greedy
    // players, then 2 to 5 of the stalling program. Games start round by
    // round across the pairs, so the greedy players' game 0 ends before the
    // stalling program's first game stalls.
    std::vector<std::string> stallingRun(std::vector<std::string> options) const {
        for (const std::string &word :
             {std::string("--no-sandbox"), std::string("--jobs"), std::string("1"),
              std::string("--move-limit"), std::string("60000"), std::string("stupid"),
              std::string("stupid"), stalling})
            options.push_back(word);
        return options;
    }

    // Starts `arena` on the stalling run with `options` while the file
    // "stuck" exists, and returns once the stalling program is stuck in a
    // game: false when it never was.
    bool startStuck(QProcess &arena, const std::vector<std::string> &options) const {
        dir.write("stuck", "");
        arena.setStandardOutputFile(QProcess::nullDevice());
        QStringList args;
        for (const std::string &arg : stallingRun(options))
            args << QString::fromStdString(arg);
        arena.start(QStringLiteral(ARENA_PROGRAM), args);
        if (!arena.waitForStarted())
            return false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (readBytes(dir.path("stuck.pids")).empty() &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return !readBytes(dir.path("stuck.pids")).empty();
    }

    ProgramDir dir;
    ProgramDir bots;
    std::string neighbour;
    std::string stalling;
};

TEST_F(ResultsFile, ARunKilledMidwayIsPlayedOnWithOnlyTheGamesItLacks) {
    const std::string results = dir.path("results.jsonl");
    QProcess killed;
    ASSERT_TRUE(startStuck(killed, {"--results", results})) << "the program never started";
    ::kill(static_cast<pid_t>(killed.processId()), SIGKILL);
    ASSERT_TRUE(killed.waitForFinished(10000));
    const int ended = linesOf(readBytes(results), "game");
    EXPECT_GE(ended, 1) << "the greedy players' games that ended, each whole";
    EXPECT_LE(ended, 2);
    EXPECT_EQ(linesOf(readBytes(results), "summary"), 0);

    std::filesystem::remove(dir.path("stuck"));
    const Outcome resumed = arena(stallingRun({"--json", "--results", results}));
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_EQ(withoutSandboxNote(resumed.err), "");
    EXPECT_EQ(linesOf(resumed.out, "game"), 6 - ended) << "only the games it lacked";
    const QJsonObject summary = jsonLines(resumed.out).back();
    EXPECT_EQ(summary["games"].toInt(), 6);
    EXPECT_EQ(summary["planned"].toInt(), 6);
    EXPECT_FALSE(summary["interrupted"].toBool());

    // The file now holds the run as one run without a crash plays it.
    const Outcome whole = arena(stallingRun({"--json"}));
    ASSERT_EQ(whole.status, 0) << whole.err;
    EXPECT_EQ(gamesById(readBytes(results)), gamesById(whole.out));
    EXPECT_EQ(linesOf(readBytes(results), "summary"), 1);
    EXPECT_EQ(resultsOf(readBytes(results)).summary, resultsOf(whole.out).summary);

    // Once complete, the same command plays nothing and leaves the file.
    const std::string before = readBytes(results);
    const Outcome again = arena(stallingRun({"--results", results}));
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out.rfind("6 games\n", 0), 0u) << again.out;
    EXPECT_EQ(readBytes(results), before);
}

// A run killed while a game goes on, with --out: its page was kept
// written while no game ended, and the run after it clears what it left
// and plays on.
TEST_F(ResultsFile, AKilledRunsPageAndLeftFilesAreTakenUpByTheNext) {
    const std::string results = dir.path("results.jsonl");
    const std::string site = dir.path("site");
    const std::vector<std::string> options = {"--results", results, "--out", site};
    QProcess killed;
    ASSERT_TRUE(startStuck(killed, options)) << "the program never started";
    // No game ends while the program is stuck; the page is written again
    // all the same, so that its reader can tell a live run from a dead one.
    const auto written = [&] {
        const std::string page = readBytes(site + "/index.html");
        const std::size_t at = page.find("\"written\":\"");
        return at == std::string::npos ? std::string() : page.substr(at, 40);
    };
    const std::string first = written();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    while (written() == first && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_NE(written(), first) << "the page was not written again while no game ended";
    EXPECT_NE(readBytes(site + "/index.html").find("\"rewrite_within_s\":11"), std::string::npos);
    ::kill(static_cast<pid_t>(killed.processId()), SIGKILL);
    ASSERT_TRUE(killed.waitForFinished(10000));
    const auto leftOver = [&] {
        std::vector<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(site))
            if (entry.path().filename().string()[0] == '.')
                names.push_back(entry.path().filename().string());
        return names;
    };
    EXPECT_FALSE(leftOver().empty()) << "a killed run leaves its file of games";

    std::filesystem::remove(dir.path("stuck"));
    const Outcome resumed = arena(stallingRun(options));
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_EQ(leftOver(), std::vector<std::string>());
    std::vector<int> withoutLink;
    EXPECT_EQ(recordProblems(site, 6, &withoutLink), "");
    EXPECT_EQ(withoutLink, std::vector<int>());
    EXPECT_NE(readBytes(site + "/index.html").find("\"state\":\"finished\""), std::string::npos);
}

// A run that plays no game adds nothing: interrupted before its first game
// ended, not even its summary; but a file whose run was killed before its
// summary gets the summary of its plan, which a merge needs.
TEST_F(ResultsFile, ARunThatPlaysNoGameAddsOnlyASummaryTheFileLacks) {
    const Outcome whole = arena(stallingRun({"--json"}));
    ASSERT_EQ(whole.status, 0) << whole.err;
    const std::vector<std::string> games = gameLinesOf(whole.out);
    ASSERT_EQ(games.size(), 6u);
    std::vector<std::string> greedy;
    for (const std::string &line : games)
        if (line.find("stalling") == std::string::npos)
            greedy.push_back(line);
    ASSERT_EQ(greedy.size(), 2u) << "the greedy players' pair";

    const std::string results = dir.path("results.jsonl");
    dir.write("results.jsonl", joined(greedy));
    QProcess interrupted;
    ASSERT_TRUE(startStuck(interrupted, {"--results", results})) << "the program never started";
    ::kill(static_cast<pid_t>(interrupted.processId()), SIGINT);
    ASSERT_TRUE(interrupted.waitForFinished(10000));
    EXPECT_EQ(interrupted.exitCode(), 130);
    EXPECT_EQ(readBytes(results), joined(greedy));

    std::filesystem::remove(dir.path("stuck"));
    dir.write("results.jsonl", joined(games));
    const Outcome summed = arena(stallingRun({"--results", results}));
    ASSERT_EQ(summed.status, 0) << summed.err;
    const std::string now = readBytes(results);
    ASSERT_EQ(now.rfind(joined(games), 0), 0u);
    const std::vector<QJsonObject> added = jsonLines(now.substr(joined(games).size()));
    ASSERT_EQ(added.size(), 1u) << now.substr(joined(games).size());
    EXPECT_EQ(added[0]["type"].toString(), "summary");
    EXPECT_FALSE(added[0]["interrupted"].toBool());
    EXPECT_EQ(added[0]["games"].toInt(), 6);
}

TEST_F(ResultsFile, ACutLastLineIsDroppedWithANoteAndItsGamePlayedAgain) {
    const std::string results = dir.path("results.jsonl");
    const Outcome first = arena({"--results", results, "--games", "6", "stupid", neighbour});
    ASSERT_EQ(first.status, 0) << first.err;
    const std::vector<std::string> lines = gameLinesOf(readBytes(results));
    ASSERT_EQ(lines.size(), 6u);
    dir.write("results.jsonl", joined({lines.begin(), lines.begin() + 3}) + lines[3].substr(0, 50));

    const Outcome resumed =
        arena({"--json", "--results", results, "--games", "6", "stupid", neighbour});
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_EQ(resumed.err, "arena: " + results +
                               ":4: cut short (the run that wrote it did not finish); dropped, "
                               "and its game is played again\n");
    EXPECT_EQ(linesOf(resumed.out, "game"), 3);
    // Every line of the file is whole again.
    EXPECT_EQ(lineCount(readBytes(results)), 7);
    EXPECT_EQ(gamesById(readBytes(results)), gamesById(joined(lines)));
}

// What a run, or the machine, left at the end of the file: a whole game
// that lacks only its line end counts, a cut summary too long to read
// whole is cut off like any cut line, and zero bytes, as a power cut
// leaves them where the machine had not written the file out, however
// many, are cut off with the cut line before them; either way the lines
// appended after it stay whole.
TEST_F(ResultsFile, ALastLineCountsWhenWholeAndIsCutOffWhenNot) {
    const std::string results = dir.path("results.jsonl");
    const std::vector<std::string> run = {"--results", results,  "--games",
                                          "6",         "stupid", neighbour};
    const Outcome first = arena(run);
    ASSERT_EQ(first.status, 0) << first.err;
    const std::vector<std::string> lines = gameLinesOf(readBytes(results));
    ASSERT_EQ(lines.size(), 6u);
    const std::string three = joined({lines.begin(), lines.begin() + 3});
    // The run's summary, made longer than a line that is read whole.
    std::string summary = readBytes(results);
    summary = summary.substr(summary.rfind("{\"type\":\"summary\""));
    summary.insert(summary.rfind('}'), ",\"padding\":\"" + std::string(2 << 20, 'p') + "\"");
    struct Case {
        const char *what;
        std::string text;
        std::string note;
        int played;
    };
    const std::vector<Case> cases = {
        {"a game without its line end", three.substr(0, three.size() - 1), "", 3},
        {"a long summary cut short", three + summary.substr(0, summary.size() - 10),
         "arena: " + results +
             ":4: cut short (the run that wrote it did not finish); dropped, and its game is "
             "played again\n",
         3},
        {"a cut line, then more zeros than the longest line",
         three + lines[3].substr(0, 50) + std::string(2 << 20, '\0'),
         "arena: " + results +
             ":4: cut short and followed by 2097152 zero bytes (the machine stopped before it "
             "wrote the file out: a power cut?); both cut off, and the games they held are "
             "played again\n",
         3},
        {"whole games, then zeros where the summary was", joined(lines) + std::string(4096, '\0'),
         "arena: '" + results +
             "' ends in 4096 zero bytes (the machine stopped before it wrote the file out: a "
             "power cut?); cut off, and any games they held are played again\n",
         0},
    };
    for (const Case &c : cases) {
        dir.write("results.jsonl", c.text);
        std::vector<std::string> again = run;
        again.insert(again.begin(), "--json");
        const Outcome resumed = arena(again);
        ASSERT_EQ(resumed.status, 0) << c.what << ": " << resumed.err;
        EXPECT_EQ(resumed.err, c.note) << c.what;
        EXPECT_EQ(linesOf(resumed.out, "game"), c.played) << c.what;
        const std::string now = readBytes(results);
        EXPECT_EQ(lineCount(now), 7) << c.what << ": six games and a summary, each a line";
        EXPECT_EQ(jsonLines(now).size(), 7u) << c.what;
        EXPECT_EQ(gamesById(now), gamesById(joined(lines))) << c.what;
    }
}

// Two arenas, each on its own: the second, started while the first runs,
// must be refused, whatever lock each takes.
TEST_F(ResultsFile, ASecondArenaOnTheSameFileIsRefused) {
    const std::string results = dir.path("results.jsonl");
    QProcess first;
    ASSERT_TRUE(startStuck(first, {"--results", results})) << "the program never started";
    const std::string before = readBytes(results);
    const Outcome refused = arena({"--results", results, "stupid", "stupid"});
    const std::string after = readBytes(results);
    ::kill(static_cast<pid_t>(first.processId()), SIGINT);
    ASSERT_TRUE(first.waitForFinished(10000));
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "arena: the results file '" + results +
                               "' is in use by another arena; wait for it to end, or give another "
                               "file\n");
    EXPECT_EQ(after, before) << "the second arena wrote nothing";
    EXPECT_EQ(first.exitCode(), 130);
    // The first one's games, and its summary, each a whole line.
    EXPECT_EQ(linesOf(readBytes(results), "summary"), 1);
    EXPECT_EQ(jsonLines(readBytes(results)).size(),
              static_cast<std::size_t>(lineCount(readBytes(results))));
}

// The file's name leads elsewhere once the arena has opened it (here its
// link is pointed at another file by a program during the start before
// the first game): the arena reads, cuts and appends to the file it
// opened, and leaves the other alone.
TEST_F(ResultsFile, ANameLedElsewhereDuringTheRunChangesNothing) {
    const std::string link = dir.path("results.jsonl");
    const std::string other = dir.path("other.jsonl");
    // It turns the link in its trial turn, which it tells by its seat's
    // folder, as only a program without the sandbox may.
    const std::string turning =
        dir.script("turning", "case $PWD in */preflight-*) ln -sfn '" + other + "' '" + link +
                                  "';; esac\n" + neighbourScript());
    const std::vector<std::string> run = {"--json",    "--no-sandbox", "--games", "4",
                                          "--results", link,           "stupid",  turning};
    const Outcome whole = arena({"--json", "--no-sandbox", "--games", "4", "stupid", turning});
    ASSERT_EQ(whole.status, 0) << whole.err;
    const std::vector<std::string> lines = gameLinesOf(whole.out);
    ASSERT_EQ(lines.size(), 4u);
    // The first file holds half the games and a cut line; the other, lines
    // of its own that a cut at the first one's length would break.
    dir.write("first.jsonl", joined({lines[0], lines[1]}) + lines[2].substr(0, 40));
    dir.write("other.jsonl", joined({lines[3], lines[3], lines[3]}));
    std::filesystem::remove(link);  // the run above turned it already
    std::filesystem::create_symlink(dir.path("first.jsonl"), link);

    const Outcome resumed = arena(run);
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_EQ(std::filesystem::read_symlink(link), other) << "the link was not turned";
    EXPECT_EQ(linesOf(resumed.out, "game"), 2);
    EXPECT_EQ(gamesById(readBytes(dir.path("first.jsonl"))), gamesById(whole.out));
    EXPECT_EQ(linesOf(readBytes(dir.path("first.jsonl")), "summary"), 1);
    EXPECT_EQ(readBytes(other), joined({lines[3], lines[3], lines[3]}));
}

// Fails the Nth write to the results file, for every N of a run, as a disk
// that fills (half a line written, then no more), one remounted read-only
// and a failing one do, and a failing durable point: the file stays whole,
// the table, the summary and the page count what it holds and no more, the
// run says why it stopped, and the same command then completes the file.
TEST_F(ResultsFile, AFailedWriteCountsOnlyWhatTheFileHoldsAndARerunCompletesIt) {
    const std::string results = dir.path("results.jsonl");
    const std::string site = dir.path("site");
    // Six games, two at a time, so that a game is being played when a
    // write fails: seven writes, the summary's the last.
    const std::vector<std::string> plan = {"--jobs", "2",     "--games", "6",      "--results",
                                           results,  "--out", site,      "stupid", "stupid"};
    const Outcome clean = arena({"--json", "--games", "6", "stupid", "stupid"});
    ASSERT_EQ(clean.status, 0) << clean.err;

    struct Fault {
        const char *call;
        const char *error;
        const char *words;
        bool partly;
    };
    const std::vector<Fault> faults = {{"write", "ENOSPC", "No space left on device", true},
                                       {"write", "EROFS", "Read-only file system", false},
                                       {"write", "EIO", "Input/output error", false}};
    struct Case {
        Fault fault;
        int after;  // the writes that succeed; -1: not known beforehand
        bool json;
    };
    std::vector<Case> cases;
    for (const Fault &fault : faults)
        for (int after = 0; after <= 6; ++after)
            cases.push_back({fault, after, after % 2 == 0});
    // A durable point that fails: whenever it comes, nothing after it counts.
    cases.push_back({{"fdatasync", "EIO", "Input/output error", false}, -1, true});
    cases.push_back({{"fdatasync", "EIO", "Input/output error", false}, -1, false});

    for (const Case &c : cases) {
        const std::string what = std::string(c.fault.call) + " " + c.fault.error + " after " +
                                 std::to_string(c.after) + (c.json ? " --json" : "");
        std::filesystem::remove(results);
        std::filesystem::remove_all(site);
        std::vector<std::string> args = plan;
        if (c.json)
            args.insert(args.begin(), "--json");
        const Outcome failed = arena(args, "", [&](QProcess &process) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert("LD_PRELOAD", WRITE_FAULTS);
            environment.insert("ASAN_OPTIONS",
                               environment.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
            environment.insert("ARENA_FAULT_FILE", QString::fromStdString(results));
            environment.insert("ARENA_FAULT_CALL", c.fault.call);
            environment.insert("ARENA_FAULT_ERRNO", c.fault.error);
            environment.insert("ARENA_FAULT_AFTER", QString::number(std::max(c.after, 0)));
            environment.insert("ARENA_FAULT_SHORT", c.fault.partly ? "1" : "0");
            process.setProcessEnvironment(environment);
        });
        EXPECT_EQ(failed.status, 1) << what << ": " << failed.err;
        const std::string cause = std::string(c.fault.call) == "write"
                                      ? "cannot write to the results file '" + results + "': "
                                      : "cannot make the results file '" + results + "' durable: ";
        // One line of the failure, and one of where the page is (first
        // when the summary's write failed, which comes after the page's).
        const std::string pageLine = "arena: the run's page is '" + site + "/index.html'\n";
        std::string failure = failed.err;
        const std::size_t page = failure.find(pageLine);
        EXPECT_NE(page, std::string::npos) << what << ": " << failed.err;
        if (page != std::string::npos)
            failure.erase(page, pageLine.size());
        EXPECT_EQ(lineCount(failure), 1) << what << ": " << failed.err;
        EXPECT_EQ(failure.rfind("arena: " + cause + c.fault.words, 0), 0u)
            << what << ": " << failed.err;

        // Whole lines, and as many games as the writes that succeeded.
        const std::string file = readBytes(results);
        EXPECT_EQ(jsonLines(file).size(), static_cast<std::size_t>(lineCount(file))) << what;
        EXPECT_TRUE(file.empty() || file.back() == '\n') << what;
        const int stored = linesOf(file, "game");
        if (c.after >= 0) {
            EXPECT_EQ(stored, std::min(c.after, 6)) << what;
        }
        EXPECT_EQ(linesOf(file, "summary"), 0) << what << ": no summary could be written";
        // Counted: what the file holds, no more.
        EXPECT_EQ(occurrences(readBytes(site + "/index.html"), "\"id\":\""),
                  static_cast<std::size_t>(stored))
            << what;
        if (c.json) {
            EXPECT_EQ(linesOf(failed.out, "game"), stored) << what;
            const QJsonObject summary = jsonLines(failed.out).back();
            EXPECT_EQ(summary["games"].toInt(), stored) << what;
            // The last write was the summary's: the run had played its plan.
            const bool stopped = c.after != 6;
            EXPECT_EQ(summary["interrupted"].toBool(), stopped) << what;
            if (stopped) {
                EXPECT_EQ(summary["stopped"].toString().toStdString().rfind(cause, 0), 0u)
                    << what << ": " << failed.out;
            }
        } else {
            EXPECT_EQ(failed.out.rfind(std::to_string(stored) + " game", 0), 0u)
                << what << ": " << failed.out;
            if (c.after != 6) {
                EXPECT_NE(failed.out.find("\nthe run stopped after " + std::to_string(stored) +
                                          " of 6 games: " + cause + c.fault.words + "\n"),
                          std::string::npos)
                    << what << ": " << failed.out;
            }
        }

        // The same command, with the disk mended, plays what the file lacks.
        const Outcome rerun = arena(args);
        ASSERT_EQ(rerun.status, 0) << what << ": " << rerun.err;
        EXPECT_EQ(rerun.err, pageLine) << what;
        EXPECT_EQ(gamesById(readBytes(results)), gamesById(clean.out)) << what;
        EXPECT_EQ(linesOf(readBytes(results), "summary"), 1) << what;
        EXPECT_EQ(occurrences(readBytes(site + "/index.html"), "\"id\":\""), 6u) << what;
    }
}

// A merge leaves zero bytes at a file's end out only when told to, as it
// does a cut line.
TEST_F(ResultsFile, AMergeLeavesZerosAtTheEndOutOnlyWithSkipCut) {
    const std::string results = dir.path("results.jsonl");
    ASSERT_EQ(arena({"--games", "4", "--results", results, "stupid", "stupid"}).status, 0);
    dir.write("results.jsonl", readBytes(results) + std::string(4096, '\0'));
    const Outcome refused = arena({"--merge", results});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, "arena: '" + results +
                               "' ends in 4096 zero bytes (a power cut?); give --skip-cut to "
                               "leave such bytes out\n");
    const Outcome merged = arena({"--skip-cut", "--merge", results});
    EXPECT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(merged.err,
              "arena: '" + results + "' ends in 4096 zero bytes (a power cut?); left out\n");
    EXPECT_EQ(merged.out.rfind("4 games\n", 0), 0u) << merged.out;
}

// A resume reads its file as strictly as a merge reads it: both refuse the
// same line, by its number, with status 2, and the file stays as it was.
TEST_F(ResultsFile, AResumeRefusesTheLinesThatAMergeRefuses) {
    const std::string results = dir.path("results.jsonl");
    // One game at a time, so that the lines come in the schedule's order.
    const std::vector<std::string> run = {"--jobs",    "1",     "--games",  "4",
                                          "--results", results, "a=stupid", "b=stupid"};
    ASSERT_EQ(arena(run).status, 0);
    const std::string whole = readBytes(results);
    const std::vector<std::string> lines = gameLinesOf(whole);
    ASSERT_EQ(lines.size(), 4u);
    const std::string summary = whole.substr(joined(lines).size());
    // Line `index` (from 0) with `from` replaced by `to`.
    const auto edited = [&](std::size_t index, const std::string &from, const std::string &to) {
        std::vector<std::string> changed = lines;
        const std::size_t at = changed[index].find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            changed[index].replace(at, from.size(), to);
        return changed;
    };
    std::vector<std::string> again = lines;
    again.push_back(edited(0, "\"out_turn\":", "\"out_turn\":1")[0]);
    struct Case {
        const char *what;
        std::string text;
        std::string
            resumed;  // why the resume refuses it, after "arena: FILE:N: "; empty: it does not
        std::string merged;  // ... and the merge
        int line;
    };
    const std::string place = results + ":";
    const std::vector<Case> cases = {
        {"a copy of a line", joined(lines) + lines[1] + "\n" + summary, "", "", 0},
        {"a second line of a game with another outcome", joined(again) + summary,
         "game 0 was played differently at " + place + "1",
         "game 0 was played differently at " + place + "1", 5},
        {"another player in a seat",
         joined(edited(1, "\"player\":\"a\"", "\"player\":\"mallory\"")) + summary,
         "the game line holds the players 'b' and 'mallory' where its id has 'b' and 'a'",
         "the game line's map or players are not those of its id", 2},
        {"another seed", joined(edited(2, "\"seed\":2", "\"seed\":7")) + summary,
         "the game line holds the seed 7 where its id has the seed 2",
         "the game line's map or players are not those of its id", 3},
        {"a score beyond 32 bits",
         joined(edited(3, "\"score\":", "\"score\":3000000000,\"x\":")) + summary,
         "the score of team 0 of the game line is not a whole number from 0 to 1845",
         "the score of team 0 of the game line is not a whole number from 0 to 1845", 4},
        {"negative turns", joined(edited(0, "\"turns\":", "\"turns\":-")) + summary,
         "the number of turns of the game line is not a whole number from 0 to 2147483647",
         "the number of turns of the game line is not a whole number from 0 to 2147483647", 1},
    };
    for (const Case &c : cases) {
        dir.write("results.jsonl", c.text);
        const Outcome resumed = arena(run);
        const Outcome merged = arena({"--merge", results});
        EXPECT_EQ(readBytes(results), c.text) << c.what;
        if (c.resumed.empty()) {
            EXPECT_EQ(resumed.status, 0) << c.what << ": " << resumed.err;
            EXPECT_EQ(resumed.out.rfind("4 games\n", 0), 0u) << c.what << ": " << resumed.out;
            EXPECT_EQ(merged.status, 0) << c.what << ": " << merged.err;
            continue;
        }
        const std::string start = "arena: " + place + std::to_string(c.line) + ": ";
        EXPECT_EQ(resumed.status, 2) << c.what;
        EXPECT_EQ(resumed.err.rfind(start + c.resumed, 0), 0u) << c.what << ": " << resumed.err;
        EXPECT_EQ(lineCount(resumed.err), 1) << c.what << ": " << resumed.err;
        EXPECT_EQ(merged.status, 2) << c.what;
        EXPECT_EQ(merged.err.rfind(start + c.merged, 0), 0u) << c.what << ": " << merged.err;
    }
}

TEST_F(ResultsFile, AFileThatIsNotTheArenasIsRefused) {
    dir.write("notes.txt", "a line of my own\n");
    const std::string results = dir.path("results.jsonl");
    const std::vector<std::pair<std::string, Outcome>> cases = {
        {"notes", arena({"--results", dir.path("notes.txt"), "stupid", "stupid"})},
        {"a directory", arena({"--results", dir.root(), "stupid", "stupid"})},
        {"standard output", run(QStringLiteral("/bin/sh"),
                                {"-c", std::string("'") + ARENA_PROGRAM + "' --results '" +
                                           results + "' stupid stupid > '" + results + "'"})},
    };
    for (const auto &[what, outcome] : cases) {
        EXPECT_EQ(outcome.status, 2) << what;
        EXPECT_EQ(outcome.err.rfind("arena: ", 0), 0u) << what << ": " << outcome.err;
        EXPECT_EQ(lineCount(outcome.err), 1) << what << ": " << outcome.err;
    }
    EXPECT_NE(cases[0].second.err.find("notes.txt:1:"), std::string::npos) << cases[0].second.err;
    EXPECT_EQ(readBytes(dir.path("notes.txt")), "a line of my own\n");
}

// The organiser's week: one results file, one more entrant each time.
TEST_F(ResultsFile, ANewEntrantPlaysOnlyItsOwnPairsAndTheTableCoversAll) {
    const std::string results = dir.path("season.jsonl");
    const std::string site = dir.path("site");
    const std::vector<std::string> week1 = {
        "--json", "--results", results,          "--out",
        site,     "a=stupid",  "b=" + neighbour, "c=sh " + neighbour};
    std::vector<std::string> week2 = week1;
    week2.push_back("d=" + neighbour + " extra");

    const Outcome first = arena(week1);
    ASSERT_EQ(first.status, 0) << first.err;
    const Outcome second = arena(week2);
    ASSERT_EQ(second.status, 0) << second.err;
    const std::vector<QJsonObject> played = jsonLines(second.out);
    ASSERT_EQ(played.size(), 7u) << "d's six games, then the summary";
    for (std::size_t i = 0; i + 1 < played.size(); ++i) {
        const QJsonArray teams = played[i]["teams"].toArray();
        EXPECT_TRUE(teams[0]["player"] == "d" || teams[1]["player"] == "d");
    }
    const QJsonObject summary = played.back();
    EXPECT_EQ(summary["games"].toInt(), 12);
    EXPECT_EQ(summary["planned"].toInt(), 12);
    // The earlier pairs as they were.
    const auto meeting = [](const QJsonObject &of, const char *player, const char *opponent) {
        for (const QJsonValue &m : of["head_to_head"].toArray())
            if (m["player"] == player && m["opponent"] == opponent)
                return m.toObject();
        return QJsonObject();
    };
    const QJsonObject before = jsonLines(first.out).back();
    EXPECT_EQ(meeting(summary, "b", "c"), meeting(before, "b", "c"));
    EXPECT_EQ(meeting(summary, "b", "c")["games"].toInt(), 2);
    // The run's page lists every game, the earlier ones too.
    const std::string page = readBytes(site + "/index.html");
    EXPECT_EQ(occurrences(page, "\"id\":\""), 12u);
    // b and c's games now have numbers 6 and 7, where their records went:
    // each of the twelve folders holds a game of its own.
    std::vector<int> withoutLink;
    EXPECT_EQ(recordProblems(site, 12, &withoutLink), "");
    EXPECT_EQ(withoutLink, std::vector<int>());

    // Week 1's command counts its own games and leaves d's in the file, and
    // d's records that lay where b and c's go are kept aside.
    const Outcome back = arena(week1);
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(jsonLines(back.out).back()["games"].toInt(), 6);
    EXPECT_EQ(back.err, "arena: 2 records of games that this run does not play are kept in '" +
                            site +
                            "/.kept-*', where a run that plays them finds them\n"
                            "arena: '" +
                            results +
                            "' holds 6 games of other plans (other players, maps or limits); "
                            "they stay in the file and are not counted here\n"
                            "arena: the run's page is '" +
                            site + "/index.html'\n");
    EXPECT_EQ(linesOf(readBytes(results), "game"), 12);
    EXPECT_EQ(recordProblems(site, 6, &withoutLink), "");

    // Week 2's again finds every record where that week numbers it, d's too.
    const Outcome week2Again = arena(week2);
    ASSERT_EQ(week2Again.status, 0) << week2Again.err;
    EXPECT_EQ(jsonLines(week2Again.out).size(), 1u) << "no game played again";
    EXPECT_EQ(recordProblems(site, 12, &withoutLink), "");
    EXPECT_EQ(withoutLink, std::vector<int>());
}

// Three weeks of a season, each with new entrants that number the earlier
// games anew twice over: every game on the page has its record, under
// its number, renumbered and linked as that week numbers it.
TEST_F(ResultsFile, ASeasonOfThreeWeeksKeepsEveryRecordUnderItsGamesNumber) {
    const std::string results = dir.path("season.jsonl");
    const std::string site = dir.path("site");
    std::vector<std::string> players = {"a=stupid", "b=stupid", "c=" + neighbour, "d=stupid"};
    const std::vector<std::vector<std::string>> arrivals = {
        {}, {"e=stupid", "f=stupid"}, {"g=" + neighbour, "h=stupid"}};
    for (const std::vector<std::string> &arriving : arrivals) {
        players.insert(players.end(), arriving.begin(), arriving.end());
        SCOPED_TRACE(std::to_string(players.size()) + " players");
        std::vector<std::string> week = {"--results", results, "--out", site, "--games", "4"};
        week.insert(week.end(), players.begin(), players.end());
        const Outcome outcome = arena(week);
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        const int games = static_cast<int>(players.size() * (players.size() - 1) / 2 * 4);
        std::vector<int> withoutLink;
        EXPECT_EQ(recordProblems(site, games, &withoutLink), "");
        EXPECT_EQ(withoutLink, std::vector<int>());
        EXPECT_EQ(occurrences(readBytes(site + "/index.html"), "\"id\":\""),
                  static_cast<std::size_t>(games));
        EXPECT_EQ(outcome.err, "arena: the run's page is '" + site + "/index.html'\n");
    }
}

// A season begun before the sandbox was the default holds the games of
// --no-sandbox. A run with the default neither plays them all again
// unasked nor mixes them with its own; either choice, given, goes on.
TEST_F(ResultsFile, GamesPlayedWithoutTheSandboxAreNotPlayedAgainUnasked) {
    const std::string results = dir.path("season.jsonl");
    const auto season = [&](const std::vector<std::string> &options) {
        std::vector<std::string> args = {"--json", "--results", results};
        args.insert(args.end(), options.begin(), options.end());
        args.insert(args.end(), {"stupid", neighbour});
        return arena(args);
    };
    const Outcome before = season({"--no-sandbox"});
    ASSERT_EQ(before.status, 0) << before.err;
    const std::string held = readBytes(results);

    const Outcome unasked = season({});
    EXPECT_EQ(unasked.status, 2);
    EXPECT_EQ(unasked.out, "");
    EXPECT_EQ(unasked.err, "arena: '" + results +
                               "' holds 2 games of this plan played without the sandbox, as runs "
                               "before it was the default played them; give --no-sandbox to go "
                               "on with them, or --sandbox to play them again in the sandbox\n");
    EXPECT_EQ(readBytes(results), held);

    const Outcome unsandboxed = season({"--no-sandbox"});
    ASSERT_EQ(unsandboxed.status, 0) << unsandboxed.err;
    EXPECT_EQ(linesOf(unsandboxed.out, "game"), 0);
    // Asked for, the sandbox plays them again: games of their own.
    const Outcome sandboxed = season({"--sandbox"});
    ASSERT_EQ(sandboxed.status, 0) << sandboxed.err;
    EXPECT_EQ(linesOf(sandboxed.out, "game"), 2);
    // The default's games are those of --sandbox: it goes on with them.
    const Outcome later = season({});
    ASSERT_EQ(later.status, 0) << later.err;
    EXPECT_EQ(linesOf(later.out, "game"), 0);
    const Outcome fresh = arena({"--json", "stupid", neighbour});
    ASSERT_EQ(fresh.status, 0) << fresh.err;
    const auto ids = [](const Outcome &run) {
        std::set<std::string> found;
        for (const auto &[id, game] : gamesById(run.out))
            found.insert(id);
        return found;
    };
    EXPECT_EQ(ids(fresh), ids(sandboxed));
    EXPECT_NE(ids(fresh), ids(before));
}

}  // namespace
