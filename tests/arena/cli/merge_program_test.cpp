// --merge through the arena program: files that do not complete their
// plans, files of different plans, reruns, and lines no run writes.
#include "tests/arena/support/arena_run.h"
#include "tests/arena/support/program_dir.h"

#include <QJsonArray>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <thread>

namespace {

using namespace arena_test;

// Counts newline characters, so a last line without one is not counted. The tests expect 1 to pin
// an error stream to a single message.
int lineCount(const std::string &text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// The suite plays one tournament before its first test and keeps it as eight shard files, which
// the tests merge in different selections but never change. What a test alters or plays again goes
// into its own dir.
class Merge : public ::testing::Test {
protected:
    // The tournament's programs name a bad colour at once, which keeps its
    // games short; the stalling one hangs while the file "stuck" exists,
    // in a game, which it tells by its seat's folder: the tournament is
    // played without the sandbox, which would hide the folder and keep it
    // from telling.
    static void SetUpTestSuite() {
        // Shared by the whole suite, and so a pointer made here and deleted in TearDownTestSuite:
        // the scripts and shard files in this folder must outlive the single tests.
        programs = new ProgramDir;
        neighbour = programs->script("neighbour", neighbourScript());
        nine = programs->script("nine", "echo 9 > tincta.out");
        // Writing the process id to stuck.pids tells a waiting test that a game has reached the
        // hang. The exec keeps that id for the sleep. Without the file "stuck" the script answers
        // 9 just as the one above does.
        stalling = programs->script(
            "stalling",
            "if [ -e " + programs->path("stuck") + " ]; then case $PWD in */game-*) echo $$ >> " +
                programs->path("stuck.pids") + "; exec sleep 60;; esac; fi\necho 9 > tincta.out");
        // No "stuck" file exists yet, so the stalling program answers at once here and every shard
        // is played to its end.
        for (int shard = 1; shard <= 8; ++shard) {
            const Outcome part =
                arena(tournament({"--json", "--shard", std::to_string(shard) + "/8"}));
            ASSERT_EQ(part.status, 0) << part.err;
            programs->write("shard-" + std::to_string(shard) + ".jsonl", part.out);
        }
    }
    static void TearDownTestSuite() { delete programs; }

    // Three players, 8 games a pair: 24 games, 3 in each of 8 shards.
    static std::vector<std::string> tournament(std::vector<std::string> options,
                                               const std::string &games = "8") {
        // The settings and players are the same for every call, so shards played with equal games
        // belong to one plan. Passing another number of games is how a test gets a second plan of
        // the same players.
        for (const std::string &word :
             {std::string("--no-sandbox"), std::string("--games"), games, std::string("--jobs"),
              std::string("1"), std::string("--move-limit"), std::string("60000"),
              std::string("stupid"), nine, stalling})
            options.push_back(word);
        return options;
    }

    static std::string shard(int index) {
        return programs->path("shard-" + std::to_string(index) + ".jsonl");
    }
    static std::vector<std::string> merging(std::vector<std::string> options,
                                            const std::vector<std::string> &files) {
        // The files go last, after --merge, so any further option has to come in through the
        // options argument.
        options.push_back("--merge");
        options.insert(options.end(), files.begin(), files.end());
        return options;
    }
    static std::vector<std::string> shards(std::initializer_list<int> indices) {
        std::vector<std::string> files;
        for (int index : indices)
            files.push_back(shard(index));
        return files;
    }

    // GoogleTest builds a new fixture for each test, so files of the same name in two tests do not
    // meet here, unlike those written to programs.
    ProgramDir dir;
    static ProgramDir *programs;
    static std::string neighbour;
    static std::string nine;
    static std::string stalling;
};

ProgramDir *Merge::programs = nullptr;
std::string Merge::neighbour;
std::string Merge::nine;
std::string Merge::stalling;

TEST_F(Merge, AllShardsMakeTheWholePlan) {
    // Eight shards of 3 games make the 24 planned, so there is nothing to warn of and the error
    // stream stays empty. The single entry in plans shows that the files were taken as parts of
    // one tournament.
    const Outcome merged = arena(merging({"--json"}, shards({1, 2, 3, 4, 5, 6, 7, 8})));
    ASSERT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(merged.err, "");
    const QJsonObject summary = jsonLines(merged.out).back();
    EXPECT_EQ(summary["games"].toInt(), 24);
    EXPECT_EQ(summary["planned"].toInt(), 24);
    EXPECT_FALSE(summary["interrupted"].toBool());
    EXPECT_EQ(summary["settings"]["plans"].toArray().size(), 1);
}

TEST_F(Merge, MissingShardsAreNamedAndTheMergeStopsUnlessAllowed) {
    // Seven shards hold 21 games. The exit status 3 stands for an incomplete plan, where files
    // that do not fit together give 2, and nothing is printed on the output that could pass for a
    // result.
    const Outcome seven = arena(merging({"--json"}, shards({1, 2, 3, 4, 5, 6, 7})));
    EXPECT_EQ(seven.status, 3);
    EXPECT_EQ(seven.out, "");
    EXPECT_EQ(seven.err,
              "arena: incomplete: 3 of 24 planned games are missing: shard 8/8 (3 of 3, "
              "no summary read); give --allow-incomplete to merge the games there are\n");

    // A shard killed by SIGKILL leaves whole game lines and no summary.
    const std::vector<std::string> lines = gameLinesOf(readBytes(shard(8)));
    // The next line takes the first two of these lines, so there must be enough of them. With the
    // 21 games of the other shards that makes 23, which leaves 1 of 24 missing.
    ASSERT_EQ(lines.size(), 3u);
    dir.write("killed.jsonl", joined({lines.begin(), lines.begin() + 2}));
    std::vector<std::string> files = shards({1, 2, 3, 4, 5, 6, 7});
    files.push_back(dir.path("killed.jsonl"));
    const Outcome killed = arena(merging({"--json"}, files));
    EXPECT_EQ(killed.status, 3);
    EXPECT_NE(killed.err.find("1 of 24 planned games are missing: shard 8/8 (1 of 3, no summary "
                              "read)"),
              std::string::npos)
        << killed.err;

    // The option turns the refusal into a one-line notice. The summary still says 24 planned
    // beside 23 played, so a reader of the JSON can tell that a game is lacking.
    const Outcome allowed = arena(merging({"--json", "--allow-incomplete"}, files));
    ASSERT_EQ(allowed.status, 0) << allowed.err;
    EXPECT_EQ(lineCount(allowed.err), 1);
    EXPECT_NE(allowed.err.find("; merged as they are\n"), std::string::npos) << allowed.err;
    const QJsonObject summary = jsonLines(allowed.out).back();
    EXPECT_EQ(summary["games"].toInt(), 23);
    EXPECT_EQ(summary["planned"].toInt(), 24);
}

TEST_F(Merge, AnInterruptedShardStaysInterrupted) {
    // Shard 3/8 holds games 2, 10 and 18: game 10 is the greedy player's
    // against the stalling program, which waits until SIGTERM comes.
    programs->write("stuck", "");
    QProcess stopped;
    // The output goes straight to a file, which later serves as this shard's input to the merge.
    stopped.setStandardOutputFile(QString::fromStdString(dir.path("stopped.jsonl")));
    QStringList args;
    for (const std::string &arg : tournament({"--json", "--shard", "3/8"}))
        args << QString::fromStdString(arg);
    stopped.start(QStringLiteral(ARENA_PROGRAM), args);
    // The process id is 0 until the process runs, and a kill of 0 would signal the test's own
    // process group, so the start is confirmed before the id is used.
    ASSERT_TRUE(stopped.waitForStarted());
    // SIGTERM must come while game 10 hangs, which the first id in stuck.pids shows; sent earlier,
    // it could stop the run before game 2 is over. The deadline keeps the test from waiting
    // forever if no id appears.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (readBytes(programs->path("stuck.pids")).empty() &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ::kill(static_cast<pid_t>(stopped.processId()), SIGTERM);
    ASSERT_TRUE(stopped.waitForFinished(20000));
    // Both files lie in the folder shared by the suite. A "stuck" left behind would hang the games
    // that later tests play, and old ids would end a later wait at once.
    std::filesystem::remove(programs->path("stuck"));
    std::filesystem::remove(programs->path("stuck.pids"));
    // 128 + 15 is 143, the shell's convention for a death by SIGTERM, but here as an ordinary exit
    // code: the arena still gets to write its summary, which the next line reads.
    EXPECT_EQ(stopped.exitCode(), 128 + SIGTERM);
    ASSERT_TRUE(jsonLines(readBytes(dir.path("stopped.jsonl"))).back()["interrupted"].toBool());

    std::vector<std::string> files = shards({1, 2, 4, 5, 6, 7, 8});
    files.push_back(dir.path("stopped.jsonl"));
    const Outcome merged = arena(merging({"--json"}, files));
    EXPECT_EQ(merged.status, 3);
    // The count in brackets is of missing games. With one job game 2 is finished before game 10
    // starts, so games 10 and 18 are the 2 of 3.
    EXPECT_NE(merged.err.find("shard 3/8 (2 of 3, interrupted)"), std::string::npos) << merged.err;
    const Outcome allowed = arena(merging({"--json", "--allow-incomplete"}, files));
    ASSERT_EQ(allowed.status, 0) << allowed.err;
    // Allowing the gap does not hide its cause: one interrupted file marks the whole merge as
    // interrupted.
    EXPECT_TRUE(jsonLines(allowed.out).back()["interrupted"].toBool());
}

TEST_F(Merge, ARerunShardMergesWithItsPartialFile) {
    // The same games played again differ in their move times only.
    const Outcome rerun = arena(tournament({"--json", "--shard", "5/8"}));
    ASSERT_EQ(rerun.status, 0) << rerun.err;
    // If the two runs were equal byte for byte, the merge below would not show that a game is
    // recognised despite other move times.
    ASSERT_NE(gameLinesOf(rerun.out), gameLinesOf(readBytes(shard(5))));
    dir.write("rerun.jsonl", rerun.out);
    // One game of the first run beside all three of the rerun: the files hold 21 + 1 + 3 = 25 game
    // lines for 24 different games, and the merge must count 24.
    dir.write("partial.jsonl", gameLinesOf(readBytes(shard(5)))[0] + "\n");
    std::vector<std::string> files = shards({1, 2, 3, 4, 6, 7, 8});
    files.push_back(dir.path("partial.jsonl"));
    files.push_back(dir.path("rerun.jsonl"));
    const Outcome merged = arena(merging({"--json"}, files));
    ASSERT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(jsonLines(merged.out).back()["games"].toInt(), 24);
}

TEST_F(Merge, FilesOfDifferentPlansAreRefusedUnlessCombined) {
    // Shards 5 to 8 of the same players with 4 games a pair.
    std::vector<std::string> files = shards({1, 2, 3, 4});
    // With 4 games a pair the plan has 12 games, so its shards 5 to 8 hold one each, games 4 to 7.
    for (int index = 5; index <= 8; ++index) {
        const Outcome part =
            arena(tournament({"--json", "--shard", std::to_string(index) + "/8"}, "4"));
        ASSERT_EQ(part.status, 0) << part.err;
        dir.write("four-" + std::to_string(index) + ".jsonl", part.out);
        files.push_back(dir.path("four-" + std::to_string(index) + ".jsonl"));
    }
    const Outcome refused = arena(merging({"--json"}, files));
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "arena: the files hold games of 2 different plans, which differ in "
                           "games per pair (8 and 4); give --combine to count the distinct games "
                           "of all of them once\n");
    // Combined, the games of 4 a pair are all there (maps 0 and 1 of every
    // pair), and those of 8 a pair lack the shards played with 4.
    const Outcome combined = arena(merging({"--json", "--combine"}, files));
    // Shards 1 to 4 of the larger plan hold the first four games of every pair, which are the
    // whole smaller plan. The larger one lacks its shards 5 to 8, 4 times 3 games, hence 12 of 24.
    // A single error line means that only this plan is reported.
    EXPECT_EQ(combined.status, 3);
    EXPECT_EQ(lineCount(combined.err), 1) << combined.err;
    EXPECT_NE(combined.err.find("12 of 24 planned games are missing: shard 5/8 (3 of 3, no "
                                "summary read), shard 6/8"),
              std::string::npos)
        << combined.err;
}

TEST_F(Merge, ARoundRobinAndAMatchCombinedCountTheirSharedGamesOnce) {
    // Players b and c run the same script through different commands, so they play alike yet count
    // as two programs. The match below repeats exactly one pairing of this round robin.
    const std::vector<std::string> robin = {"--json", "a=stupid", "b=" + neighbour,
                                            "c=sh " + neighbour};
    const std::vector<std::string> match = {"--json", "b=" + neighbour, "c=sh " + neighbour};
    const Outcome all = arena(robin);
    const Outcome pair = arena(match);
    ASSERT_EQ(all.status, 0) << all.err;
    ASSERT_EQ(pair.status, 0) << pair.err;
    dir.write("robin.jsonl", all.out);
    dir.write("match.jsonl", pair.out);
    const std::vector<std::string> files = {dir.path("robin.jsonl"), dir.path("match.jsonl")};

    const Outcome refused = arena(merging({"--json"}, files));
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("differ in players (a, b, c; b, c)"), std::string::npos)
        << refused.err;

    const Outcome combined = arena(merging({"--json", "--combine"}, files));
    ASSERT_EQ(combined.status, 0) << combined.err;
    const QJsonObject summary = jsonLines(combined.out).back();
    // Three pairs at 2 games each make 6. The match adds 2 lines of games already in the round
    // robin, so 8 would mean that they were counted twice.
    EXPECT_EQ(summary["games"].toInt(), 6);
    EXPECT_EQ(summary["planned"].toInt(), 6);
    for (const QJsonValue &meeting : summary["head_to_head"].toArray()) {
        if (meeting["player"] == "b" && meeting["opponent"] == "c") {
            EXPECT_EQ(meeting["games"].toInt(), 2);
        }
    }

    // One name for two programs would mix them in one row.
    dir.write("other.jsonl", arena({"--json", "b=stupid", "c=sh " + neighbour}).out);
    // Here b is another program than in the round robin, and --combine does not lift this refusal.
    const Outcome clash =
        arena(merging({"--json", "--combine"}, {dir.path("robin.jsonl"), dir.path("other.jsonl")}));
    EXPECT_EQ(clash.status, 2);
    EXPECT_NE(clash.err.find("player 'b' has two commands"), std::string::npos) << clash.err;
}

// The same games played twice, their move times differing: the page lists
// each once, as the merge counts it, and finds when the runs started in a
// summary too long to be read whole.
TEST_F(Merge, TheMergedPageListsEachGameOnceAsTheMergeCountsIt) {
    const Outcome again = arena(tournament({"--json", "--shard", "1/8"}));
    ASSERT_EQ(again.status, 0) << again.err;
    ASSERT_NE(gameLinesOf(again.out), gameLinesOf(readBytes(shard(1)))) << "times that differ";
    // The earlier of the two runs, by its summary.
    std::string first = readBytes(shard(1));
    const std::string own = jsonLines(first).back()["started"].toString().toStdString();
    const std::string started = "2000-01-01T00:00:00+00:00";
    // A start in 2000 lies before that of the second run, so the page can show it only if the
    // merge took it from this file's summary.
    first.replace(first.find(own), own.size(), started);
    // The last closing brace of the file ends the summary, its last line, so the extra member
    // stays inside that object. 2 << 20 is 2 MiB, twice the limit for other lines.
    first.insert(first.rfind('}'), ",\"padding\":\"" + std::string(2 << 20, 'p') + "\"");
    dir.write("first.jsonl", first);
    dir.write("again.jsonl", again.out);

    const std::string site = dir.path("site");
    // Both files are runs of shard 1/8, so 21 of the 24 games are missing and the merge needs
    // --allow-incomplete.
    const Outcome merged = arena({"--json", "--allow-incomplete", "--out", site, "--merge",
                                  dir.path("first.jsonl"), dir.path("again.jsonl")});
    ASSERT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(jsonLines(merged.out).back()["games"].toInt(), 3);
    const std::string page = readBytes(site + "/index.html");
    // Two files of 3 games each would give 6 entries if the page did not drop the repeated ones.
    EXPECT_EQ(occurrences(page, "\"id\":\""), 3u);
    EXPECT_NE(page.find("\"started\":\"" + started + "\""), std::string::npos) << started;
}

TEST_F(Merge, LongLinesAreRefusedInBoundedMemory) {
    const std::string game = gameLinesOf(readBytes(shard(1)))[0];
    dir.write("long.jsonl", game + "\n" + std::string(2 << 20, 'x') + "\n");
    const Outcome refused = arena({"--merge", dir.path("long.jsonl")});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, "arena: " + dir.path("long.jsonl") +
                               ":2: a line longer than 1 MiB, which the arena never writes; is "
                               "this a file of its JSON lines?\n");

    // This device gives zero bytes without a newline or an end, so the merge can only finish by
    // giving up within the first line.
    const Outcome zeros = arena({"--merge", "/dev/zero"});
    EXPECT_EQ(zeros.status, 2);
    EXPECT_EQ(zeros.err.rfind("arena: /dev/zero:1: a line longer than 1 MiB", 0), 0u) << zeros.err;
#ifndef __SANITIZE_ADDRESS__
    // AddressSanitizer needs much memory of its own, which would blur the comparison, so such
    // builds leave it out. The merge of one small shard gives the baseline.
    const Peak small = peakOf({"--merge", shard(1)});
    const Peak endless = peakOf({"--merge", "/dev/zero"});
    EXPECT_EQ(endless.status, 2);
    // The margin is 8 MiB, since the peaks are in KiB: room for a buffer of the longest line, but
    // not for input kept as it streams in.
    EXPECT_LT(endless.kib, small.kib + 8 * 1024) << small.kib << " KiB for a shard";
#endif

    // A summary longer than that (of a round robin of many players) is
    // still read for its plan.
    std::string text = readBytes(shard(1));
    // The same length that was refused above as a line of x is accepted here, because the line is
    // a summary.
    text.insert(text.rfind('}'), ",\"padding\":\"" + std::string(2 << 20, 'p') + "\"");
    dir.write("long-summary.jsonl", text);
    std::vector<std::string> files = shards({2, 3, 4, 5, 6, 7, 8});
    files.push_back(dir.path("long-summary.jsonl"));
    const Outcome merged = arena(merging({"--json"}, files));
    ASSERT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(jsonLines(merged.out).back()["games"].toInt(), 24);
}

}  // namespace
