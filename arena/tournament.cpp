#include "tournament.h"

#include "arena_main.h"
#include "arena_options.h"
#include "child_processes.h"
#include "game_records.h"
#include "interrupt_guard.h"
#include "maps.h"
#include "play_game.h"
#include "player_command.h"
#include "progress_bar.h"
#include "sandbox.h"
#include "schedule.h"
#include "seat_folder.h"
#include "seat_runner.h"
#include "standings.h"
#include "standings_report.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace arena {

namespace {

// Names show up in the standings, so a player given twice gets a second
// name: "stupid" and "stupid#2".
std::vector<PlayerSpec> playerSpecs(const std::vector<std::string> &texts) {
    const std::string here = fs::current_path().string();
    std::map<std::string, int> seen;
    std::vector<PlayerSpec> players;
    for (const std::string &text : texts) {
        PlayerSpec entry;
        const int count = ++seen[text];
        entry.name = count == 1 ? text : text + "#" + std::to_string(count);
        if (text == "stupid") {
            entry.kind = tincta::kBuiltInPlayer;
        } else {
            entry.kind = tincta::kProgramPlayer;
            entry.command = absoluteCommand(text, here);
        }
        players.push_back(entry);
    }
    return players;
}

std::string gameDirName(int index) {
    char name[32];
    std::snprintf(name, sizeof name, "game-%06d", index);
    return name;
}

// A directory of its own for the programs of each game, removed at the end.
// It is the arena's alone (mode 0700): each seat's folder in it is the only
// place below it that the seat's program is given.
class ScratchRoot {
public:
    ScratchRoot() {
        std::error_code error;
        std::string pattern = (fs::temp_directory_path(error) / "arena-XXXXXX").string();
        if (!error && ::mkdtemp(pattern.data()))
            root = fs::absolute(pattern, error).string();
    }
    ~ScratchRoot() {
        std::error_code error;
        if (!root.empty())
            fs::remove_all(root, error);
    }
    const std::string &path() const { return root; }

private:
    std::string root;
};

// Draws or reads the maps of the run, on this one thread: the generator is
// shared by the whole process. Nothing when a map file does not open.
std::optional<std::vector<GameMap>> runMaps(const ArenaOptions &options, std::ostream &err) {
    std::vector<GameMap> files;
    for (const std::string &path : options.maps) {
        std::optional<GameMap> map = mapFromFile(path);
        if (!map) {
            err << "arena: cannot open map file '" << path << "'\n";
            return std::nullopt;
        }
        files.push_back(*map);
    }
    int gamesPerPair = options.games + options.games % 2;
    if (!files.empty() && !options.gamesGiven)
        gamesPerPair = 2 * static_cast<int>(files.size());
    std::vector<GameMap> maps;
    for (int k = 0; k < gamesPerPair / 2; ++k)
        maps.push_back(files.empty() ? seededMap(options.seed + static_cast<std::uint32_t>(k))
                                     : files[k % files.size()]);
    return maps;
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

// How the run starts its programs: the launcher, and with --sandbox a
// bubblewrap that works here and what it must hide. Nothing, after one
// line on `err`, when either is missing.
std::optional<ProgramLaunch> programLaunch(const ArenaOptions &options, const std::string &scratch,
                                           std::ostream &err) {
    ProgramLaunch launch;
    launch.launcher = findLauncher();
    if (launch.launcher.empty()) {
        err << "arena: cannot find its launcher 'arena-launch' beside the arena program; "
               "reinstall the arena\n";
        return std::nullopt;
    }
    if (!options.sandbox)
        return launch;
    launch.bwrap = findBubblewrap();
    const std::string problem = checkSandbox(launch.bwrap, scratch);
    if (!problem.empty()) {
        err << "arena: --sandbox: " << problem << "\n";
        return std::nullopt;
    }
    launch.limits = options.limits;
    launch.hidden.push_back(scratch);
    std::error_code error;
    if (!options.outDir.empty())
        launch.hidden.push_back(fs::absolute(options.outDir, error).lexically_normal().string());
    for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        const std::string file = regularFileOf(fd);
        if (!file.empty())
            launch.hiddenFiles.push_back(file);
    }
    return launch;
}

// The games of one run, handed out to the worker threads in schedule order.
class Tournament {
public:
    Tournament(const ArenaOptions &options, std::vector<GameMap> maps,
               std::vector<PlayerSpec> players, std::vector<ScheduledGame> schedule,
               std::string scratch, ProgramLaunch launch, int jobs, std::ostream &out,
               std::ostream &err, bool showProgress)
        : options(options), maps(std::move(maps)), players(std::move(players)),
          schedule(std::move(schedule)), scratch(std::move(scratch)), launch(std::move(launch)),
          jobs(jobs), out(out), err(err), guard(2 * jobs),
          progress(err, static_cast<int>(this->schedule.size()), showProgress) {}

    // Plays every game, then writes the standings; returns the exit status.
    int run();

private:
    void work(int slot);
    GameSetup setupOf(const ScheduledGame &game, int slot);
    void report(const GameSetup &setup, const PlayedGame &played);

    const ArenaOptions &options;
    const std::vector<GameMap> maps;
    const std::vector<PlayerSpec> players;
    const std::vector<ScheduledGame> schedule;
    const std::string scratch;
    const ProgramLaunch launch;
    const int jobs;
    std::ostream &out;
    std::ostream &err;

    InterruptGuard guard;
    std::atomic<std::size_t> next{0};
    std::mutex resultsLock;  // guards what follows, and `out`, `err`
    ProgressBar progress;
    Standings standings;
    int done = 0;
    bool recordsFailed = false;
    std::atomic<bool> failed{false};  // the arena itself failed in a game
};

int Tournament::run() {
    progress.show(0);
    std::vector<std::thread> threads;
    for (int slot = 0; slot < jobs; ++slot)
        threads.emplace_back(&Tournament::work, this, slot);
    for (std::thread &thread : threads)
        thread.join();
    progress.finish();

    const bool interrupted = guard.interrupted();
    if (interrupted)
        err << "arena: interrupted; " << done << " of " << schedule.size() << " games played\n";
    if (options.json)
        out << summaryLine(standings, static_cast<int>(schedule.size()), interrupted) << "\n";
    else
        out << standingsTable(standings);
    out << std::flush;

    if (interrupted)
        return 128 + guard.signal();
    return recordsFailed || failed ? kExitFailed : 0;
}

void Tournament::work(int slot) {
    while (!guard.interrupted() && !failed) {
        const std::size_t position = next++;
        if (position >= schedule.size())
            return;
        const GameSetup setup = setupOf(schedule[position], slot);
        const PlayedGame played = playGame(setup);
        // Whatever the programs left there, however deep, goes.
        removeName(scratch, gameDirName(setup.index));
        std::error_code error;
        if (played.interrupted || !played.failure.empty()) {
            // Only games that ended keep records; a game in which the arena
            // failed charges no player, and the run stops.
            if (!setup.recordDir.empty())
                fs::remove_all(setup.recordDir, error);
            if (!played.failure.empty()) {
                const std::lock_guard<std::mutex> lock(resultsLock);
                if (!failed.exchange(true))
                    err << "arena: game " << setup.index << " cannot go on: " << played.failure
                        << "; the run stops\n";
            }
            return;
        }
        report(setup, played);
    }
}

GameSetup Tournament::setupOf(const ScheduledGame &game, int slot) {
    GameSetup setup;
    setup.index = game.index;
    setup.map = game.map;
    setup.gameMap = &maps[game.map];
    for (int team = 0; team < 2; ++team) {
        setup.seats[team] = &players[game.seats[team]];
        setup.playerIndex[team] = game.seats[team];
    }
    setup.startLimitMs = options.startLimitMs;
    setup.moveLimitMs = options.moveLimitMs;
    setup.stderrLimit = options.stderrLimit;
    setup.guard = &guard;
    setup.slot = slot;
    setup.launch = &launch;

    std::error_code error;
    setup.workDir = scratch + "/" + gameDirName(game.index);
    fs::create_directory(setup.workDir, error);
    // A sandboxed program's user must be able to reach its seat's folder.
    if (!launch.bwrap.empty() && ::geteuid() == 0)
        fs::permissions(setup.workDir, fs::perms::owner_all | fs::perms::others_exec, error);
    if (!options.outDir.empty()) {
        // A record of an earlier run in the same place would mix with this one.
        setup.recordDir = options.outDir + "/" + gameDirName(game.index);
        fs::remove_all(setup.recordDir, error);
        fs::create_directory(setup.recordDir, error);
    }
    return setup;
}

void Tournament::report(const GameSetup &setup, const PlayedGame &played) {
    const bool recorded =
        setup.recordDir.empty() || writeGameRecords(setup.recordDir, setup.gameMap->field, played);
    const std::lock_guard<std::mutex> lock(resultsLock);
    if (!recorded && !recordsFailed) {
        err << "arena: cannot write the records of a game in '" << setup.recordDir << "'\n";
        recordsFailed = true;
    }
    standings.add(played.result);
    // Each line goes out whole as soon as its game ends, so that an
    // interrupted run leaves complete lines behind.
    if (options.json)
        out << gameLine(played.result) << "\n" << std::flush;
    progress.show(++done);
}

}  // namespace

int runTournament(const ArenaOptions &options, std::ostream &out, std::ostream &err,
                  bool showProgress) {
    std::optional<std::vector<GameMap>> maps = runMaps(options, err);
    if (!maps)
        return kExitUsage;
    const int mapCount = static_cast<int>(maps->size());
    std::vector<PlayerSpec> players = playerSpecs(options.players);
    std::vector<ScheduledGame> schedule =
        shardOf(buildSchedule(static_cast<int>(players.size()), mapCount), options.shardIndex,
                options.shardCount);

    if (!options.outDir.empty()) {
        std::error_code error;
        fs::create_directories(options.outDir, error);
        if (error || !fs::is_directory(options.outDir)) {
            err << "arena: cannot make directory '" << options.outDir
                << "': " << (error ? error.message() : "not a directory") << "\n";
            return kExitUsage;
        }
    }
    const ScratchRoot scratch;
    if (scratch.path().empty()) {
        err << "arena: cannot make a directory for the games in " << fs::temp_directory_path()
            << "\n";
        return kExitFailed;
    }

    std::optional<ProgramLaunch> launch = programLaunch(options, scratch.path(), err);
    if (!launch)
        return options.sandbox ? kExitUsage : kExitFailed;

    int jobs =
        options.jobs > 0 ? options.jobs : static_cast<int>(std::thread::hardware_concurrency());
    jobs = std::max(1, std::min(jobs, static_cast<int>(schedule.size())));
    // What a program leaves behind after its launcher died is handed to the
    // arena, and ended.
    becomeSubreaper();
    Tournament tournament(options, std::move(*maps), std::move(players), std::move(schedule),
                          scratch.path(), std::move(*launch), jobs, out, err, showProgress);
    const int status = tournament.run();
    killStrays();
    return status;
}

}  // namespace arena
