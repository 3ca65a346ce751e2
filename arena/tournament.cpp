#include "tournament.h"

#include "arena_main.h"
#include "arena_options.h"
#include "child_processes.h"
#include "game_records.h"
#include "index_page.h"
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

#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace arena {

namespace {

// Names show up in the standings: a player is shown by the name it was
// given (NAME=COMMAND), or else by its text, and a text given twice gets a
// second name: "stupid" and "stupid#2". Each program must exist and be
// executable. Nothing, with the line on `err` written, when a player
// cannot play; `shown` gets each player's name and text.
std::optional<std::vector<PlayerSpec>> playerSpecs(const std::vector<std::string> &words,
                                                   std::vector<RunSettings::Player> &shown,
                                                   std::ostream &err) {
    const std::string here = fs::current_path().string();
    std::map<std::string, int> seen;
    std::map<std::string, int> names;
    std::vector<PlayerSpec> players;
    for (const std::string &word : words) {
        const NamedPlayer named = splitPlayerName(word, here);
        PlayerSpec entry;
        if (named.name.empty()) {
            const int count = ++seen[word];
            entry.name = count == 1 ? word : word + "#" + std::to_string(count);
        } else {
            entry.name = named.name;
        }
        if (++names[entry.name] > 1) {
            err << "arena: two players are named '" << entry.name
                << "'; give each its own name as NAME=COMMAND\n";
            return std::nullopt;
        }
        if (named.text == "stupid") {
            entry.kind = tincta::kBuiltInPlayer;
        } else {
            entry.kind = tincta::kProgramPlayer;
            entry.command = absoluteCommand(named.text, here);
            // Checked now, rather than lost as a verdict in every game.
            if (const std::optional<std::string> problem = programProblem(entry.command)) {
                err << "arena: player '" << entry.name << "': " << *problem
                    << "; name a program that can run\n";
                return std::nullopt;
            }
        }
        shown.push_back({entry.name, named.text});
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

// Reads the map files of the run, which must be regular files: a FIFO or a
// device could block or never end the read. Nothing when one is not good.
std::optional<std::vector<GameMap>> mapFiles(const ArenaOptions &options, std::ostream &err) {
    std::vector<GameMap> files;
    for (const std::string &path : options.maps) {
        std::error_code error;
        const fs::file_status status = fs::status(path, error);
        if (fs::exists(status) && !fs::is_regular_file(status)) {
            err << "arena: map file '" << path
                << "' is not a regular file (a directory, FIFO or device); name a map file\n";
            return std::nullopt;
        }
        std::optional<GameMap> map = mapFromFile(path);
        if (!map) {
            err << "arena: cannot open map file '" << path << "'\n";
            return std::nullopt;
        }
        files.push_back(*map);
    }
    return files;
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

// Leaves a launcher waiting on a pipe that only this process holds open: when
// the arena ends in any way, even by SIGKILL, it removes the scratch
// directory. (A run that ends normally removes it first itself.)
void removeWhenArenaEnds(const std::string &launcher, const std::string &scratch) {
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        return;
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    ChildStreams streams;
    streams.input = null;
    streams.output = null;
    streams.error = null;
    streams.control = pipe[0];
    startChild({launcher, "--remove-when-closed", scratch}, std::string(), streams);
    ::close(pipe[0]);
    if (null >= 0)
        ::close(null);
    // The write end stays open, unused, for as long as the arena lives.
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
    Tournament(const ArenaOptions &options, RunSettings settings, RunMaps maps,
               std::vector<PlayerSpec> players, Schedule schedule, std::string scratch,
               ProgramLaunch launch, int jobs, std::ostream &out, std::ostream &err,
               bool showProgress)
        : options(options), settings(std::move(settings)), maps(std::move(maps)),
          players(std::move(players)), schedule(schedule), scratch(std::move(scratch)),
          launch(std::move(launch)), jobs(jobs), out(out), err(err), guard(2 * jobs),
          progress(err, static_cast<int>(schedule.size()), showProgress) {
        if (!options.outDir.empty())
            index = std::make_unique<IndexPage>(options.outDir);
    }

    // Plays every game, then writes the standings; returns the exit status.
    int run();

private:
    void work(int slot);
    GameSetup setupOf(const ScheduledGame &game, int slot);
    void report(const GameSetup &setup, const PlayedGame &played);
    void checkWritten();

    const ArenaOptions &options;
    const RunSettings settings;
    const RunMaps maps;
    const std::vector<PlayerSpec> players;
    const Schedule schedule;
    const std::string scratch;
    const ProgramLaunch launch;
    const int jobs;
    std::ostream &out;
    std::ostream &err;

    InterruptGuard guard;
    std::atomic<long long> next{0};
    std::atomic<bool> writeFailed{false};  // no game is started after that
    std::mutex resultsLock;                // guards what follows, and `out`, `err`
    ProgressBar progress;
    Standings standings;
    std::unique_ptr<IndexPage> index;  // the run's page, with --out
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
    const std::string summary =
        summaryLine(standings, static_cast<int>(schedule.size()), interrupted, settings);
    if (index &&
        !index->finish(QJsonDocument::fromJson(QByteArray::fromStdString(summary)).object())) {
        err << "arena: cannot write '" << options.outDir << "/index.html'\n";
        recordsFailed = true;
    }
    if (options.json)
        out << summary << "\n";
    else
        out << standingsTable(standings);
    checkWritten();

    if (interrupted)
        return 128 + guard.signal();
    return recordsFailed || writeFailed || failed ? kExitFailed : 0;
}

// Called after each write of results, under resultsLock or after the games.
void Tournament::checkWritten() {
    if (writeFailed)
        return;
    const std::optional<std::string> failure = writeFailure(out);
    if (!failure)
        return;
    writeFailed = true;
    // A reader that went away has interrupted the run already, which says
    // enough.
    if (!guard.interrupted())
        err << "arena: cannot write the results: " << *failure << "\n";
}

void Tournament::work(int slot) {
    while (!guard.interrupted() && !writeFailed && !failed) {
        const long long position = next++;
        if (position >= schedule.size())
            return;
        const ScheduledGame game = schedule.at(position);
        GameSetup setup = setupOf(game, slot);
        // Drawn now, so that a run holds only the maps of the games it plays.
        const GameMap map = maps.map(game.map);
        setup.gameMap = &map;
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
        setup.recordDir.empty() ||
        (writeGameRecords(setup.recordDir, setup.gameMap->field, played) && !played.traceLost);
    const std::lock_guard<std::mutex> lock(resultsLock);
    const bool listed = !index || index->addGame(gameObject(played.result));
    if ((!recorded || !listed) && !recordsFailed) {
        err << "arena: cannot write the records of a game in '" << setup.recordDir << "'\n";
        recordsFailed = true;
    }
    standings.add(played.result);
    // Each line goes out whole as soon as its game ends, so that an
    // interrupted run leaves complete lines behind.
    if (options.json) {
        out << gameLine(played.result) << "\n";
        checkWritten();
    }
    progress.show(++done);
}

}  // namespace

int runTournament(const ArenaOptions &options, std::ostream &out, std::ostream &err,
                  bool showProgress) {
    std::optional<std::vector<GameMap>> files = mapFiles(options, err);
    if (!files)
        return kExitUsage;
    int gamesPerPair = options.games + options.games % 2;
    if (!files->empty() && !options.gamesGiven)
        gamesPerPair = 2 * static_cast<int>(files->size());
    RunSettings settings;
    std::optional<std::vector<PlayerSpec>> players =
        playerSpecs(options.players, settings.players, err);
    if (!players)
        return kExitUsage;
    const Schedule schedule(static_cast<int>(players->size()), gamesPerPair / 2, options.shardIndex,
                            options.shardCount);
    // Game numbers are ints in the results.
    if (schedule.wholeSize() > INT_MAX) {
        err << "arena: the schedule holds " << schedule.wholeSize() << " games, more than "
            << INT_MAX << "; give fewer --games or players\n";
        return kExitUsage;
    }

    if (!options.outDir.empty()) {
        std::error_code error;
        fs::create_directories(options.outDir, error);
        if (error || !fs::is_directory(options.outDir)) {
            err << "arena: cannot make directory '" << options.outDir
                << "': " << (error ? error.message() : "not a directory") << "\n";
            return kExitUsage;
        }
    }
    std::error_code tempError;
    const fs::path temp = fs::temp_directory_path(tempError);
    if (tempError) {
        const char *named = std::getenv("TMPDIR");
        err << "arena: no directory for the games: ";
        if (named && *named)
            err << "TMPDIR '" << named << "' is missing or not a directory";
        else
            err << tempError.message();
        err << "; set TMPDIR to a directory\n";
        return kExitFailed;
    }
    const ScratchRoot scratch;
    if (scratch.path().empty()) {
        err << "arena: cannot make a directory for the games in " << temp
            << "; set TMPDIR to a writable directory\n";
        return kExitFailed;
    }

    std::optional<ProgramLaunch> launch = programLaunch(options, scratch.path(), err);
    if (!launch)
        return options.sandbox ? kExitUsage : kExitFailed;
    removeWhenArenaEnds(launch->launcher, scratch.path());

    int jobs =
        options.jobs > 0 ? options.jobs : static_cast<int>(std::thread::hardware_concurrency());
    jobs = static_cast<int>(std::max(1LL, std::min<long long>(jobs, schedule.size())));

    settings.seed = options.seed;
    settings.maps = options.maps;
    settings.gamesPerPair = gamesPerPair;
    settings.startLimitMs = options.startLimitMs;
    settings.moveLimitMs = options.moveLimitMs;
    settings.stderrLimit = options.stderrLimit;
    settings.jobs = jobs;
    settings.shardIndex = options.shardIndex;
    settings.shardCount = options.shardCount;
    if (options.sandbox)
        settings.sandbox = &options.limits;
    // What a program leaves behind after its launcher died is handed to the
    // arena, and ended.
    becomeSubreaper();
    Tournament tournament(options, std::move(settings), RunMaps(options.seed, std::move(*files)),
                          std::move(*players), schedule, scratch.path(), std::move(*launch), jobs,
                          out, err, showProgress);
    const int status = tournament.run();
    killStrays();
    return status;
}

}  // namespace arena
