// One program turn as the arena plays it: through the seat's launcher, with
// and without the sandbox, beside a bare start of the same program. The
// launcher and the sandbox are made once per seat and game, so a turn costs
// one start of the program inside them.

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
        fs::permissions(path, fs::perms::owner_all | fs::perms::others_exec);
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
    SeatSettings settings;
    settings.command = {TINCTA_ANSWER_PLAYER};
    settings.dir = scratch.path + "/seat";
    fs::create_directory(settings.dir);
    settings.launcher = findLauncher();
    if (sandboxed) {
        settings.bwrap = findBubblewrap();
        std::string error;
        if (!checkSandbox(settings.bwrap, scratch.path, &error)) {
            state.SkipWithError("bubblewrap cannot make its sandbox here");
            return;
        }
        settings.sandbox.seatDir = settings.dir;
        settings.sandbox.visible = {fs::path(TINCTA_ANSWER_PLAYER).parent_path().string()};
        settings.sandbox.hidden = {};
        settings.sandbox.asRoot = ::geteuid() == 0;
        settings.sandbox.uid = settings.limits.uidBase;
        if (settings.sandbox.asRoot)
            fs::permissions(settings.dir, fs::perms::all);
    }
    SeatRunner runner(settings);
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
