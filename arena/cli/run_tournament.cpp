#include "run_tournament.h"

#include "arena_main.h"
#include "arena_options.h"
#include "child_processes.h"
#include "exit_status.h"
#include "game_folder.h"
#include "game_pool.h"
#include "index_page.h"
#include "interrupt_guard.h"
#include "preflight.h"
#include "processor_slots.h"
#include "program_setup.h"
#include "progress_bar.h"
#include "scratch_space.h"
#include "standings.h"
#include "standings_table.h"
#include "summary.h"
#include "tournament_plan.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace arena {

namespace {

std::string compact(const QJsonObject &object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

// The path of a regular file that a standard stream writes to, or empty.
std::string regularFileOf(int fd) {
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return std::string();
    std::error_code error;
    const fs::path path = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
    return error ? std::string() : path.string();
}

// The arena's own places, which no sandbox shows: the scratch directory,
// the records and the regular files that its results and messages go to.
std::vector<std::string> arenaPlaces(const ArenaOptions &options, const std::string &scratch) {
    std::vector<std::string> places = {scratch};
    std::error_code failure;
    if (!options.outDir.empty())
        places.push_back(fs::absolute(options.outDir, failure).lexically_normal().string());
    for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        const std::string file = regularFileOf(fd);
        if (!file.empty())
            places.push_back(file);
    }
    return places;
}

// Where the games of a run go as they end: the standings, the JSON lines,
// the records under --out and the progress bar.
class RunOutputs : public GameSink {
public:
    RunOutputs(const ArenaOptions &options, InterruptGuard &guard, long long planned,
               std::ostream &out, std::ostream &err, bool showProgress)
        : options(options), guard(guard), out(out), err(err),
          progress(err, static_cast<int>(planned), showProgress) {
        if (!options.outDir.empty())
            index = std::make_unique<IndexPage>(options.outDir);
        progress.show(0);
    }

    bool gameEnded(const GameSetup &setup, const PlayedGame &played) override;

    // Writes the summary, the table and the run's page. False when results
    // or records were lost.
    bool finish(long long planned, const QJsonObject &settings);

    int done = 0;

private:
    bool checkWritten();

    const ArenaOptions &options;
    InterruptGuard &guard;
    std::ostream &out;
    std::ostream &err;
    ProgressBar progress;
    Standings standings;
    std::unique_ptr<IndexPage> index;  // the run's page, with --out
    std::mutex resultsLock;            // guards what follows, and `out` and `err` in a game
    bool recordsFailed = false;
    bool writeFailed = false;
};

bool RunOutputs::gameEnded(const GameSetup &setup, const PlayedGame &played) {
    const GameResult &result = played.record.result;
    std::string error;
    const bool recorded =
        setup.recordDir.empty() ||
        (writeGameFolder(setup.recordDir, setup.gameMap->field, played.record, &error) &&
         !played.traceLost);
    const std::lock_guard<std::mutex> lock(resultsLock);
    const bool listed = !index || index->addGame(gameObject(result));
    if ((!recorded || !listed) && !recordsFailed) {
        err << "arena: cannot write the records of a game in '" << setup.recordDir << "'\n";
        recordsFailed = true;
    }
    standings.add(result);
    // Each line goes out whole as soon as its game ends, so that an
    // interrupted run leaves complete lines behind.
    if (options.json) {
        out << gameLine(result) << "\n";
        if (!checkWritten())
            return false;
    }
    progress.show(++done);
    return true;
}

// Called after each write of results.
bool RunOutputs::checkWritten() {
    if (writeFailed)
        return false;
    std::string error;
    if (flushed(out, &error))
        return true;
    writeFailed = true;
    // A reader that went away has interrupted the run already, which says
    // enough.
    if (!guard.interrupted())
        err << "arena: cannot write the results: " << error << "\n";
    return false;
}

bool RunOutputs::finish(long long planned, const QJsonObject &settings) {
    progress.finish();
    const bool interrupted = guard.interrupted();
    if (interrupted)
        err << "arena: interrupted; " << done << " of " << planned << " games played\n";
    const QJsonObject summary =
        summaryObject(standings, static_cast<int>(planned), interrupted, settings);
    if (index && !index->finish(summary)) {
        err << "arena: cannot write '" << options.outDir << "/index.html'\n";
        recordsFailed = true;
    }
    if (options.json)
        out << compact(summary) << "\n";
    else
        out << standingsTable(standings);
    checkWritten();
    return !recordsFailed && !writeFailed;
}

// Whether TMPDIR names a directory for the games; says why not on `err`.
bool temporaryDirectoryOk(std::ostream &err) {
    std::error_code error;
    const fs::path temp = fs::temp_directory_path(error);
    if (!error && !temp.empty())
        return true;
    const char *named = std::getenv("TMPDIR");
    err << "arena: no directory for the games: ";
    if (named && *named)
        err << "TMPDIR '" << named << "' is missing or not a directory";
    else
        err << error.message();
    err << "; set TMPDIR to a directory\n";
    return false;
}

}  // namespace

int runTournament(const ArenaOptions &options, std::ostream &out, std::ostream &err,
                  bool showProgress) {
    TournamentPlan plan;
    std::string error;
    if (!planTournament(options, &plan, &error)) {
        err << "arena: " << error << "\n";
        return kExitUsage;
    }
    if (!options.outDir.empty()) {
        std::error_code failure;
        fs::create_directories(options.outDir, failure);
        if (failure || !fs::is_directory(options.outDir)) {
            err << "arena: cannot make directory '" << options.outDir
                << "': " << (failure ? failure.message() : "not a directory") << "\n";
            return kExitUsage;
        }
    }
    if (!temporaryDirectoryOk(err))
        return kExitFailed;
    const ScratchSpace scratch;
    if (scratch.path().empty()) {
        err << "arena: cannot make a directory for the games in " << fs::temp_directory_path()
            << "; set TMPDIR to a writable directory\n";
        return kExitFailed;
    }

    int jobs = options.jobs > 0 ? options.jobs : usableProcessors();
    jobs = static_cast<int>(std::max(1LL, std::min<long long>(jobs, plan.schedule.size())));
    plan.settings.jobs = jobs;

    RunGames games;
    ProgramSetup programs;
    int status = 0;
    if (!programs.make(options, jobs, arenaPlaces(options, scratch.path()), plan.players,
                       &games.launch, err, &error, &status)) {
        err << "arena: " << error << "\n";
        return status;
    }
    status = 0;
    scratch.removeWhenArenaEnds(games.launch.launcher, programs.cgroupFolders());
    plan.settings.seatCgroups = programs.cgroupVersion();

    games.schedule = plan.schedule;
    games.maps = plan.maps;
    games.players = plan.players;
    games.startLimitMs = options.startLimitMs;
    games.moveLimitMs = options.moveLimitMs;
    games.stderrLimit = options.stderrLimit;
    games.scratch = scratch.path();
    games.outDir = options.outDir;

    // What a program leaves behind after its launcher died is handed to the
    // arena, and ended.
    becomeSubreaper();
    if (!preflight(games, &error)) {
        err << "arena: " << error << "\n";
        killStrays();
        return kExitUsage;
    }
    {
        InterruptGuard guard(2 * jobs);
        const long long planned = plan.schedule.size();
        RunOutputs outputs(options, guard, planned, out, err, showProgress);
        GamePool pool(games, jobs, guard, outputs, err);
        pool.run();
        const bool written = outputs.finish(planned, settingsObject(plan.settings));
        if (guard.interrupted())
            status = 128 + guard.signal();
        else if (!written || pool.failed())
            status = kExitFailed;
    }
    killStrays();
    return status;
}

}  // namespace arena
