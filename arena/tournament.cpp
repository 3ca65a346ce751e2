#include "tournament.h"

#include "arena_main.h"
#include "arena_options.h"
#include "game_records.h"
#include "index_page.h"
#include "interrupt_guard.h"
#include "maps.h"
#include "play_game.h"
#include "player_command.h"
#include "progress_bar.h"
#include "schedule.h"
#include "standings.h"
#include "standings_report.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <thread>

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
class ScratchRoot {
public:
    ScratchRoot() {
        std::error_code error;
        std::string pattern = (fs::temp_directory_path(error) / "arena-XXXXXX").string();
        if (!error && ::mkdtemp(pattern.data()))
            root = pattern;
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

// The games of one run, handed out to the worker threads in schedule order.
class Tournament {
public:
    Tournament(const ArenaOptions &options, std::vector<GameMap> maps,
               std::vector<PlayerSpec> players, std::vector<ScheduledGame> schedule,
               std::string scratch, int jobs, std::ostream &out, std::ostream &err,
               bool showProgress)
        : options(options), maps(std::move(maps)), players(std::move(players)),
          schedule(std::move(schedule)), scratch(std::move(scratch)), jobs(jobs), out(out),
          err(err), guard(jobs),
          progress(err, static_cast<int>(this->schedule.size()), showProgress) {
        if (!options.outDir.empty())
            index = std::make_unique<IndexPage>(options.outDir);
    }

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
    const int jobs;
    std::ostream &out;
    std::ostream &err;

    InterruptGuard guard;
    std::atomic<std::size_t> next{0};
    std::mutex resultsLock;  // guards what follows, and `out`, `err`
    ProgressBar progress;
    Standings standings;
    std::unique_ptr<IndexPage> index;  // the run's page, with --out
    int done = 0;
    bool recordsFailed = false;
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
        summaryLine(standings, static_cast<int>(schedule.size()), interrupted);
    if (index &&
        !index->finish(QJsonDocument::fromJson(QByteArray::fromStdString(summary)).object())) {
        err << "arena: cannot write '" << options.outDir << "/index.html'\n";
        recordsFailed = true;
    }
    if (options.json)
        out << summary << "\n";
    else
        out << standingsTable(standings);
    out << std::flush;

    if (interrupted)
        return 128 + guard.signal();
    return recordsFailed ? kExitFailed : 0;
}

void Tournament::work(int slot) {
    while (!guard.interrupted()) {
        const std::size_t position = next++;
        if (position >= schedule.size())
            return;
        const GameSetup setup = setupOf(schedule[position], slot);
        const PlayedGame played = playGame(setup);
        std::error_code error;
        fs::remove_all(setup.workDir, error);
        if (played.interrupted) {
            // Only games that ended keep records.
            if (!setup.recordDir.empty())
                fs::remove_all(setup.recordDir, error);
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

    std::error_code error;
    setup.workDir = scratch + "/" + gameDirName(game.index);
    fs::create_directory(setup.workDir, error);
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
    const bool listed = !index || index->addGame(gameObject(played.result));
    if ((!recorded || !listed) && !recordsFailed) {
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

    int jobs =
        options.jobs > 0 ? options.jobs : static_cast<int>(std::thread::hardware_concurrency());
    jobs = std::max(1, std::min(jobs, static_cast<int>(schedule.size())));
    Tournament tournament(options, std::move(*maps), std::move(players), std::move(schedule),
                          scratch.path(), jobs, out, err, showProgress);
    return tournament.run();
}

}  // namespace arena
