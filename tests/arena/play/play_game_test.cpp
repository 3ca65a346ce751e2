#include "arena/launcher/launch_protocol.h"
#include "arena/results/replay.h"
#include "tests/arena/support/program_dir.h"
#include "tests/arena/support/test_game.h"

#include "referee/core/null_gui.h"
#include "referee/core/tincta_manager.h"
#include "referee/players/tincta_logic_team01.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace arena {
namespace {

using arena_test::ProgramDir;

PlayerSpec program(const std::string &path) {
    return {path, tincta::kProgramPlayer, path};
}

const PlayerSpec kStupid = {"stupid", tincta::kBuiltInPlayer, ""};

class PlayGame : public ::testing::Test {
protected:
    PlayGame() {
        fs::create_directory(dir.path("work"));
        fs::create_directory(dir.path("records"));
    }

    PlayedGame play(const PlayerSpec &team0, const PlayerSpec &team1, bool records = false,
                    InterruptGuard *guard = nullptr) {
        GameSetup setup;
        setup.gameMap = &map;
        setup.seats[0] = &team0;
        setup.seats[1] = &team1;
        setup.playerIndex[1] = 1;
        setup.workDir = dir.path("work");
        if (records)
            setup.recordDir = dir.path("records");
        setup.guard = guard;
        setup.launch = launch;
        return arena_test::playGame(setup, limits);
    }

    static ProgramLimits quickerMoves() {
        ProgramLimits limits;
        limits.moveLimitMs = 2000;
        return limits;
    }

    ProgramDir dir;
    GameMap map = seededMap(5);
    ProgramLimits limits = quickerMoves();
    const ProgramLaunch *launch = nullptr;
};

struct DirectTurn {
    int turn, team;
    bool played;
    int colour, score0, score1;
    bool operator==(const DirectTurn &o) const {
        return turn == o.turn && team == o.team && played == o.played && colour == o.colour &&
               score0 == o.score0 && score1 == o.score1;
    }
};

std::ostream &operator<<(std::ostream &out, const DirectTurn &t) {
    return out << "turn " << t.turn << " team " << t.team << (t.played ? " played " : " passed ")
               << t.colour << " -> " << t.score0 << ":" << t.score1;
}

// The same game as the referee plays it: its manager, its factory's players
// and a trace of its own, with no arena in between.
std::vector<DirectTurn> playDirectly(const tincta::Field &field, const PlayerSpec *seats[2],
                                     const std::string &workDir, std::string &trace) {
    std::ostringstream lines;
    tincta::TinctaManager manager(lines, lines);
    tincta::NullGui gui;
    // The referee's program player runs its program where the referee runs.
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::current_path(workDir);
    tincta::ProgramSettings settings;
    settings.trace = &lines;
    std::unique_ptr<tincta::ITinctaLogic> players[2];
    for (int team = 0; team < 2; ++team) {
        players[team].reset(tincta::createLogic(seats[team]->kind, seats[team]->command, settings));
        manager.setLogic(team, players[team].get());
    }
    manager.setGui(&gui);
    manager.loadField(field);
    std::vector<DirectTurn> turns;
    for (int turn = 0; !manager.finished; ++turn) {
        manager.playTurn(turn);
        const tincta::TurnReport &r = manager.lastTurn();
        turns.push_back({r.turn, r.team, r.played, r.move.colour, r.scores.first, r.scores.second});
    }
    std::filesystem::current_path(here);
    trace = lines.str();
    return turns;
}

TEST_F(PlayGame, PlaysTheSameTurnsAsTheManagerPlayingDirectly) {
    const PlayerSpec neighbour = program(dir.script("neighbour", arena_test::neighbourScript()));
    const PlayerSpec stupid2 = {"stupid#2", tincta::kBuiltInPlayer, ""};
    const std::vector<std::pair<const PlayerSpec *, const PlayerSpec *>> pairings = {
        {&neighbour, &kStupid}, {&kStupid, &neighbour}, {&kStupid, &stupid2}};
    for (const auto &[first, second] : pairings) {
        SCOPED_TRACE(first->name + " v " + second->name);
        const PlayedGame game = play(*first, *second, true);
        ASSERT_FALSE(game.interrupted);

        const PlayerSpec *seats[2] = {first, second};
        std::string directTrace;
        const std::vector<DirectTurn> direct =
            playDirectly(map.field, seats, dir.path("work"), directTrace);
        std::vector<DirectTurn> viaArena;
        for (const tincta::TurnReport &t : game.record.turns)
            viaArena.push_back(
                {t.turn, t.team, t.played, t.move.colour, t.scores.first, t.scores.second});
        EXPECT_EQ(viaArena, direct);
        EXPECT_GT(direct.size(), 16u) << "a game long enough to show a difference";
        EXPECT_EQ(game.record.result.turns, static_cast<int>(direct.size()));
        EXPECT_EQ(game.record.result.teams[0].score, direct.back().score0);
        EXPECT_EQ(game.record.result.teams[1].score, direct.back().score1);
        EXPECT_EQ(game.record.result.teams[0].player, first->name);
        EXPECT_EQ(game.record.result.teams[1].playerIndex, 1);

        // The referee's trace lines of the game, byte for byte, for its records.
        EXPECT_EQ(game.trace, directTrace);
    }
}

TEST_F(PlayGame, TimesEveryMoveOfBothTeams) {
    const PlayedGame game =
        play(kStupid, program(dir.script("neighbour", arena_test::neighbourScript())));
    int moves[2] = {0, 0};
    for (const tincta::TurnReport &t : game.record.turns) {
        if (!t.played)
            continue;
        ++moves[t.team];
        EXPECT_GE(t.move.wallMs.value(), 0.0);
    }
    for (int team = 0; team < 2; ++team)
        EXPECT_EQ(game.record.result.teams[team].moveMs.size(),
                  static_cast<std::size_t>(moves[team]));
    // A program's move takes at least a process start; the greedy one none.
    const std::vector<double> &programMs = game.record.result.teams[1].moveMs;
    EXPECT_GT(*std::min_element(programMs.begin(), programMs.end()), 0.1);
}

TEST_F(PlayGame, AProgramsMoveIsTheTimeOfItsProcessAlone) {
    // A launcher that takes a second to start, as a sandbox may: the first
    // move waits for it, but the time is the arena's, not the program's.
    const std::string launcher = findLauncher();
    ASSERT_FALSE(launcher.empty());
    ProgramLaunch slow;
    slow.launcher = arena_test::launcherImage(
        dir.script("slow-launch", "sleep 1\nexec '" + launcher + "' \"$@\""));
    launch = &slow;
    // Three slow moves, then out with a bad colour.
    const std::string count = dir.path("count");
    const std::string sleeper =
        dir.script("sleeper", "n=$(cat " + count + " 2>/dev/null || echo 0)\necho $((n + 1)) > " +
                                  count + "\n[ $n -lt 3 ] || { echo 0 > tincta.out; exit; }\n" +
                                  "sleep 0.2\n" + arena_test::neighbourScript());
    const PlayedGame game = play(kStupid, program(sleeper));
    ASSERT_EQ(game.record.result.teams[1].verdict, Verdict::BadColour);
    const std::vector<double> &ms = game.record.result.teams[1].moveMs;
    ASSERT_EQ(ms.size(), 4u);
    for (std::size_t move = 0; move < ms.size(); ++move) {
        SCOPED_TRACE("move " + std::to_string(move));
        if (move < 3) {
            EXPECT_GE(ms[move], 200.0) << "the program's own time counts";
        }
        EXPECT_LT(ms[move], 1000.0) << "starting the launcher does not";
    }

    // Too slow a move is timed up to its end: at least the limit.
    limits.moveLimitMs = 300;
    launch = nullptr;
    const PlayedGame late = play(kStupid, program(dir.script("late", "sleep 10")));
    ASSERT_EQ(late.record.result.teams[1].verdict, Verdict::TimedOut);
    ASSERT_EQ(late.record.result.teams[1].moveMs.size(), 1u);
    EXPECT_GE(late.record.result.teams[1].moveMs[0], 300.0);
    EXPECT_LT(late.record.result.teams[1].moveMs[0], 10000.0);
}

struct Misbehaviour {
    const char *name;
    const char *body;  // null: a command that names no program
    Verdict verdict;
    enum { NoValue, Given, OwnCorner, OpponentCorner } value;
    int given = 0;
    // Why it went out in words, as the pages and the terminal say it; a
    // time-out's words end in its measured time.
    const char *words = "";
};

TEST_F(PlayGame, EveryWayOfGoingOutHasItsVerdict) {
    limits.moveLimitMs = 300;
    const std::vector<Misbehaviour> cases = {
        {"own-corner", "head -c1 tincta.in > tincta.out", Verdict::CornerColour,
         Misbehaviour::OwnCorner, 0, "its own corner's colour"},
        {"opponent-corner", "tail -n1 tincta.in | cut -c45 > tincta.out", Verdict::CornerColour,
         Misbehaviour::OpponentCorner, 0, "the other corner's colour"},
        {"zero", "echo 0 > tincta.out", Verdict::BadColour, Misbehaviour::Given, 0,
         "it named colour 0, outside 1..6"},
        {"nine", "echo 9 > tincta.out", Verdict::BadColour, Misbehaviour::Given, 9,
         "it named colour 9, outside 1..6"},
        {"minus-one", "echo -1 > tincta.out", Verdict::BadColour, Misbehaviour::Given, -1,
         "it named colour -1, outside 1..6"},
        {"nothing", "exit 0", Verdict::NoAnswer, Misbehaviour::NoValue, 0,
         "no answer: its program wrote no tincta.out"},
        {"word", "echo blue > tincta.out", Verdict::NoAnswer, Misbehaviour::NoValue, 0,
         "no answer: its program left a tincta.out that holds no number"},
        {"sleeper", "sleep 10; echo 2 > tincta.out", Verdict::TimedOut, Misbehaviour::NoValue, 0,
         "timed out: its program was still running after "},
        {"missing", nullptr, Verdict::NotStarted, Misbehaviour::NoValue, 0,
         "not started: its program could not be run: No such file or directory (or the "
         "interpreter that its #! line names is missing)"},
    };
    const tincta::Field &f = map.field;
    for (const Misbehaviour &bad : cases) {
        const PlayerSpec player =
            program(bad.body ? dir.script(bad.name, bad.body) : dir.path("no-such-program"));
        for (int seat = 0; seat < 2; ++seat) {
            SCOPED_TRACE(std::string(bad.name) + " in seat " + std::to_string(seat));
            const PlayedGame game = seat == 0 ? play(player, kStupid) : play(kStupid, player);
            const TeamResult &out = game.record.result.teams[seat];
            EXPECT_EQ(out.verdict, bad.verdict) << tincta::verdictName(out.verdict);
            EXPECT_EQ(out.outTurn, seat) << "out in its first turn";
            // Team 1 sees the field turned, so its own corner is (40, 44);
            // team 0 has moved before it, taking the colour it named.
            ASSERT_GT(game.record.turns.size(), static_cast<std::size_t>(seat));
            const int own = seat == 0 ? f[0][0] : f[40][44];
            const int opponent = seat == 0 ? f[40][44] : game.record.turns[0].move.colour;
            switch (bad.value) {
            case Misbehaviour::NoValue:
                EXPECT_FALSE(out.value);
                break;
            case Misbehaviour::Given:
                EXPECT_EQ(out.value, bad.given);
                break;
            case Misbehaviour::OwnCorner:
                EXPECT_EQ(out.value, own);
                break;
            case Misbehaviour::OpponentCorner:
                EXPECT_EQ(out.value, opponent);
                break;
            }
            EXPECT_EQ(game.record.turns[seat].out[seat], bad.verdict);
            if (bad.value == Misbehaviour::OwnCorner || bad.value == Misbehaviour::OpponentCorner)
                EXPECT_EQ(out.outWords,
                          "it named colour " + std::to_string(*out.value) + ", " + bad.words);
            else if (bad.verdict == Verdict::TimedOut)
                EXPECT_EQ(out.outWords.rfind(bad.words, 0), 0u) << out.outWords;
            else
                EXPECT_EQ(out.outWords, bad.words);

            // The greedy player plays on alone until the game ends by its rules.
            const TeamResult &other = game.record.result.teams[1 - seat];
            EXPECT_TRUE(other.verdict == Verdict::EqualPairs ||
                        other.verdict == Verdict::FieldCovered)
                << tincta::verdictName(other.verdict);
            EXPECT_GT(other.outTurn, seat);
            EXPECT_EQ(game.record.result.winner(), 1 - seat);
        }
    }
}

TEST_F(PlayGame, CountsWhatAProgramPrintsInsteadOfKeepingIt) {
    struct Case {
        const char *name;
        const char *body;
        long long bytes;  // printed in the first turn
        Verdict verdict;
    };
    const Case cases[] = {
        // The answer printed rather than written to the answer file.
        {"prints", "echo 3", 2, Verdict::NoAnswer},
        // More than a pipe holds, from a child: read as it comes, or the
        // program would wait for ever.
        {"floods", "sh -c 'head -c 1048576 /dev/zero'; echo 9 > tincta.out", 1048576,
         Verdict::BadColour},
        {"quiet", "echo 9 > tincta.out", 0, Verdict::BadColour},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PlayedGame game = play(program(dir.script(c.name, c.body)), kStupid);
        ASSERT_FALSE(game.record.turns.empty());
        EXPECT_EQ(game.record.turns[0].move.outputBytes, c.bytes);
        EXPECT_EQ(game.record.result.teams[0].verdict, c.verdict);
    }
}

TEST_F(PlayGame, ProgramsLeaveNoProcessBehind) {
    // Each turn starts a child that would outlive the program by far.
    const std::string spawner =
        dir.script("spawner", "sleep 60 &\necho $! >> " + dir.path("children") + "\n" +
                                  arena_test::neighbourScript());
    const PlayedGame game = play(program(spawner), kStupid);
    std::ifstream children(dir.path("children"));
    int count = 0;
    for (long long child; children >> child; ++count)
        EXPECT_TRUE(arena_test::processEnds(child)) << "child " << child << " still runs";
    EXPECT_EQ(count, static_cast<int>(game.record.result.teams[0].moveMs.size()));
    EXPECT_GT(count, 3);
}

TEST_F(PlayGame, KeepsEachProgramsStandardErrorUpToTheLimit) {
    limits.stderrLimit = 1000;
    // 600 bytes a turn: the limit is passed in the second turn.
    const std::string noisy = dir.script("noisy", "head -c 600 /dev/zero | tr '\\0' x >&2\n" +
                                                      arena_test::neighbourScript());
    const std::string quiet =
        dir.script("quiet", "echo hello >&2\n" + arena_test::neighbourScript());
    const PlayedGame game = play(program(noisy), program(quiet), true);
    EXPECT_GT(game.record.result.teams[0].moveMs.size(), 2u);
    // Each turn's output follows a line that marks the turn; once cut, the
    // log says where, and nothing more is kept.
    std::string noisyTurns;
    for (int turn = 0; noisyTurns.size() < 1000; turn += 2)
        noisyTurns += "--- turn " + std::to_string(turn) + " ---\n" + std::string(600, 'x');
    EXPECT_EQ(dir.read("records/team0.stderr"),
              noisyTurns.substr(0, 1000) +
                  "\n--- cut here: only the first 1000 bytes of the standard error are kept ---\n");
    std::string quietTurns;
    for (std::size_t move = 0; move < game.record.result.teams[1].moveMs.size(); ++move)
        quietTurns += "--- turn " + std::to_string(2 * move + 1) + " ---\nhello\n";
    EXPECT_EQ(dir.read("records/team1.stderr"), quietTurns);
}

// The notes of a turn come from its standard error as the record keeps it,
// which stays as it was written: past the limit, a turn notes nothing.
TEST_F(PlayGame, TakesEachTurnsNotesFromTheStandardErrorThatIsKept) {
    limits.stderrLimit = 1000;
    // 565 bytes a turn, with its mark: the limit falls before the last line
    // of the second turn.
    const std::string noter =
        dir.script("noter", "echo 'tincta: mark 1 2' >&2\necho 'tincta: hello' >&2\n"
                            "head -c 500 /dev/zero | tr '\\0' x >&2\necho >&2\n"
                            "echo 'tincta: mark 40 x' >&2\n" +
                                arena_test::neighbourScript());
    const PlayedGame game = play(kStupid, program(noter), true);
    const GameRecord &record = game.record;
    ASSERT_EQ(record.notes.size(), record.turns.size());
    ASSERT_GT(record.turns.size(), 6u);
    using Marks = std::vector<std::pair<int, int>>;
    using Notes = std::vector<std::string>;
    const std::pair<Marks, Notes> expected[] = {
        {{}, {}}, {{{1, 2}}, {"hello", "mark 40 x"}}, {{}, {}}, {{{1, 2}}, {"hello"}}, {{}, {}},
        {{}, {}},
    };
    for (std::size_t k = 0; k < 6; ++k) {
        EXPECT_EQ(record.notes[k].marks, expected[k].first) << "turn " << k;
        EXPECT_EQ(record.notes[k].notes, expected[k].second) << "turn " << k;
    }
    EXPECT_EQ(record.errors[1], "tincta: mark 1 2\ntincta: hello\n" + std::string(500, 'x') +
                                    "\ntincta: mark 40 x\n");
    // Its replay carries them as the program wrote them, in its own view.
    const QJsonObject replay =
        QJsonDocument::fromJson(QByteArray::fromStdString(replayJson(map.field, record))).object();
    const QJsonArray turns = replay["turns"].toArray();
    EXPECT_EQ(turns[1]["marks"].toArray(), (QJsonArray{QJsonArray{1, 2}}));
    EXPECT_EQ(turns[1]["notes"].toArray(), (QJsonArray{"hello", "mark 40 x"}));
    for (int k : {0, 5})
        for (const char *key : {"notes", "marks", "notes_left_out"})
            EXPECT_FALSE(turns[k].toObject().contains(key)) << "turn " << k << " " << key;
}

TEST_F(PlayGame, AMoveLongerThanTheLimitIsLateHoweverItsLauncherWasHeldUp) {
    // The launcher is stopped while its program thinks past the limit, and
    // goes on only once the program has answered and ended: it then finds
    // the program's end and its time up at once.
    limits.moveLimitMs = 300;
    const std::string launcher = dir.path("launcher");
    const std::string answered = dir.path("answered");
    const std::string thinker =
        dir.script("thinker", "echo $PPID > " + launcher + "\nsleep 0.6\n(\n" +
                                  arena_test::neighbourScript() + "\n)\n: > " + answered);
    std::thread holder([&] {
        while (dir.read("launcher").empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const pid_t held = static_cast<pid_t>(std::stoll(dir.read("launcher")));
        ::kill(held, SIGSTOP);
        while (!fs::exists(answered))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ::kill(held, SIGCONT);
    });
    const PlayedGame game = play(program(thinker), kStupid);
    holder.join();
    const TeamResult &out = game.record.result.teams[0];
    EXPECT_EQ(out.verdict, Verdict::TimedOut) << tincta::verdictName(out.verdict);
    EXPECT_EQ(out.outTurn, 0);
    ASSERT_EQ(out.moveMs.size(), 1u);
    EXPECT_GE(out.moveMs[0], 600.0);
    EXPECT_EQ(out.outWords.rfind("timed out: its program was still running after ", 0), 0u)
        << out.outWords;
}

// A stand-in for the launcher, a script that speaks its protocol: each
// reply is the bytes of the very message that the launcher sends.
std::string sends(launch::Reply reply, int value = 0, int step = 0) {
    launch::ReplyMessage message;
    message.reply = reply;
    message.value = value;
    message.step = step;
    if (reply == launch::Finished)
        message.wallMicroseconds = 1000;  // ended at once, exit status 0
    std::string escaped;
    const auto *bytes = reinterpret_cast<const unsigned char *>(&message);
    for (std::size_t i = 0; i < sizeof message; ++i) {
        char octal[8];
        std::snprintf(octal, sizeof octal, "\\%03o", bytes[i]);
        escaped += octal;
    }
    return "printf '" + escaped + "' >&3\n";
}

// Waits for the arena's request of a turn, the field with it.
std::string awaitsTurn() {
    const std::size_t bytes =
        sizeof(launch::RequestMessage) + tincta::kRows * (tincta::kColumns + 1);
    return "dd bs=" + std::to_string(bytes) + " count=1 iflag=fullblock <&3 >/dev/null 2>&1\n";
}

// Until the arena closes the socket, as the real launcher does at the end.
constexpr char kAwaitsEnd[] = "cat <&3 >/dev/null\n";

TEST_F(PlayGame, ATurnsStartThatFailsIsChargedOnlyWhenTheProgramIsToBlame) {
    // The first seat's launcher answers its first turn as given; the
    // program's own failures charge it, the machine's are tried again
    // after a pause and stop the game when they come back.
    using launch::BadFolder;
    using launch::NotRun;
    using launch::NotSetUp;
    struct Case {
        const char *name;
        std::string replies;  // to the turn's requests, in turn
        const char *fault;    // what stops the game; empty: it plays on
        Verdict verdict;      // of the first seat, out in its first turn
        int startError = 0;
    };
    const std::string played = sends(launch::Started) + sends(launch::Finished);
    const Case cases[] = {
        // Its file missing, not to be executed, of no format the kernel runs.
        {"missing", sends(NotRun, ENOENT), "", Verdict::NotStarted, ENOENT},
        {"not executable", sends(NotRun, EACCES), "", Verdict::NotStarted, EACCES},
        {"no format", sends(NotRun, ENOEXEC), "", Verdict::NotStarted, ENOEXEC},
        // The machine's state at that moment, twice.
        {"processes", sends(NotRun, EAGAIN) + awaitsTurn() + sends(NotRun, EAGAIN),
         "cannot start a seat's program '/bin/true': Resource temporarily unavailable",
         Verdict::None},
        {"memory", sends(NotRun, ENOMEM) + awaitsTurn() + sends(NotRun, ENOMEM),
         "cannot start a seat's program '/bin/true': Cannot allocate memory", Verdict::None},
        {"file being written", sends(NotRun, ETXTBSY) + awaitsTurn() + sends(NotRun, ETXTBSY),
         "cannot start a seat's program '/bin/true': Text file busy", Verdict::None},
        {"user",
         sends(NotSetUp, EAGAIN, launch::UserStep) + awaitsTurn() +
             sends(NotSetUp, EAGAIN, launch::UserStep),
         "cannot start a seat's program: setresuid: Resource temporarily unavailable",
         Verdict::None},
        {"full disk", sends(BadFolder, ENOSPC) + awaitsTurn() + sends(BadFolder, ENOSPC),
         "No space left on device; make room in the temporary directory", Verdict::None},
        // Gone a moment later: the turn is played, and its program charged
        // for what it did (here, no answer).
        {"processes once", sends(NotRun, EAGAIN) + awaitsTurn() + played, "", Verdict::NoAnswer},
        {"set-up once", sends(NotSetUp, EMFILE, launch::OutputStep) + awaitsTurn() + played, "",
         Verdict::NoAnswer},
        // A folder that its program left over its limit is the program's.
        {"over its limit", sends(BadFolder, 0), "", Verdict::BadFolder},
    };
    const PlayerSpec player = program("/bin/true");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ProgramLaunch fake;
        fake.launcher = arena_test::launcherImage(
            dir.script("launcher", sends(launch::Ready) + awaitsTurn() + c.replies + kAwaitsEnd));
        launch = &fake;
        const PlayedGame game = play(player, kStupid);
        if (*c.fault) {
            EXPECT_NE(game.failure.find(c.fault), std::string::npos) << game.failure;
            EXPECT_TRUE(game.record.turns.empty()) << "a void game keeps no turn";
            continue;
        }
        EXPECT_EQ(game.failure, "");
        const TeamResult &out = game.record.result.teams[0];
        EXPECT_EQ(out.verdict, c.verdict) << tincta::verdictName(out.verdict);
        EXPECT_EQ(out.outTurn, 0);
        ASSERT_FALSE(game.record.turns.empty());
        EXPECT_EQ(game.record.turns[0].move.startError, c.startError);
    }
}

TEST_F(PlayGame, AProgramFileBeingWrittenStopsTheGameRatherThanChargeIt) {
    // The real launcher, and a program whose file is open for writing (its
    // author rebuilding it): its exec fails, however often it is tried.
    const std::string polite = dir.script("polite", arena_test::neighbourScript());
    const int writer = ::open(polite.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    const PlayedGame busy = play(program(polite), kStupid);
    ::close(writer);
    EXPECT_EQ(busy.failure, "cannot start a seat's program '" + polite + "': Text file busy");
    EXPECT_TRUE(busy.record.turns.empty());
    const PlayedGame played = play(program(polite), kStupid);
    EXPECT_EQ(played.failure, "");
    EXPECT_NE(played.record.result.teams[0].verdict, Verdict::NotStarted);
}

TEST_F(PlayGame, ALauncherThatIsNotReadyIsTheArenasFailure) {
    // Nothing of the program has run: the launcher is started once more,
    // and when it fails again the game cannot go on, and nobody is charged.
    const std::string polite = dir.script("polite", arena_test::neighbourScript());
    const std::string real = findLauncher();
    const std::string tries = dir.path("tries");
    const std::string counts =
        "n=$(cat " + tries + " 2>/dev/null || echo 0); echo $((n + 1)) > " + tries + "\n";
    struct Case {
        const char *name;
        std::string launcher;
        const char *failure;  // empty: the game is played
    };
    const Case cases[] = {
        {"fails", "echo 'bwrap: Creating new namespace failed: No space left' >&2\nexit 1",
         "a seat's launcher ended before it was ready, with status 1 (bwrap: Creating new "
         "namespace failed: No space left)"},
        {"late", "exec sleep 10", "a seat's launcher was not ready within --start-limit (300 ms)"},
        {"fails once", counts + "[ $n -ge 1 ] || exit 1\nexec " + real + " \"$@\"", ""},
    };
    limits.startLimitMs = 300;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(tries);
        ProgramLaunch failing;
        failing.launcher = arena_test::launcherImage(dir.script("launch", c.launcher));
        launch = &failing;
        const PlayedGame game = play(program(polite), kStupid);
        EXPECT_EQ(game.failure, c.failure);
        if (*c.failure) {
            EXPECT_TRUE(game.record.turns.empty());
        } else {
            EXPECT_EQ(dir.read("tries"), "2\n");
            const Verdict verdict = game.record.result.teams[0].verdict;
            EXPECT_TRUE(verdict == Verdict::EqualPairs || verdict == Verdict::FieldCovered)
                << tincta::verdictName(verdict);
        }
    }
}

TEST_F(PlayGame, ALauncherThatStopsAnsweringCostsItsSeatTheTurnAndNothingMore) {
    // The launcher starts the turn and then stops, as one held up from
    // outside would (no program may signal it): the turn ends at the move
    // limit and a grace, with all of the seat, and the game goes on
    // without it. It stops itself right after it said that the program
    // runs, so that nothing of the turn depends on when that comes.
    limits.moveLimitMs = 1000;
    const std::string pid = dir.path("launcher-pid");
    ProgramLaunch stopping;
    stopping.launcher = arena_test::launcherImage(dir.script(
        "stopping-launch", "echo $$ > " + pid + "\n" + sends(launch::Ready) + awaitsTurn() +
                               sends(launch::Started) + "kill -STOP $$\n"));
    launch = &stopping;
    const PlayerSpec player = program("/bin/true");
    const auto start = std::chrono::steady_clock::now();
    const PlayedGame game = play(player, kStupid);
    const auto took = std::chrono::steady_clock::now() - start;
    const TeamResult &out = game.record.result.teams[0];
    EXPECT_EQ(game.failure, "");
    EXPECT_EQ(out.verdict, Verdict::TimedOut) << tincta::verdictName(out.verdict);
    EXPECT_EQ(out.outTurn, 0);
    // Nobody knows when the program ended: nothing is said of it.
    EXPECT_EQ(out.outWords.rfind("timed out: the end of its program was not reported within ", 0),
              0u)
        << out.outWords;
    EXPECT_GE(took, std::chrono::milliseconds(2000)) << "the limit and its grace";
    EXPECT_LT(took, std::chrono::seconds(10));
    EXPECT_TRUE(arena_test::processEnds(std::stoll(dir.read("launcher-pid"))));
    const Verdict other = game.record.result.teams[1].verdict;
    EXPECT_TRUE(other == Verdict::EqualPairs || other == Verdict::FieldCovered);

    // Stopped with the run's Ctrl-C coming while the arena waits for it:
    // the run stops at once.
    limits.moveLimitMs = 60000;
    fs::remove(pid);
    InterruptGuard guard(2);
    std::thread interrupter([&] {
        for (;;) {
            const std::string held = dir.read("launcher-pid");
            std::ifstream stat("/proc/" + std::to_string(held.empty() ? 0 : std::stoll(held)) +
                               "/stat");
            std::string number, name, state;
            if (stat >> number >> name >> state && state == "T")
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        guard.interrupt(SIGINT);
    });
    const auto again = std::chrono::steady_clock::now();
    const PlayedGame interrupted = play(player, kStupid, false, &guard);
    interrupter.join();
    EXPECT_TRUE(interrupted.interrupted);
    EXPECT_LT(std::chrono::steady_clock::now() - again, std::chrono::seconds(10));
    EXPECT_TRUE(arena_test::processEnds(std::stoll(dir.read("launcher-pid"))));
}

TEST_F(PlayGame, AFolderOverItsLimitIsEmptiedBeforeTheOtherSeatPlays) {
    // Without a sandbox the seats' folders share one file system: what one
    // program leaves over its limit must be gone by the time the other
    // seat's program runs. The other looks at it at each of its turns.
    ProgramLaunch small;
    small.launcher = arena_test::launcherImage(findLauncher());
    limits.diskMiB = 1;  // 1 MiB and 64 files
    launch = &small;
    const std::string seen = dir.path("seen");
    const std::string watcher = dir.script(
        "watcher", "echo \"$(ls -A ../team0 | wc -l) $(du -sk ../team0 | cut -f1)\" >> " + seen +
                       "\n" + arena_test::neighbourScript());
    struct Case {
        const char *name;
        const char *fill;
    };
    const Case cases[] = {
        {"bytes", "dd if=/dev/zero of=fill bs=1048576 count=3 2>/dev/null"},
        {"files", "i=0; while [ $i -lt 100 ]; do : > f$i; i=$((i+1)); done"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(seen);
        for (const char *seat : {"work/team0", "work/team1"})
            fs::remove_all(dir.path(seat));
        const std::string filler =
            dir.script(std::string("filler-") + c.name,
                       std::string(c.fill) + "\n" + arena_test::neighbourScript());
        const PlayedGame game = play(program(filler), program(watcher));
        const TeamResult &out = game.record.result.teams[0];
        EXPECT_EQ(out.verdict, Verdict::BadFolder) << tincta::verdictName(out.verdict);
        EXPECT_EQ(out.outTurn, 2);
        std::istringstream looks(dir.read("seen"));
        long long entries = -1, kib = -1;
        ASSERT_TRUE(looks >> entries >> kib) << "the watcher never looked";
        EXPECT_EQ(entries, 0) << "the other seat saw what was left over the limit";
        EXPECT_LT(kib, 1024);
    }
}

TEST_F(PlayGame, KeepsEachTurnsStandardErrorAndSaysHowAProgramWentOut) {
    // Each plays two moves, talking on standard error, and fails in its
    // third; without records, as a run without --out plays.
    // The seat's folder stays between the games of this test, so each
    // counts its moves in a file of its own.
    const auto count = [](const std::string &file) {
        return "n=$(cat " + file + " 2>/dev/null || echo 0); echo $((n + 1)) > " + file +
               "\necho \"move $n\" >&2\n";
    };
    struct Case {
        const char *name;
        const char *failure;
        const char *words;
        const char *tail;  // the last lines of its standard error in that turn
    };
    const Case cases[] = {
        {"python", "exec python3 -c 'import sys; sys.stderr.write(\"thinking\\n\"); 1 / 0'",
         "no answer: its program exited with status 1 and wrote no tincta.out",
         "  File \"<string>\", line 1, in <module>\nZeroDivisionError: division by zero"},
        {"crash", "kill -SEGV $$", "no answer: its program was killed by SIGSEGV", "move 2"},
        {"prints", "echo 3; exit 0",
         "no answer: its program wrote to standard output but not to tincta.out", "move 2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string body = count(std::string("moves-") + c.name) +
                                 "if [ \"$n\" -ge 2 ]; then " + c.failure + "; fi\n" +
                                 arena_test::neighbourScript();
        const PlayedGame game = play(program(dir.script(c.name, body)), kStupid);
        const TeamResult &team = game.record.result.teams[0];
        ASSERT_EQ(team.outTurn, 4);
        EXPECT_EQ(team.outWords, c.words);
        EXPECT_EQ(team.stderrTail.substr(team.stderrTail.size() - std::strlen(c.tail)), c.tail)
            << team.stderrTail;
        // Every turn keeps the mover's own output, without the launcher's
        // mark; the built-in player has none.
        ASSERT_EQ(game.record.errors.size(), game.record.turns.size());
        EXPECT_EQ(game.record.errors[0], "move 0\n");
        EXPECT_EQ(game.record.errors[1], "");
        EXPECT_EQ(game.record.errors[2], "move 1\n");
        EXPECT_EQ(game.record.errors[4].rfind("move 2\n", 0), 0u) << game.record.errors[4];
    }
}

TEST_F(PlayGame, AnInterruptEndsTheRunningProgramAtOnce) {
    limits.moveLimitMs = 60000;
    const std::string stuck =
        dir.script("stuck", "echo $$ > " + dir.path("pid") + "\nexec sleep 60");
    InterruptGuard guard(2);  // one slot for each seat of game slot 0
    std::thread interrupter([&] {
        // Once the program runs, as Ctrl-C would.
        while (dir.read("pid").empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        guard.interrupt(SIGINT);
    });
    const auto start = std::chrono::steady_clock::now();
    const PlayedGame game = play(program(stuck), kStupid, false, &guard);
    const auto took = std::chrono::steady_clock::now() - start;
    interrupter.join();
    EXPECT_TRUE(game.interrupted);
    EXPECT_TRUE(guard.interrupted());
    EXPECT_EQ(guard.signal(), SIGINT);
    EXPECT_LT(took, std::chrono::seconds(20)) << "the program was not ended";
    EXPECT_TRUE(arena_test::processEnds(std::stoll(dir.read("pid"))));

    // Once the run is interrupted, no game plays another turn.
    const PlayedGame next = play(kStupid, program(stuck), false, &guard);
    EXPECT_TRUE(next.interrupted);
    EXPECT_TRUE(next.record.turns.empty());
}

}  // namespace
}  // namespace arena

namespace arena {
namespace {

TEST_F(PlayGame, TellsTheSignalThatEndedAProgramAndTheCpuTimeOfEachMove) {
    // Plays two moves, burning CPU in a child it waits for, then dies.
    const std::string dies =
        dir.script("dies", "n=$(cat " + dir.path("count") +
                               " 2>/dev/null || echo 0)\n"
                               "echo $((n + 1)) > " +
                               dir.path("count") +
                               "\n"
                               "if [ \"$n\" -ge 2 ]; then kill -SEGV $$; fi\n"
                               "sh -c 'i=0; while [ $i -lt 20000 ]; do i=$((i+1)); done'\n(\n" +
                               arena_test::neighbourScript() + "\n)");
    const PlayedGame game = play(program(dies), kStupid);
    const TeamResult &team = game.record.result.teams[0];
    EXPECT_EQ(team.verdict, Verdict::NoAnswer);
    EXPECT_EQ(team.signal, "SIGSEGV");
    EXPECT_EQ(team.outTurn, 4);
    ASSERT_EQ(team.cpuMs.size(), team.moveMs.size());
    // The child's counting loop is the program's own CPU time.
    EXPECT_GT(team.cpuMs[0], 1.0);
    EXPECT_TRUE(game.record.result.teams[1].cpuMs.empty()) << "the built-in player runs no program";
    EXPECT_EQ(game.record.result.teams[1].signal, "");
    EXPECT_EQ(game.record.turns[4].move.signal, SIGSEGV);
}

}  // namespace
}  // namespace arena
