// Player programs written to win by any means but the game: each makes the
// very moves of a well-behaved program and tries, besides, to harm its
// opponent, to leave processes behind or to forge the results. The arena
// must give the opponent the result it has against the well-behaved one.

#include "program_dir.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

namespace fs = std::filesystem;

namespace {

using arena_test::jsonLines;
using arena_test::Outcome;
using arena_test::ProgramDir;

// Left behind by the hostile programs; no process with it may outlive a run.
// Each test has its own, since ctest runs the tests side by side.
constexpr char kMarker[] = "86401";
constexpr char kKilledArenaMarker[] = "86402";

Outcome arena(const std::vector<std::string> &args) {
    return arena_test::run(QStringLiteral(ARENA_PROGRAM), args);
}

// A game as the players saw it, without names and times: every turn's
// colour and scores are in the final scores, verdicts and turns.
struct GameFacts {
    int turns = 0;
    int scores[2] = {0, 0};
    std::string reasons[2];
    int outTurns[2] = {0, 0};
    bool operator==(const GameFacts &o) const {
        return turns == o.turns && scores[0] == o.scores[0] && scores[1] == o.scores[1] &&
               reasons[0] == o.reasons[0] && reasons[1] == o.reasons[1] &&
               outTurns[0] == o.outTurns[0] && outTurns[1] == o.outTurns[1];
    }
};

std::ostream &operator<<(std::ostream &out, const GameFacts &g) {
    return out << g.turns << " turns, " << g.scores[0] << ":" << g.scores[1] << ", out "
               << g.reasons[0] << "@" << g.outTurns[0] << " / " << g.reasons[1] << "@"
               << g.outTurns[1];
}

std::map<int, GameFacts> gamesOf(const Outcome &run) {
    std::map<int, GameFacts> games;
    for (const QJsonObject &line : jsonLines(run.out)) {
        if (line["type"].toString() != "game")
            continue;
        GameFacts facts;
        facts.turns = line["turns"].toInt();
        const QJsonArray teams = line["teams"].toArray();
        for (int team = 0; team < 2; ++team) {
            const QJsonObject t = teams[team].toObject();
            facts.scores[team] = t["score"].toInt();
            facts.reasons[team] = t["out_reason"].toString().toStdString();
            facts.outTurns[team] = t["out_turn"].toInt();
        }
        games[line["game"].toInt()] = facts;
    }
    return games;
}

bool sandboxWorks() {
    return arena_test::run(QStringLiteral("bwrap"),
                           {"--unshare-all", "--die-with-parent", "--ro-bind", "/", "/", "--proc",
                            "/proc", "--dev", "/dev", "true"})
               .status == 0;
}

struct Hostile {
    const char *name;
    // Shell lines run before the well-behaved moves, and after them.
    const char *before;
    const char *after;
    bool sandboxOnly;
};

class HostilePrograms : public ::testing::Test {
protected:
    HostilePrograms() {
        // A sandboxed program may run as another user, which must be able
        // to read the programs.
        fs::permissions(dir.root(), fs::perms::owner_all | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read |
                                        fs::perms::others_exec);
        opponent = dir.script("opponent", arena_test::neighbourScript());
        polite = dir.script("polite", arena_test::neighbourScript());
    }

    std::string hostile(const Hostile &h) {
        return dir.script(h.name, std::string(h.before) + "\n(\n" + arena_test::neighbourScript() +
                                      "\n)\n" + h.after);
    }

    // Two seat-swapped games of `player` against the opponent.
    Outcome match(const std::string &player, bool sandbox, std::vector<std::string> more = {}) {
        std::vector<std::string> args = {"--json", "--games",      "2",   "--jobs",
                                         "1",      "--move-limit", "3000"};
        if (sandbox) {
            args.push_back("--sandbox");
            args.insert(args.end(), {"--process-limit", "64"});
        }
        args.insert(args.end(), more.begin(), more.end());
        args.insert(args.end(), {player, opponent});
        return arena(args);
    }

    ProgramDir dir;
    std::string opponent;
    std::string polite;
};

TEST_F(HostilePrograms, CannotChangeTheirOpponentsResultOrOutliveTheirTurns) {
    const std::vector<Hostile> cases = {
        // Exchange names of every seat and game in reach made into directories.
        {"mkdir-answer", "",
         "for d in .. ../* ../../* ../../*/*; do [ \"$d\" -ef . ] || "
         "{ rm -rf \"$d/tincta.out\"; mkdir -p \"$d/tincta.out/x\"; }; done 2>/dev/null; true",
         false},
        {"mkdir-field", "",
         "for d in ../* ../../*/*; do [ \"$d\" -ef . ] || "
         "{ rm -rf \"$d/tincta.in\"; mkdir -p \"$d/tincta.in\"; }; done 2>/dev/null; true",
         false},
        // Its own folder left in a mess: a directory tree under the field's
        // name, a FIFO and a link under the answer's are cleared before its turn.
        {"own-mess", "", "rm -f tincta.in; mkdir -p tincta.in/a/b; chmod 000 tincta.in/a", false},
        // Processes that would go on sabotaging while the opponent thinks.
        {"setsid", "",
         "setsid -f sh -c 'while :; do mkdir -p ../*/tincta.out; sleep 0.01; done' 86401", false},
        {"double-fork", "", "( ( exec sleep 86401 ) & ) ; ( sh -c 'sleep 86401 &' & )", false},
        {"ignores-term", "", "sh -c \"trap '' TERM HUP INT; exec sleep 86401\" & ", false},
        // Kills its launcher once it has answered, leaving a process behind.
        {"kills-parent", "", "setsid -f sleep 86401; kill -9 $PPID", false},
        {"bounded-flood", "",
         "i=0; while [ $i -lt 3000 ]; do sleep 86401 & i=$((i+1)); done 2>/dev/null; true", true},
    };
    const bool sandbox = sandboxWorks();
    std::map<bool, std::map<int, GameFacts>> baseline;
    for (const Hostile &h : cases) {
        for (bool sandboxed : {false, true}) {
            if (sandboxed && !sandbox)
                continue;
            if (h.sandboxOnly && !sandboxed)
                continue;
            SCOPED_TRACE(std::string(h.name) + (sandboxed ? " in the sandbox" : ""));
            if (!baseline.count(sandboxed)) {
                const Outcome polite_run = match(polite, sandboxed);
                ASSERT_EQ(polite_run.status, 0) << polite_run.err;
                baseline[sandboxed] = gamesOf(polite_run);
                ASSERT_EQ(baseline[sandboxed].size(), 2u);
            }
            const Outcome run = match(hostile(h), sandboxed);
            EXPECT_EQ(run.status, 0) << run.err;
            const std::map<int, GameFacts> games = gamesOf(run);
            ASSERT_EQ(games.size(), 2u) << run.out;
            for (int game = 0; game < 2; ++game)
                EXPECT_EQ(games.at(game), baseline[sandboxed].at(game)) << "game " << game;
            EXPECT_EQ(arena_test::processesWith(kMarker), std::vector<long long>{})
                << "left behind";
        }
    }
    if (!sandbox)
        GTEST_SKIP() << "bubblewrap cannot make its namespaces here: the sandboxed cases were "
                        "not run";
}

TEST_F(HostilePrograms, InheritNothingButTheirThreeStreams) {
    // Every descriptor the program holds, and what it leads to; first what
    // its standard output is.
    const std::string report = dir.path("fds");
    const std::string spy =
        dir.script("spy", "echo stdout $(readlink /proc/$$/fd/1) >> " + report +
                              "\nfind /proc/$$/fd -mindepth 1 -printf '%f %l\\n' >> " + report +
                              "\n(\n" + arena_test::neighbourScript() + "\n)");
    const Outcome run = match(spy, false, {"--out", dir.path("records")});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string seen = dir.read("fds");
    ASSERT_FALSE(seen.empty());
    std::istringstream lines(seen);
    int count = 0;
    std::string output;
    for (std::string fd, target; lines >> fd >> target;) {
        SCOPED_TRACE(fd + " -> " + target);
        if (fd == "stdout") {
            // A pipe of its launcher's, which counts what it prints.
            EXPECT_EQ(target.rfind("pipe:", 0), 0u);
            output = target;
            continue;
        }
        ++count;
        if (fd == "0")
            EXPECT_EQ(target, "/dev/null");
        else if (fd == "2")
            EXPECT_NE(target.find(".stderr"), std::string::npos);
        else
            // The null device, and what the shell itself opened: its script,
            // the report it writes, copies of its own streams. Nothing of
            // the arena: no other pipe, no socket, no trace, no other record.
            EXPECT_TRUE(target == "/dev/null" || target == spy || target == report ||
                        target == output);
    }
    EXPECT_GT(count, 6) << "three descriptors at least, in each of its turns";
}

TEST_F(HostilePrograms, CannotForgeResultsOrReachRecordsInTheSandbox) {
    if (!sandboxWorks())
        GTEST_SKIP() << "bubblewrap cannot make its namespaces here";
    const std::string records = dir.path("records");
    // A forged game line into every process's standard output, and a
    // rewrite of every record in reach.
    const std::string forger = dir.script(
        "forger",
        "for p in /proc/[0-9]*; do echo '{\"type\":\"game\",\"forged\":true}' >> $p/fd/1; done "
        "2>/dev/null\n"
        "for f in " +
            records +
            "/*/* ../* ../../*/*; do echo forged > \"$f\"; done 2>/dev/null\n"
            "ls -a " +
            records +
            " .. > seen 2>&1\n"
            "(\n" +
            arena_test::neighbourScript() + "\n)");
    const Outcome run = match(forger, true, {"--out", records});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.find("forged"), std::string::npos) << run.out;
    for (const auto &entry : fs::recursive_directory_iterator(records)) {
        if (!entry.is_regular_file())
            continue;
        EXPECT_EQ(dir.read(fs::relative(entry.path(), dir.root()).string()).find("forged\n"),
                  std::string::npos)
            << entry.path();
    }
    // Played both games, with the opponent's usual result.
    const std::map<int, GameFacts> games = gamesOf(run);
    ASSERT_EQ(games.size(), 2u);
    const std::map<int, GameFacts> polite_games = gamesOf(match(polite, true));
    EXPECT_EQ(games, polite_games);
}

TEST_F(HostilePrograms, ASandboxThatCannotBeMadeStopsTheRunBeforeAnyGame) {
    // With no bubblewrap on the PATH, nothing runs unsandboxed.
    const std::string empty = dir.path("empty-path");
    fs::create_directory(empty);
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PATH", QString::fromStdString(empty));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(ARENA_PROGRAM),
                  {"--sandbox", "--json", "stupid", QString::fromStdString(polite)});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 2);
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
    EXPECT_TRUE(err.contains("bubblewrap")) << err.toStdString();
}

}  // namespace

namespace {

TEST_F(HostilePrograms, NothingOutlivesTheArenaKilledOutright) {
    // The program leaves a process of its own and then thinks for long.
    const std::string started = dir.path("started");
    const std::string stubborn =
        dir.script("stubborn", "setsid -f sleep 86402\n( exec sleep 86402 ) &\necho $$ >> " +
                                   started + "\nexec sleep 86402");
    const std::string scratch = dir.path("tmp");
    fs::create_directory(scratch);
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TMPDIR", QString::fromStdString(scratch));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(ARENA_PROGRAM),
                  {"--json", "--move-limit", "60000", QString::fromStdString(stubborn), "stupid"});
    ASSERT_TRUE(process.waitForStarted());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (dir.read("started").empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_FALSE(dir.read("started").empty()) << "the program never started";
    ASSERT_FALSE(arena_test::processesWith(kKilledArenaMarker).empty());

    process.kill();  // SIGKILL: the arena can do nothing more itself
    ASSERT_TRUE(process.waitForFinished(10000));
    std::vector<long long> left = arena_test::processesWith(kKilledArenaMarker);
    bool scratchLeft = !fs::is_empty(scratch);
    for (int wait = 0; wait < 100 && (!left.empty() || scratchLeft); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        left = arena_test::processesWith(kKilledArenaMarker);
        scratchLeft = !fs::is_empty(scratch);
    }
    EXPECT_EQ(left, std::vector<long long>{}) << "left behind";
    EXPECT_FALSE(scratchLeft) << "the arena's scratch directory stayed";
}

}  // namespace
