/*
 * Runs one worker thread per job, and the workers share nothing but an atomic counter, the stop
 * flags and the sink. A worker claims the next place in the play order, sets up the game's
 * folders, draws its map, plays it and hands the result to the sink, first to prepare and then to
 * gameEnded. An arena failure or a refusing sink sets `stopped`, which the other workers see only
 * between games, so games under way are still finished. GameSinks puts its own lock around the
 * calls that must not interleave.
 */
#include "arena/play/game_pool.h"

#include "arena/launcher/file_tree.h"
#include "arena/play/interrupt_guard.h"
#include "arena/play/processor_slots.h"

#include <filesystem>
#include <ostream>
#include <thread>

#include <unistd.h>

namespace fs = std::filesystem;

namespace arena {

GamePool::GamePool(const RunGames &games, int jobs, InterruptGuard &guard, GameSink &sink,
                   std::ostream &err)
    : games(games), order(games.schedule), jobs(jobs), guard(guard), sink(sink), err(err) {}

void GamePool::run() {
    std::vector<std::thread> threads;
    for (int slot = 0; slot < jobs; ++slot)
        threads.emplace_back(&GamePool::work, this, slot);
    // `failureText` is written by the workers under `errorLock` but read without it, so it is to
    // be read only after these joins.
    for (std::thread &thread : threads)
        thread.join();
}

void GamePool::work(int slot) {
    keepToSlot(games.launch.slotProcessors, slot);
    while (!guard.interrupted() && !stopped && !sink.enough()) {
        // The atomic increment gives each place to one worker alone. Places already played use up
        // a number too, so the counter runs over the whole order.
        const long long started = next++;
        if (started >= order.size())
            return;
        const long long position = order.at(started);
        // A game that the results file holds already is not played again.
        if (games.played && (*games.played)[static_cast<std::size_t>(position)])
            continue;
        const ScheduledGame game = games.schedule.at(position);
        sink.gameStarted(position);
        std::string failure;
        GameSetup setup = setupOf(game, slot, &failure);
        if (!failure.empty()) {
            fail(setup.index, failure);
            return;
        }
        // Drawn now, so that a run holds only the maps of the games it plays.
        const GameMap map = games.maps.map(game.map);
        // The setup only points at this local map, so it is good for this turn of the loop and a
        // sink must not keep the pointer.
        setup.gameMap = &map;
        const PlayedGame played = playGame(setup);
        // Whatever the programs left there, however deep, goes.
        std::string ignored;
        launch::removeName(games.scratch, gameFolderName(setup.index), &ignored);
        // An interrupted or failed game never reaches the sink, and its half-written records go
        // with it.
        if (played.interrupted || !played.failure.empty()) {
            std::error_code error;
            if (!setup.recordDir.empty())
                fs::remove_all(setup.recordDir, error);
            if (!played.failure.empty())
                fail(setup.index, played.failure);
            return;
        }
        sink.prepare(setup, played);
        if (!sink.gameEnded(setup, played))
            stopped = true;
    }
}

// Takes no lock, so that slow work on one game doesn't hold up the others.
void GameSinks::prepare(const GameSetup &setup, const PlayedGame &played) {
    for (GameSink *sink : sinks)
        sink->prepare(setup, played);
}

bool GameSinks::gameEnded(const GameSetup &setup, const PlayedGame &played) {
    const std::lock_guard<std::mutex> held(mutex);
    for (GameSink *sink : sinks)
        if (!sink->gameEnded(setup, played))
            return false;
    return true;
}

void GameSinks::gameStarted(long long position) {
    const std::lock_guard<std::mutex> held(mutex);
    for (GameSink *sink : sinks)
        sink->gameStarted(position);
}

// Polled by the workers without the mutex, so a sink's enough() has to bear running beside its own
// gameEnded().
bool GameSinks::enough() const {
    for (const GameSink *sink : sinks)
        if (sink->enough())
            return true;
    return false;
}

void GamePool::fail(int index, const std::string &failure) {
    const std::lock_guard<std::mutex> lock(errorLock);
    stopped = true;
    // Only the first failure is kept and printed; a later one, from a game that was still being
    // played, finds the flag set and returns.
    if (arenaFailed.exchange(true))
        return;
    failureText = "game " + std::to_string(index) + " cannot go on: " + failure;
    err << "arena: " << failureText << "; the run stops\n";
}

GameSetup GamePool::setupOf(const ScheduledGame &game, int slot, std::string *failure) const {
    GameSetup setup;
    setup.index = game.index;
    if (games.identities)
        setup.id = games.identities->gameId(game.map, game.seats[0], game.seats[1]);
    setup.map = game.map;
    for (int team = 0; team < 2; ++team) {
        setup.seats[team] = &games.players[game.seats[team]];
        setup.playerIndex[team] = game.seats[team];
    }
    setup.guard = &guard;
    setup.slot = slot;
    setup.launch = &games.launch;

    std::error_code error;
    setup.workDir = games.scratch + "/" + gameFolderName(game.index);
    fs::create_directory(setup.workDir, error);
    if (error) {
        *failure = "cannot make its folder '" + setup.workDir + "': " + error.message();
        return setup;
    }
    if (!games.outDir.empty()) {
        // A record of an earlier run in the same place would mix with this one.
        setup.recordDir = games.outDir + "/" + gameFolderName(game.index);
        // A folder that isn't there is no error for remove_all, so a first run passes here as
        // well. Creation is tried only after a clean removal, and one `error` covers both steps.
        fs::remove_all(setup.recordDir, error);
        if (!error)
            fs::create_directory(setup.recordDir, error);
        if (error)
            *failure =
                "cannot make its records folder '" + setup.recordDir + "': " + error.message();
    }
    return setup;
}

}  // namespace arena
