// One program turn as the arena plays it: through the seat's launcher, with
// and without the sandbox, beside the floor, a bare start of the same
// program with posix_spawn and waitpid. The launcher and the sandbox are
// made once per seat and game, so a turn costs one start of the program
// inside them, with the exchange files and the answer around it.

#include "exchange_files.h"
#include "sandbox.h"
#include "seat_runner.h"
#include "tincta_manager.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace arena {
namespace {

namespace fs = std::filesystem;

class Folder {
public:
    Folder() {
        char pattern[] = "/tmp/arena-bench-XXXXXX";
        path = ::mkdtemp(pattern);
    }
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    std::string path;
};

// The answer program started and waited for, nothing else.
void BM_BareStart(benchmark::State &state) {
    char *argv[] = {const_cast<char *>(TINCTA_ANSWER_PLAYER), nullptr};
    for (auto _ : state) {
        pid_t pid;
        if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0) {
            state.SkipWithError("cannot start the program");
            break;
        }
        int status;
        ::waitpid(pid, &status, 0);
    }
}
BENCHMARK(BM_BareStart)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A whole turn through a seat: exchange files, start, wait, answer. Argument
// 1 runs it in the sandbox.
void BM_SeatTurn(benchmark::State &state) {
    const bool sandboxed = state.range(0) == 1;
    Folder scratch;
    ProgramLaunch launch;
    launch.launcher = findLauncher();
    if (sandboxed) {
        launch.bwrap = findBubblewrap();
        std::string error;
        if (!checkSandbox(launch.bwrap, &error)) {
            state.SkipWithError("bubblewrap cannot make its sandbox here");
            return;
        }
        // As root, the program runs as a user of its own.
        launch.firstUid = launch.limits.uidBase;
    }
    const PlayerSpec player = {"answer", tincta::kProgramPlayer, TINCTA_ANSWER_PLAYER};
    const std::string dir = scratch.path + "/seat";
    fs::create_directory(dir);
    SeatRunner runner(seatSettings(launch, player, 0, 0, dir));
    std::srand(1);
    const std::string field = tincta::fieldToText(tincta::randomField());
    for (auto _ : state) {
        tincta::MoveRecord move;
        const bool prepared = runner.prepare(field, move);
        if (prepared)
            runner.run(move);
        if (!prepared || move.failure != tincta::Verdict::None || runner.readAnswer() != 2) {
            state.SkipWithError("the program gave no answer");
            break;
        }
    }
}
BENCHMARK(BM_SeatTurn)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace arena
