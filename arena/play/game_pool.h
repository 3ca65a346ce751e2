#pragma once

#include "arena/plan/game_identities.h"
#include "arena/plan/maps.h"
#include "arena/plan/play_order.h"
#include "arena/plan/schedule.h"
#include "arena/play/play_game.h"

#include <atomic>
#include <cstdint>
#include <iosfwd>
#include <mutex>
#include <string>
#include <vector>

namespace arena {

class InterruptGuard;

// What every game of a run shares.
struct RunGames {
    Schedule schedule{0, 0};
    RunMaps maps{1, {}};
    std::vector<PlayerSpec> players;
    std::string scratch;   // the scratch directory, where each game gets a folder
    ProgramLaunch launch;  // how the programs start, and what they may use
    std::string outDir;    // where each game keeps its records; empty for none
    const GameIdentities *identities = nullptr;  // gives each game its id; none without
    // The schedule's positions that are played already (in the results file
    // of an earlier run); none when all are to be played.
    const std::vector<bool> *played = nullptr;
};

// Takes each game as it ends.
class GameSink {
public:
    virtual ~GameSink() = default;
    // A game that ended, before gameEnded, by the thread that played it and
    // so for several games at once: for the work on that game alone that
    // takes long (writing its records).
    virtual void prepare(const GameSetup &setup, const PlayedGame &played) {
        (void)setup;
        (void)played;
    }
    // A game that ended, called by the thread that played it, so several
    // at once: the sink serialises what must not interleave. False when its
    // results or records could not be written, which stops the run: no
    // further game is started.
    virtual bool gameEnded(const GameSetup &setup, const PlayedGame &played) = 0;
    // A game about to start, by the thread that plays it: `position` is its
    // place in the schedule's slice.
    virtual void gameStarted(long long position) { (void)position; }
    // True once the run has enough games (its SPRT decided): no further game
    // is started, and those being played end and are counted.
    virtual bool enough() const { return false; }
};

// Several sinks as one, one for each output of a run. Each game that ended
// goes to every sink's prepare, then to the sinks' gameEnded in the order
// they were added, one game at a time: a sink that refuses it keeps it from
// every sink after it, so that nothing after the results file counts a
// game that the file does not hold. gameStarted goes to every sink, under
// the same lock.
class GameSinks : public GameSink {
public:
    void add(GameSink &sink) { sinks.push_back(&sink); }

    void prepare(const GameSetup &setup, const PlayedGame &played) override;
    bool gameEnded(const GameSetup &setup, const PlayedGame &played) override;
    void gameStarted(long long position) override;
    bool enough() const override;

    // Held while the sinks take a game, and by whatever else touches them
    // meanwhile (a thread of a sink's own).
    std::mutex &lock() { return mutex; }

private:
    std::vector<GameSink *> sinks;
    std::mutex mutex;
};

// Plays the games of a run in PlayOrder, `jobs` of them side by side,
// and hands each to the sink as it ends. Only games that ended keep
// records: a game that was interrupted, or in which the arena itself failed,
// leaves none and charges no player; a failure of the arena's stops the run.
class GamePool {
public:
    GamePool(const RunGames &games, int jobs, InterruptGuard &guard, GameSink &sink,
             std::ostream &err);

    // Plays until every game has ended, the guard is interrupted, the sink
    // refuses a game or the arena fails in one.
    void run();

    // The arena itself failed in a game (it said so on `err`), and how:
    // "game 3 cannot go on: ...", or empty.
    bool failed() const { return arenaFailed; }
    const std::string &failure() const { return failureText; }

private:
    void work(int slot);
    // Sets `failure` when the game's folder or its records folder could not
    // be made.
    GameSetup setupOf(const ScheduledGame &game, int slot, std::string *failure) const;
    // Stops the run for a failure of the arena's in game `index`.
    void fail(int index, const std::string &failure);

    const RunGames &games;
    const PlayOrder order;
    const int jobs;
    InterruptGuard &guard;
    GameSink &sink;
    std::ostream &err;
    std::atomic<long long> next{0};
    std::atomic<bool> stopped{false};  // no game is started after that
    std::atomic<bool> arenaFailed{false};
    std::mutex errorLock;  // one failure at a time reaches `err`; guards failureText
    std::string failureText;
};

}  // namespace arena
