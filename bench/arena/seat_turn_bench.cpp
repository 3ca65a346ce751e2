// One program turn as the arena plays it: through the seat's launcher, with
// and without the sandbox, beside the floor, a bare start of the same
// program with posix_spawn and waitpid, all on one processor. The launcher and the sandbox are
// made once per seat and game, so a turn costs one start of the program
// inside them, with the exchange files and the answer around it.

#include "arena/play/game_pool.h"
#include "arena/play/processor_slots.h"
#include "arena/play/sandbox.h"
#include "arena/play/seat_runner.h"
#include "referee/core/tincta_manager.h"
#include "referee/players/exchange_files.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace arena {
namespace {

namespace fs = std::filesystem;

// A folder of its own in the temporary directory (TMPDIR, or /tmp), whose
// file system a turn's exchange files cost the time of.
class Folder {
public:
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "arena-bench-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    std::string path;
};

// As in a run with a job for each processor: the arena's thread of a game
// slot, its launcher and its programs all on the slot's one processor. Each
// benchmark first keeps to it, so that the floor runs where the turns run.
const std::vector<int> &slotProcessor() {
    static const std::vector<int> first = processorSlots(usableCpus()).front();
    return first;
}

void keepToSlot() {
    const cpu_set_t set = processorSet(slotProcessor());
    ::sched_setaffinity(0, sizeof set, &set);
}

// The answer program started in `dir` and waited for, nothing else: the
// floor. Its answer from the start before is removed first, and untimed, as
// a turn's is, since on some file systems a file written over costs more
// than a new one.
bool bareStart(const std::string &dir) {
    char *argv[] = {const_cast<char *>(TINCTA_ANSWER_PLAYER), nullptr};
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    pid_t pid;
    const int failed = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ);
    ::posix_spawn_file_actions_destroy(&actions);
    int status;
    return failed == 0 && ::waitpid(pid, &status, 0) == pid;
}

// Times `bareStart` alone.
bool timedBareStart(const std::string &dir, std::chrono::steady_clock::duration *took) {
    ::unlink((dir + "/tincta.out").c_str());
    const auto start = std::chrono::steady_clock::now();
    const bool started = bareStart(dir);
    *took = std::chrono::steady_clock::now() - start;
    return started;
}

void BM_BareStart(benchmark::State &state) {
    keepToSlot();
    Folder scratch;
    for (auto _ : state) {
        std::chrono::steady_clock::duration took;
        if (!timedBareStart(scratch.path, &took)) {
            state.SkipWithError("cannot start the program");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(took).count());
    }
}
BENCHMARK(BM_BareStart)->Unit(benchmark::kMicrosecond)->UseManualTime();

// One seat of a game, with or without the sandbox, that plays whole turns:
// exchange files, start, wait, answer.
class Seat {
public:
    explicit Seat(bool sandboxed) {
        keepToSlot();
        std::string error;
        launch.launcher = LauncherImage::read(findLauncher(), &error);
        if (!launch.launcher) {
            why = error;
            return;
        }
        launch.slotProcessors = {slotProcessor()};
        if (sandboxed) {
            launch.bwrap = findBubblewrap();
            if (!checkSandbox(launch.bwrap, &error)) {
                why = "bubblewrap cannot make its sandbox here";
                return;
            }
            // As root, the program runs as a user of its own.
            launch.firstUid = launch.limits.uidBase;
        }
        const PlayerSpec player = {"answer", tincta::kProgramPlayer, TINCTA_ANSWER_PLAYER};
        const std::string dir = scratch.path + "/seat";
        fs::create_directory(dir);
        runner = std::make_unique<SeatRunner>(seatSettings(launch, player, 0, 0, dir));
        std::srand(1);
        field = tincta::fieldToText(tincta::randomField());
    }

    // Empty once a turn was played well.
    std::string turn() {
        if (!runner)
            return why;
        tincta::MoveRecord move;
        const bool prepared = runner->prepare(field, move);
        if (prepared)
            runner->run(move);
        if (!prepared || move.failure != tincta::Verdict::None || runner->readAnswer() != 2)
            return "the program gave no answer";
        return std::string();
    }

private:
    Folder scratch;
    ProgramLaunch launch;
    std::unique_ptr<SeatRunner> runner;
    std::string field;
    std::string why;
};

// A whole turn through a seat. Argument 1 runs it in the sandbox.
void BM_SeatTurn(benchmark::State &state) {
    Seat seat(state.range(0) == 1);
    for (auto _ : state) {
        const std::string failed = seat.turn();
        if (!failed.empty()) {
            state.SkipWithError(failed.c_str());
            break;
        }
    }
}
BENCHMARK(BM_SeatTurn)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A seat's turn and a bare start in turn, so that a machine whose speed
// drifts meanwhile moves both alike: the time is the turn's, and
// "per_floor" the turns' time over the bare starts'.
void BM_SeatTurnOverFloor(benchmark::State &state) {
    using Clock = std::chrono::steady_clock;
    Seat seat(state.range(0) == 1);
    Folder bare;
    Clock::duration turns{};
    Clock::duration floors{};
    for (auto _ : state) {
        Clock::duration floor;
        const bool started = timedBareStart(bare.path, &floor);
        const Clock::time_point start = Clock::now();
        const std::string failed = seat.turn();
        const Clock::duration turn = Clock::now() - start;
        if (!started || !failed.empty()) {
            state.SkipWithError(started ? failed.c_str() : "cannot start the program");
            break;
        }
        floors += floor;
        turns += turn;
        state.SetIterationTime(std::chrono::duration<double>(turn).count());
    }
    if (floors.count() > 0)
        state.counters["per_floor"] =
            std::chrono::duration<double>(turns) / std::chrono::duration<double>(floors);
}
BENCHMARK(BM_SeatTurnOverFloor)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseManualTime();

}  // namespace
}  // namespace arena
