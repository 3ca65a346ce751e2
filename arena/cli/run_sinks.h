#pragma once

#include "arena/cli/progress_bar.h"
#include "arena/pages/index_page.h"
#include "arena/plan/run_plan.h"
#include "arena/play/game_pool.h"
#include "arena/play/time_left.h"
#include "arena/results/sprt.h"
#include "arena/results/standings.h"

#include <QJsonObject>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace arena {

class InterruptGuard;
class ResultsFile;

// The outputs of a tournament, a sink each, handed every game in this
// order (GameSinks, whose lock guards what they share): the time left, the
// results file, the standings, the SPRT, the failure lines, the JSON lines,
// the records, the progress bar, the page. So nothing counts a game that
// the results file lacks, and one whose records are lost is on no page.

class ProgressSink;

// Why the run stopped before its end: the first failure of the arena's own,
// which the summary and the table name too.
class RunStop {
public:
    RunStop(std::ostream &err) : err(err) {}

    // Tells `failure` ("arena: FAILURE; the run stops") on a line of its
    // own, and keeps it when it is the first.
    void stop(const std::string &failure);
    // Keeps `failure` when it is the first, told already or not to be told.
    void keep(const std::string &failure);
    // Stops the run, once, for what of the records could not be written:
    // `failure`, "cannot write 'PATH'".
    void recordsLost(const std::string &failure);

    bool recordsFailed() const { return lostRecords; }
    const std::string &reason() const { return first; }
    // The progress bar to clear before a line is told.
    void clears(ProgressSink &bar) { progress = &bar; }

private:
    std::ostream &err;
    ProgressSink *progress = nullptr;
    std::string first;
    bool lostRecords = false;
};

// Appends each game's line to the results file: a game counts only once
// the file holds its line. After a failure to write there, neither it nor
// any game still being played does, and each is played again by the next
// run.
class ResultsFileSink : public GameSink {
public:
    // `planRecorded`: the file holds a summary of this plan already.
    ResultsFileSink(ResultsFile &file, bool planRecorded, RunStop &stop);

    bool gameEnded(const GameSetup &setup, const PlayedGame &played) override;

    // As the run ends: makes the games durable before the summary counts
    // them. False, with `error`, when they could not be made so.
    bool makeDurable(std::string *error);
    // Appends `summary` and makes it durable, as a run ends that added
    // games, or that finished (not `cut`) a plan whose file holds no
    // summary of it yet (its run was killed), which a merge needs. A run
    // that added nothing else leaves the file as it was. False, with
    // `error`, when it could not be written.
    bool addSummary(const QJsonObject &summary, bool cut, std::string *error);
    bool failed() const { return broken; }

private:
    ResultsFile &file;
    const bool planRecorded;
    RunStop &stop;
    int appended = 0;
    bool broken = false;
};

// Counts each game in the standings.
class StandingsSink : public GameSink {
public:
    bool gameEnded(const GameSetup &setup, const PlayedGame &played) override;
    // A game of the results file that this run counts as its own.
    void add(const GameResult &result);

    const Standings &standings() const { return table; }
    int counted() const { return games; }  // earlier games included

private:
    Standings table;
    int games = 0;
};

// Tests one player against another as their map pairs come in (--sprt),
// from the standings: it follows their sink.
class SprtSink : public GameSink {
public:
    SprtSink(const SprtSettings &settings, std::string player, std::string opponent,
             const StandingsSink &standings);

    bool gameEnded(const GameSetup &setup, const PlayedGame &played) override;
    bool enough() const override { return decided; }
    // After a game was counted in the standings otherwise.
    void update();

    const SprtTest &test() const { return sprt; }
    QJsonObject summary() const { return sprt.summary(player, opponent); }

private:
    SprtTest sprt;
    const std::string player;
    const std::string opponent;
    const StandingsSink &standings;
    std::atomic<bool> decided{false};
};

// Shows the games played, the time taken and the time left on a terminal,
// with the SPRT's LLR when there is one.
class ProgressSink : public GameSink {
public:
    ProgressSink(std::ostream &err, bool show, const TimeLeftSink &timeLeft, const SprtSink *sprt,
                 const RunClock &clock);

    // Draws the bar of `toPlay` games to come.
    void start(long long toPlay);
    bool gameEnded(const GameSetup &setup, const PlayedGame &played) override;
    // Clears the bar, so that what follows starts on a clean line; it is
    // drawn again at the next game.
    void finish();

private:
    std::ostream &err;
    const bool show;
    const TimeLeftSink &timeLeft;
    const SprtSink *sprt;
    const RunClock &clock;
    std::optional<ProgressBar> bar;  // from start()
    int played = 0;
};

// Tells a player's failure at once, a line each, records or not.
class FailureLinesSink : public GameSink {
public:
    FailureLinesSink(std::ostream &err, ProgressSink &progress) : err(err), progress(progress) {}
    bool gameEnded(const GameSetup &setup, const PlayedGame &played) override;

private:
    std::ostream &err;
    ProgressSink &progress;
};

// Writes each game's line to standard output as it ends (--json), whole,
// so that an interrupted run leaves complete lines behind; and tells
// whether standard output took all that was written to it.
class JsonLinesSink : public GameSink {
public:
    JsonLinesSink(std::ostream &out, std::ostream &err, const InterruptGuard &guard, RunStop &stop)
        : out(out), err(err), guard(guard), stop(stop) {}

    bool gameEnded(const GameSetup &setup, const PlayedGame &played) override;
    // After each write to standard output: false when it failed, then or
    // before, said once.
    bool written();
    bool failed() const { return broken; }

private:
    std::ostream &out;
    std::ostream &err;
    const InterruptGuard &guard;
    RunStop &stop;
    bool broken = false;
};

// Writes each game's records (--out DIR/game-NNNNNN), as the game ends,
// before the other sinks take it; a game whose records are lost stops the
// run here, counted and written out. Each replay keeps who sat in each seat
// and the settings that changed play (`play`, playObject's), so that any of
// its turns can be played again.
class RecordsSink : public GameSink {
public:
    // The run plays `shard` of a schedule of `wholeSize` games; with
    // `review` each replay holds a review of its moves, made unless `guard`
    // is interrupted.
    RecordsSink(Shard shard, long long wholeSize, QJsonObject play, RunStop &stop, bool review,
                const InterruptGuard &guard)
        : shard(shard), wholeSize(wholeSize), play(std::move(play)), stop(stop), review(review),
          guard(guard) {}

    void prepare(const GameSetup &setup, const PlayedGame &played) override;
    bool gameEnded(const GameSetup &setup, const PlayedGame &played) override;

private:
    const Shard shard;
    const long long wholeSize;
    const QJsonObject play;
    RunStop &stop;
    const bool review;
    const InterruptGuard &guard;
    std::mutex lostLock;              // guards `lost`, which prepare fills
    std::map<int, std::string> lost;  // by game: what could not be written
};

// The run's page, DIR/index.html (IndexPage): written at the start, again
// as games end, at most every few seconds, and while no game ends at
// least every kPageBeatSeconds, so that a page not written for longer
// tells its reader that its run is not running.
class PageSink : public GameSink {
public:
    // `summary` gives the run's summary as it stands; `lock` is the one of
    // the sinks, which the page's own thread takes too.
    PageSink(const std::string &dir, std::string title, std::string started,
             std::function<QJsonObject()> summary, const TimeLeftSink &timeLeft,
             const RunClock &clock, std::mutex &lock, RunStop &stop);
    ~PageSink() override { stopBeat(); }

    // Writes the page at once, so that a run can be published before its
    // first game ends, and keeps it written. False when it cannot be.
    bool start();
    bool gameEnded(const GameSetup &setup, const PlayedGame &played) override;
    // A game of the results file that this run counts as its own, and the
    // numbers of those whose records are lost. False when the page lost it.
    bool add(const GameResult &result);
    void lackRecords(const std::vector<int> &numbers);

    // The page's last write, with the run's `summary` and `state`
    // ("finished", "interrupted", "stopped"): the games on it without a
    // whole record, and where the page is, go to `err`; a failure too,
    // unless `failedAlready`. False when the page could not be written.
    bool finish(const QJsonObject &summary, const char *state, bool failedAlready,
                std::ostream &err);
    // Stops writing the page while the run goes on, as it ends.
    void stopBeat();

private:
    // Rewrites the page while the run goes on, when it is due. False when
    // it cannot be written.
    bool update();
    std::string lost() const { return "cannot write '" + dir + "/index.html'"; }

    const std::string dir;
    const std::string title;
    const std::string started;
    const std::function<QJsonObject()> summary;
    const TimeLeftSink &timeLeft;
    const RunClock &clock;
    std::mutex &lock;
    RunStop &stop;
    std::unique_ptr<IndexPage> page;
    double due = 0.0;      // when the page may be written again
    double written = 0.0;  // when it was written last
    double gap;            // how long at most until it is written again
    std::thread beat;
    std::condition_variable beatWake;  // with `lock`
    bool beatStop = false;
};

}  // namespace arena
