#include "arena/cli/arena_options.h"
#include "arena/cli/run_tournament.h"
#include "arena/plan/maps.h"
#include "arena/plan/play_order.h"
#include "arena/play/interrupt_guard.h"
#include "arena/play/play_game.h"
#include "arena/play/seat_runner.h"
#include "arena/play/time_left.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace arena {
namespace {

constexpr int kGamesPerRun = 16;

// Games per second of the greedy player against itself, as a whole run of
// the arena plays them: maps drawn, games side by side on state.range(0)
// threads, standings at the end.
void BM_StupidGames(benchmark::State &state) {
    ArenaOptions options;
    options.players = {"stupid", "stupid"};
    options.games = kGamesPerRun;
    options.jobs = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::ostringstream out;
        std::ostringstream err;
        if (runTournament(options, out, err, false) != 0)
            state.SkipWithError(err.str().c_str());
        benchmark::DoNotOptimize(out.str());
    }
    state.counters["games/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kGamesPerRun, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StupidGames)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond);

// The cost of making the results file durable as a run goes on: a run of
// state.range(0) greedy games (the fastest there are, so the most lines a
// second) on state.range(1) jobs, with --results to a fresh file in
// TMPDIR, without durable points and with them (fdatasync at most every
// second and at the end). The runs go without, with, with, without, so
// that a machine whose speed drifts moves both alike. Reported: the
// seconds of a run each way and their ratio; on a shared machine take the
// median of several repetitions.
void BM_DurableResultsOverNone(benchmark::State &state) {
    const std::string file = (std::filesystem::temp_directory_path() /
                              ("arena-durable-bench-" + std::to_string(::getpid()) + ".jsonl"))
                                 .string();
    ArenaOptions options;
    options.players = {"stupid", "stupid"};
    options.games = static_cast<int>(state.range(0));
    options.gamesGiven = true;
    options.jobs = static_cast<int>(state.range(1));
    options.resultsFile = file;
    double seconds[2] = {0.0, 0.0};
    for (auto _ : state) {
        for (const bool sync : {false, true, true, false}) {
            std::filesystem::remove(file);
            options.syncResults = sync;
            std::ostringstream out;
            std::ostringstream err;
            const auto start = std::chrono::steady_clock::now();
            if (runTournament(options, out, err, false) != 0) {
                state.SkipWithError(err.str().c_str());
                break;
            }
            seconds[sync] +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
    }
    std::filesystem::remove(file);
    const double runs = 2.0 * static_cast<double>(state.iterations());
    state.counters["s without"] = seconds[0] / runs;
    state.counters["s durable"] = seconds[1] / runs;
    state.counters["x without"] = seconds[0] > 0 ? seconds[1] / seconds[0] : 0.0;
}
BENCHMARK(BM_DurableResultsOverNone)
    ->Args({100000, 4})
    ->UseRealTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

// One estimate of the time left, as the progress bar asks for it after
// each game: the games to come played out on the jobs, here 20000 of them
// (the most that is played out) among 45 pairs, 8 of them running.
void BM_TimeLeft(benchmark::State &state) {
    const Schedule schedule(10, 229);  // 45 pairs, 20610 games
    const PlayOrder order(schedule);
    TimeLeft estimate(order, 8);
    double now = 0.0;
    for (long long k = 0; k < 618; ++k) {
        estimate.started(order.at(k), now);
        if (k >= 8)
            estimate.ended(order.at(k - 8), now += 0.5 + (k % 7) * 0.1);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(estimate.secondsLeft(now));
}
BENCHMARK(BM_TimeLeft)->Unit(benchmark::kMicrosecond);

#ifdef LOOKAHEAD_PROGRAM
// The wall time of one game of the sample search program against the
// greedy player, on the referee's own field, the program in seat 0.
void BM_LookaheadGame(benchmark::State &state) {
    const GameMap map = seededMap(1);
    const PlayerSpec lookahead = {"lookahead", tincta::kProgramPlayer, LOOKAHEAD_PROGRAM};
    const PlayerSpec stupid = {"stupid", tincta::kBuiltInPlayer, ""};
    std::string work = (std::filesystem::temp_directory_path() / "arena-bench-XXXXXX").string();
    if (!::mkdtemp(work.data())) {
        state.SkipWithError("no directory for the game");
        return;
    }
    ProgramLaunch launch;
    std::string error;
    launch.launcher = LauncherImage::read(findLauncher(), &error);
    if (!launch.launcher) {
        state.SkipWithError(error.c_str());
        return;
    }
    InterruptGuard guard(2);
    GameSetup setup;
    setup.launch = &launch;
    setup.guard = &guard;
    setup.gameMap = &map;
    setup.seats[0] = &lookahead;
    setup.seats[1] = &stupid;
    setup.workDir = work;
    int turns = 0;
    double programMs = 0.0;
    for (auto _ : state) {
        const PlayedGame game = playGame(setup);
        turns = game.record.result.turns;
        programMs = 0.0;
        for (double ms : game.record.result.teams[0].moveMs)
            programMs += ms;
        programMs /= static_cast<double>(game.record.result.teams[0].moveMs.size());
    }
    std::filesystem::remove_all(work);
    state.counters["turns"] = turns;
    state.counters["ms/program move"] = programMs;
}
BENCHMARK(BM_LookaheadGame)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);
#endif

}  // namespace
}  // namespace arena
