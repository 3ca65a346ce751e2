// Resuming a results file (--results) that holds every game of its plan:
// the whole file read, each game found among the planned ones and counted,
// nothing played. The file is written once, in the setup, with game lines
// of the size a game of the greedy players has.
#include "arena/cli/arena_options.h"
#include "arena/cli/run_tournament.h"
#include "arena/plan/tournament_plan.h"
#include "arena/results/game_result.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace arena {
namespace {

ArenaOptions resumeOptions(long long games, const std::string &file) {
    ArenaOptions options;
    options.players = {"stupid", "stupid"};
    options.games = static_cast<int>(games);
    options.gamesGiven = true;
    options.resultsFile = file;
    options.jobs = 1;
    return options;
}

// The files made, removed when the benchmarks end.
struct MadeFiles {
    std::map<long long, std::string> paths;
    ~MadeFiles() {
        for (const auto &[games, path] : paths)
            std::filesystem::remove(path);
    }
};

// The file of a finished run of `games` games, made once per size.
const std::string &resultsFile(long long games) {
    static MadeFiles files;
    std::map<long long, std::string> &made = files.paths;
    auto found = made.find(games);
    if (found != made.end())
        return found->second;
    const std::string path =
        (std::filesystem::temp_directory_path() / ("arena-resume-bench-" + std::to_string(games) +
                                                   "-" + std::to_string(::getpid()) + ".jsonl"))
            .string();
    // The plan that those options make.
    RunPlan run;
    run.gamesPerPair = static_cast<int>(games + games % 2);
    TournamentPlan plan;
    std::string error;
    planTournament(run, {"stupid", "stupid"}, {}, false, &plan, &error);
    std::ofstream out(path, std::ios::trunc);
    for (long long position = 0; position < plan.schedule.size(); ++position) {
        const ScheduledGame scheduled = plan.schedule.at(position);
        GameResult game;
        game.id = plan.identities.gameId(scheduled.map, scheduled.seats[0], scheduled.seats[1]);
        game.index = scheduled.index;
        game.map = scheduled.map;
        game.seed = 1 + static_cast<std::uint32_t>(scheduled.map);
        game.turns = 150;
        for (int team = 0; team < 2; ++team) {
            TeamResult &side = game.teams[team];
            side.player = plan.players[static_cast<std::size_t>(scheduled.seats[team])].name;
            side.playerIndex = scheduled.seats[team];
            side.score = team == static_cast<int>(position % 2) ? 1000 : 845;
            side.outTurn = 148 + team;
            side.verdict = tincta::Verdict::FieldCovered;
            for (int move = 0; move < 75; ++move)
                side.moveMs.push_back(0.001 * ((position * 7 + move * 13) % 97 + 2));
        }
        out << gameLine(game) << "\n";
    }
    out.flush();
    made.emplace(games, path);
    return made.at(games);
}

// Games read per second when a run resumes a file that holds all its games.
void BM_ResumeResultsFile(benchmark::State &state) {
    const long long games = state.range(0);
    const std::string &file = resultsFile(games);
    for (auto _ : state) {
        std::ostringstream out;
        std::ostringstream err;
        if (runTournament(resumeOptions(games, file), out, err, false) != 0 ||
            out.str().rfind(std::to_string(games) + " games\n", 0) != 0) {
            state.SkipWithError(("the run did not count every game: " + err.str()).c_str());
            break;
        }
    }
    state.counters["games/s"] = benchmark::Counter(static_cast<double>(state.iterations() * games),
                                                   benchmark::Counter::kIsRate);
    state.counters["file MiB"] = static_cast<double>(std::filesystem::file_size(file)) / (1 << 20);
}
BENCHMARK(BM_ResumeResultsFile)
    ->Arg(10000)
    ->Arg(100000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

#ifdef ARENA_PROGRAM
// The arena program's peak memory while it resumes such a file: it grows
// with the games planned (their keys), not with the file.
void BM_ResumePeakMemory(benchmark::State &state) {
    const long long games = state.range(0);
    const std::string &file = resultsFile(games);
    long peakKib = 0;
    for (auto _ : state) {
        const std::string gamesText = std::to_string(games);
        const pid_t pid = ::fork();
        if (pid == 0) {
            std::freopen("/dev/null", "w", stdout);
            ::execl(ARENA_PROGRAM, ARENA_PROGRAM, "--jobs", "1", "--games", gamesText.c_str(),
                    "--results", file.c_str(), "stupid", "stupid", static_cast<char *>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        struct rusage usage {};
        if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            state.SkipWithError("the arena program did not resume the file");
            break;
        }
        peakKib = usage.ru_maxrss;
    }
    state.counters["peak MiB"] = static_cast<double>(peakKib) / 1024;
}
BENCHMARK(BM_ResumePeakMemory)
    ->Arg(10000)
    ->Arg(100000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
#endif

}  // namespace
}  // namespace arena
