#pragma once

#include "arena/plan/play_order.h"
#include "arena/plan/run_plan.h"
#include "arena/play/game_pool.h"

#include <chrono>
#include <optional>
#include <unordered_map>
#include <vector>

namespace arena {

// How long the rest of a run will take, from the work done: each pair of
// players' games are taken to last as long as that pair's games did on
// average (its running games counted as lasting at least as long as they
// have run; for a pair that has finished none, the mean of the pairs that
// have, or half as long again as its game that has run longest), the games
// still running as long as that less the time they have run.
// The games to come are then handed out in play order to the job that is
// free first, as the pool does, so that the last games, which run on fewer
// jobs, count as they will (of a very long run, whose tail is short beside
// the rest, the work is shared among the jobs instead). Round-robin play
// order (PlayOrder) gives every pair finished games early, so that a run
// whose pairs differ in speed is estimated well once a tenth is played.
// Times are seconds on any steady clock. Not thread-safe.
class TimeLeft {
public:
    // `played`, when given, marks by schedule position the games that an
    // earlier run played already (a resumed results file): they are not to
    // come, and the pool skips them. It is read here: made once they are
    // all marked.
    TimeLeft(const PlayOrder &order, int jobs, const std::vector<bool> *played = nullptr);

    // The game at schedule position `position` started or ended at `now`.
    void started(long long position, double now);
    void ended(long long position, double now);

    // Nothing before the first game has ended.
    std::optional<double> secondsLeft(double now) const;

private:
    struct PairTally {
        long long unstarted = 0;
        long long finished = 0;
        double seconds = 0.0;
    };

    const PlayOrder &order;
    int jobs;
    std::vector<PairTally> pairs;
    // Moves the cursor past the games played already.
    void skipPlayed();
    bool isPlayed(long long position) const {
        return played && (*played)[static_cast<std::size_t>(position)];
    }

    const std::vector<bool> *played;
    std::unordered_map<long long, double> running;  // position: start
    long long startedCount = 0;
    long long playedCount = 0;  // games marked in `played`
    // The first game in play order that is neither started nor played: the
    // pool takes the games in play order, passing over those played.
    long long cursor = 0;
};

// Seconds since the run started, on a steady clock.
class RunClock {
public:
    double now() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

private:
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

// The estimate of the time left (TimeLeft) as the games start and end.
class TimeLeftSink : public GameSink {
public:
    // `shard` is the slice that the run plays; without `estimate` (a run
    // that the SPRT may end at any game, where the estimate of all its
    // capped games would say nothing), there is none.
    TimeLeftSink(const Schedule &schedule, Shard shard, int jobs, const std::vector<bool> *played,
                 const RunClock &clock, bool estimate);

    // Once the games that an earlier run played are marked.
    void start();
    void gameStarted(long long position) override;
    bool gameEnded(const GameSetup &setup, const PlayedGame &played) override;
    std::optional<double> secondsLeft(double now) const;

private:
    const PlayOrder order;
    const Shard shard;
    const int jobs;
    const std::vector<bool> *played;
    const RunClock &clock;
    const bool estimate;
    std::optional<TimeLeft> timeLeft;  // from start()
};

}  // namespace arena
