/*
 * Takes each ended game and puts it where the run keeps or shows it: results file, standings,
 * test, terminal, record folders and page. A sink's gameEnded returns false when it could not keep
 * the game or the run has lost its records. RunStop is shared for failures: it holds the first one
 * and clears the progress bar before telling it. The order of the sinks counts, since SprtSink
 * reads its pairs from StandingsSink and the bar's note comes from SprtSink. PageSink also runs a
 * thread that writes the page between games, under a mutex shared with its owner.
 */
#include "arena/cli/run_sinks.h"

#include "arena/cli/run_output.h"
#include "arena/pages/game_folder.h"
#include "arena/pages/index_page.h"
#include "arena/pages/run_page.h"
#include "arena/play/interrupt_guard.h"
#include "arena/results/failure_line.h"
#include "arena/results/recorded_turn.h"
#include "arena/results/results_file.h"
#include "arena/results/summary_line.h"
#include "arena/results/terminal_text.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <ostream>

namespace arena {

namespace {

// How often at most the run's page is written while the run goes on.
constexpr double kPageIntervalSeconds = 3.0;
// How long at most the page goes unwritten while the run goes on, games
// ending or not.
constexpr double kPageBeatSeconds = 10.0;

}  // namespace

// The bar is finished before the message, so that the two do not share a line.
void RunStop::stop(const std::string &failure) {
    keep(failure);
    if (progress)
        progress->finish();
    err << "arena: " << printable(failure) << "; the run stops\n";
}

// A later failure never replaces the first, and an empty one is ignored.
void RunStop::keep(const std::string &failure) {
    if (first.empty() && !failure.empty())
        first = failure;
}

// Reached from both the records and the page. The flag lets the first loss be told and keeps those
// that follow quiet.
void RunStop::recordsLost(const std::string &failure) {
    if (lostRecords)
        return;
    lostRecords = true;
    stop(failure);
}

ResultsFileSink::ResultsFileSink(ResultsFile &file, bool planRecorded, RunStop &stop)
    : file(file), planRecorded(planRecorded), stop(stop) {}

// Once an append has failed the sink stays broken: later games are refused without touching the
// file, and the failure is told once. A refused game's record folder is removed each time.
bool ResultsFileSink::gameEnded(const GameSetup &setup, const PlayedGame &played) {
    std::string error;
    if (broken || !file.append(gameLine(played.record.result), &error)) {
        if (!broken) {
            broken = true;
            stop.stop(error);
        }
        // Its record would show a game that no results hold.
        std::error_code ignored;
        if (!setup.recordDir.empty())
            std::filesystem::remove_all(setup.recordDir, ignored);
        return false;
    }
    ++appended;
    return true;
}

// A broken file gives true, because its failure was handed over when it broke.
bool ResultsFileSink::makeDurable(std::string *error) {
    if (broken || file.makeDurable(error))
        return true;
    broken = true;
    return false;
}

bool ResultsFileSink::addSummary(const QJsonObject &summary, bool cut, std::string *error) {
    // Nothing is written when this run appended no game and the plan is recorded already or the
    // run was cut. A run cut after 3 games still gets its summary, and so does an uncut run
    // without games whose plan is not recorded.
    if (broken || (appended == 0 && (planRecorded || cut)))
        return true;
    if (file.append(summaryLine(summary), error) && file.makeDurable(error))
        return true;
    broken = true;
    return false;
}

bool StandingsSink::gameEnded(const GameSetup &, const PlayedGame &played) {
    add(played.record.result);
    return true;
}

void StandingsSink::add(const GameResult &result) {
    table.add(result);
    ++games;
}

SprtSink::SprtSink(const SprtSettings &settings, std::string player, std::string opponent,
                   const StandingsSink &standings)
    : sprt(settings), player(std::move(player)), opponent(std::move(opponent)),
      standings(standings) {}

bool SprtSink::gameEnded(const GameSetup &, const PlayedGame &) {
    update();
    return true;
}

// Only when the game completed a pair.
void SprtSink::update() {
    // The pairs come from the standings, so StandingsSink must have had the game before this sink
    // is called.
    const Pentanomial pairs = standings.standings().pairsOf(player, opponent);
    if (pairs.pairs() == sprt.pairs())
        return;
    sprt.update(pairs);
    decided = sprt.decision() != SprtDecision::None;
}

ProgressSink::ProgressSink(std::ostream &err, bool show, const TimeLeftSink &timeLeft,
                           const SprtSink *sprt, const RunClock &clock)
    : err(err), show(show), timeLeft(timeLeft), sprt(sprt), clock(clock) {}

void ProgressSink::start(long long toPlay) {
    // The bar exists from here on, so start() must come before the first gameEnded(). finish() may
    // come without it.
    bar.emplace(err, static_cast<int>(toPlay), show);
    if (sprt) {
        bar->setNote(sprt->test().progress());
        // The test may be decided before all `toPlay` games are played, so its progress is shown
        // instead of a time left.
        bar->leaveOutTimeLeft();
    }
    bar->show(0);
}

bool ProgressSink::gameEnded(const GameSetup &, const PlayedGame &) {
    ++played;
    if (sprt)
        bar->setNote(sprt->test().progress());
    // The estimate costs a play-out of the games to come: made only for
    // someone who looks.
    bar->show(played, show ? timeLeft.secondsLeft(clock.now()) : std::nullopt);
    return true;
}

void ProgressSink::finish() {
    if (bar)
        bar->finish();
}

// The bar is cleared first and drawn again after the next game.
bool FailureLinesSink::gameEnded(const GameSetup &, const PlayedGame &played) {
    // Both seats are asked, so one game can give no line, one or two.
    for (int team = 0; team < 2; ++team) {
        const std::optional<std::string> line = failureLine(played.record.result, team);
        if (!line)
            continue;
        progress.finish();
        err << "arena: " << *line << "\n";
    }
    return true;
}

bool JsonLinesSink::gameEnded(const GameSetup &, const PlayedGame &played) {
    out << gameLine(played.record.result) << "\n";
    // Flushed after each game, so a reader gets the line when the game ends and a lost output is
    // noticed at once.
    return written();
}

bool JsonLinesSink::written() {
    if (broken)
        return false;
    std::string error;
    if (flushed(out, &error))
        return true;
    broken = true;
    // keep() and not stop(), which would print the failure even after an interrupt.
    stop.keep("cannot write the results: " + error);
    // A reader that went away has interrupted the run already, which says
    // enough.
    if (!guard.interrupted())
        err << "arena: cannot write the results: " << error << "\n";
    return false;
}

// Writes the game's folder and only notes a failure under the game's index. gameEnded() for the
// same game picks the note up and stops the run, so prepare() has to come first.
void RecordsSink::prepare(const GameSetup &setup, const PlayedGame &played) {
    if (setup.recordDir.empty())
        return;
    RecordedSeat seats[2];
    for (int team = 0; team < 2; ++team) {
        const PlayerSpec &player = *setup.seats[team];
        seats[team] = {player.name,
                       player.kind == tincta::kProgramPlayer ? player.command : "stupid",
                       player.shown};
    }
    std::string failure;
    // With a review its moves are judged here, by the thread that played
    // the game, on its slot's processors, which its programs left free.
    if (writeGameFolder(
            setup.recordDir, setup.gameMap->field, played.record, played.trace,
            sliceLinks(setup.index, shard.count, wholeSize), &failure, review,
            [this] { return !guard.interrupted(); }, rerunKeys(seats, play)))
        return;
    // RunStop::keep ignores an empty text, so a failure without a reason is given one.
    if (failure.empty())
        failure = "cannot write '" + setup.recordDir + "'";
    // Held for the map alone. The folder is written before it, so threads that finish games
    // together do not wait for each other's files.
    const std::lock_guard<std::mutex> held(lostLock);
    lost[setup.index] = failure;
}

bool RecordsSink::gameEnded(const GameSetup &setup, const PlayedGame &) {
    const std::lock_guard<std::mutex> held(lostLock);
    const auto found = lost.find(setup.index);
    if (found == lost.end())
        return true;
    stop.recordsLost(found->second);
    lost.erase(found);
    return false;
}

PageSink::PageSink(const std::string &dir, std::string title, std::string started,
                   std::function<QJsonObject()> summary, const TimeLeftSink &timeLeft,
                   const RunClock &clock, std::mutex &lock, RunStop &stop)
    : dir(dir), title(std::move(title)), started(std::move(started)), summary(std::move(summary)),
      timeLeft(timeLeft), clock(clock), lock(lock), stop(stop),
      page(std::make_unique<IndexPage>(dir)), gap(kPageBeatSeconds) {}

bool PageSink::start() {
    // The first page is written before the thread starts, so a folder that cannot take it fails
    // the run's start, with no thread to end.
    const std::lock_guard<std::mutex> held(lock);
    if (!update())
        return false;
    beat = std::thread([this] {
        std::unique_lock<std::mutex> waiting(lock);
        while (!beatStop) {
            // The wait gives the lock up, so games can be added meanwhile. It wakes each second or
            // when stopBeat() calls, and an early wake does no harm, since the conditions are
            // checked again.
            beatWake.wait_for(waiting, std::chrono::seconds(1));
            if (!beatStop && !stop.recordsFailed() && clock.now() >= written + kPageBeatSeconds)
                update();
        }
    });
    return true;
}

// Must be called without `lock`, which it takes itself. The flag is set under the lock so that the
// thread cannot miss it between its check and its wait, and the lock is let go before the join, as
// the thread needs it to leave its loop. A second call does nothing more.
void PageSink::stopBeat() {
    {
        const std::lock_guard<std::mutex> held(lock);
        beatStop = true;
    }
    beatWake.notify_all();
    if (beat.joinable())
        beat.join();
}

// Needs `lock` held, because the beat thread works on the same times and page. A page that is not
// due yet counts as success.
bool PageSink::update() {
    const double at = clock.now();
    if (at < due)
        return true;
    if (!page->write(summary(),
                     runObject(title, "running", started, timeLeft.secondsLeft(at), gap))) {
        stop.recordsLost(lost());
        return false;
    }
    // Every few seconds at most, and never so often that writing a long
    // run's page takes more than a tenth of the time.
    const double took = clock.now() - at;
    written = clock.now();
    // A write that took 0.1 seconds leaves the next one due after 3 seconds and sets the gap to
    // 11. One that took 2 seconds gives 20 and 21.
    due = written + std::max(kPageIntervalSeconds, 10.0 * took);
    gap = std::max(kPageBeatSeconds, 10.0 * took) + 1.0;
    return true;
}

// Takes no lock itself, so the caller must hold `lock`. The game is added even when the page is
// not due, and the next write shows it. The last test also gives false when another sink has lost
// a record.
bool PageSink::gameEnded(const GameSetup &, const PlayedGame &played) {
    return add(played.record.result) && update() && !stop.recordsFailed();
}

bool PageSink::add(const GameResult &result) {
    if (page->addGame(gameObject(result)))
        return true;
    stop.recordsLost(lost());
    return false;
}

void PageSink::lackRecords(const std::vector<int> &numbers) {
    for (int number : numbers)
        page->lacksRecord(number);
}

bool PageSink::finish(const QJsonObject &summary, const char *state, bool failedAlready,
                      std::ostream &err) {
    // With the thread joined, the last write cannot be followed by one that says "running", and it
    // needs no lock.
    stopBeat();
    // The page's last write looks for the record of every game it lists.
    std::vector<int> withoutRecord;
    if (!page->finish(summary, runObject(title, state, started), &withoutRecord)) {
        // Told here only if no earlier failure has been told already.
        if (!stop.recordsFailed() && !failedAlready)
            err << "arena: " << lost() << "\n";
        return false;
    }
    if (!withoutRecord.empty()) {
        std::string games;
        // At most ten games are named: of 12 without a record, ten are listed, followed by "and 2
        // more". They do not make finish() fail.
        for (std::size_t k = 0; k < withoutRecord.size() && k < 10; ++k)
            games += (k ? ", game " : "game ") + std::to_string(withoutRecord[k]);
        if (withoutRecord.size() > 10)
            games += " and " + std::to_string(withoutRecord.size() - 10) + " more";
        const bool one = withoutRecord.size() == 1;
        err << "arena: " << withoutRecord.size()
            << (one ? " game on the page has" : " games on the page have")
            << " no whole record in '" << dir << "': " << games << "; the page lists "
            << (one ? "it" : "them") << " without a link\n";
    }
    std::error_code failure;
    err << "arena: the run's page is '"
        << printable(
               std::filesystem::absolute(dir + "/index.html", failure).lexically_normal().string())
        << "'\n";
    return true;
}

}  // namespace arena
