#include "run_tournament.h"

#include "arena_options.h"
#include "child_processes.h"
#include "earlier_records.h"
#include "exit_status.h"
#include "failure_line.h"
#include "game_folder.h"
#include "game_pool.h"
#include "index_page.h"
#include "interrupt_guard.h"
#include "planned_games.h"
#include "play_order.h"
#include "preflight.h"
#include "processor_slots.h"
#include "program_setup.h"
#include "progress_bar.h"
#include "result_lines.h"
#include "results_file.h"
#include "run_output.h"
#include "run_page.h"
#include "run_plan.h"
#include "scratch_space.h"
#include "sprt.h"
#include "standings.h"
#include "standings_table.h"
#include "summary.h"
#include "summary_line.h"
#include "terminal_text.h"
#include "time_left.h"
#include "tournament_plan.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace arena {

namespace {

// How often at most the run's page is written while the run goes on.
constexpr double kPageIntervalSeconds = 3.0;
// How long at most the page goes unwritten while the run goes on, games
// ending or not, so that a page not written for longer tells its reader
// that its run is not running.
constexpr double kPageBeatSeconds = 10.0;

// How long at most a line of the results file waits to be made durable
// while the run goes on, once the durable point before it is done.
constexpr std::chrono::milliseconds kDurableInterval{1000};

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
// the records, the results file and the regular files that its output and
// messages go to.
std::vector<std::string> arenaPlaces(const ArenaOptions &options, const std::string &scratch,
                                     const ResultsFile *results) {
    std::vector<std::string> places = {scratch};
    std::error_code failure;
    if (!options.outDir.empty())
        places.push_back(fs::absolute(options.outDir, failure).lexically_normal().string());
    for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        const std::string file = regularFileOf(fd);
        if (!file.empty())
            places.push_back(file);
    }
    if (results) {
        // The file that was opened, wherever its name leads now.
        const std::string own = results->realPath();
        places.push_back(
            !own.empty() ? own
                         : fs::absolute(options.resultsFile, failure).lexically_normal().string());
    }
    return places;
}

// The games before and after game `index` that a run of slices of `step`
// games plays, whose folders lie beside its own.
GameLinks neighboursOf(int index, int step, long long wholeSize) {
    return {index - step >= 0 ? index - step : -1, index + step < wholeSize ? index + step : -1};
}

// Where the games of a run go as they end: the standings, the JSON lines,
// the results file, the records under --out, the run's page and the
// progress bar.
class RunOutputs : public GameSink {
public:
    RunOutputs(const ArenaOptions &options, const TournamentPlan &plan, int jobs,
               const std::string &seatCgroups, const std::vector<bool> *played,
               InterruptGuard &guard, std::ostream &out, std::ostream &err, bool showProgress);
    ~RunOutputs() override { stopBeat(); }

    // Before the first game, once the earlier games are counted: `toPlay`
    // games are to be played. False when the run's page cannot be written.
    bool start(long long toPlay);

    void gameStarted(long long position) override;
    bool gameEnded(const GameSetup &setup, const PlayedGame &played) override;
    bool enough() const override { return decided; }

    // A game of the results file that this run counts as its own.
    bool addEarlier(const GameResult &result);
    // Games of the results file whose records are lost, by number.
    void lackRecords(const std::vector<int> &numbers);
    // Appends every game and the summary to `file` too.
    void keepResults(ResultsFile &file, bool planRecorded);
    // Tests `player` against `opponent` as their pairs come in.
    void testPair(const SprtSettings &settings, const std::string &player,
                  const std::string &opponent);

    // Writes the summary, the table and the run's page, and makes the
    // results file durable. False when results or records were lost;
    // `poolFailure` is a failure of the arena's in a game that stopped the
    // run, which was told, and after which no more is said of the page.
    bool finish(const std::string &poolFailure);

    int done = 0;  // the games counted, earlier ones included

private:
    using Clock = std::chrono::steady_clock;

    bool checkWritten();
    void count(const GameResult &result);
    void tellFailures(const GameResult &result);
    void tellWithoutRecord(const std::vector<int> &numbers);
    // The games before and after game `index` that this run plays, whose
    // folders lie beside its own.
    GameLinks neighbours(int index) const {
        return neighboursOf(index, options.shard.count, wholeSize);
    }
    double now() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }
    // None with the SPRT, which may end the run at any game: the estimate
    // of all its capped games would say nothing.
    std::optional<double> secondsLeft(double at) const {
        return sprt ? std::nullopt : timeLeft->secondsLeft(at);
    }
    QJsonObject summary(bool interrupted) const;
    // Rewrites the run's page while the run goes on, when it is due. False
    // when it cannot be written.
    bool updatePage();
    // Keeps the page written while no game ends, from a thread of its own.
    void startBeat();
    void stopBeat();
    // Tells, once, what of the records could not be written: `failure`,
    // "cannot write 'PATH'".
    void recordsLost(const std::string &failure);
    // Tells the failure that stops the run, which the table and the
    // summary name too.
    void stopFor(const std::string &failure);
    std::string pageLost() const { return "cannot write '" + options.outDir + "/index.html'"; }

    const ArenaOptions &options;
    InterruptGuard &guard;
    std::ostream &out;
    std::ostream &err;
    const QJsonObject settings;
    const long long planned;
    const long long wholeSize;  // the whole schedule's, of all shards
    const Clock::time_point start_ = Clock::now();
    const std::string started;  // the date the run started, as the page shows it
    const bool showProgress;
    std::string title;
    const PlayOrder order;
    std::optional<ProgressBar> progress;  // from start()
    Standings standings;
    std::unique_ptr<IndexPage> index;  // the run's page, with --out
    std::mutex resultsLock;            // guards what follows, and `out` and `err` in a game
    // From start(), once the games an earlier run played are marked.
    std::optional<TimeLeft> timeLeft;
    const std::vector<bool> *played;
    int jobs;
    double pageDue = 0.0;               // when the page may be written again
    double pageWritten = 0.0;           // when it was written last
    double pageGap = kPageBeatSeconds;  // how long at most until it is written again
    std::thread beat;
    std::condition_variable beatWake;  // with resultsLock
    bool beatStop = false;
    bool recordsFailed = false;
    bool writeFailed = false;
    int playedNow = 0;
    std::string stopReason;  // the first failure of the arena's own that stopped the run

    ResultsFile *results = nullptr;  // with --results
    bool planRecorded = false;       // the results file holds a summary of this plan
    bool resultsFailed = false;

    std::optional<SprtTest> sprt;  // with --sprt, of the two players
    std::string sprtPlayer;
    std::string sprtOpponent;
    std::atomic<bool> decided{false};
};

RunOutputs::RunOutputs(const ArenaOptions &options, const TournamentPlan &plan, int jobs,
                       const std::string &seatCgroups, const std::vector<bool> *played,
                       InterruptGuard &guard, std::ostream &out, std::ostream &err,
                       bool showProgress)
    : options(options), guard(guard), out(out), err(err),
      settings(settingsObject(plan.run, jobs, seatCgroups)), planned(plan.schedule.size()),
      wholeSize(plan.schedule.wholeSize()), started(isoTime(std::chrono::system_clock::now())),
      showProgress(showProgress), title(options.title), order(plan.schedule), played(played),
      jobs(jobs) {
    if (title.empty()) {
        std::vector<std::string> names;
        for (const PlannedPlayer &player : plan.players)
            names.push_back(player.name);
        title = defaultTitle(names, started);
    }
    if (!options.outDir.empty())
        index = std::make_unique<IndexPage>(options.outDir);
}

bool RunOutputs::start(long long toPlay) {
    timeLeft.emplace(order, jobs, played);
    progress.emplace(err, static_cast<int>(toPlay), showProgress);
    if (sprt) {
        progress->setNote(sprt->progress());
        progress->leaveOutTimeLeft();
    }
    progress->show(0);
    // At once, so that a run can be published before its first game ends.
    const std::lock_guard<std::mutex> lock(resultsLock);
    if (!updatePage())
        return false;
    startBeat();
    return true;
}

void RunOutputs::startBeat() {
    if (!index)
        return;
    beat = std::thread([this] {
        std::unique_lock<std::mutex> lock(resultsLock);
        while (!beatStop) {
            beatWake.wait_for(lock, std::chrono::seconds(1));
            if (!beatStop && !recordsFailed && now() >= pageWritten + kPageBeatSeconds)
                updatePage();
        }
    });
}

void RunOutputs::stopBeat() {
    {
        const std::lock_guard<std::mutex> lock(resultsLock);
        beatStop = true;
    }
    beatWake.notify_all();
    if (beat.joinable())
        beat.join();
}

void RunOutputs::keepResults(ResultsFile &file, bool recorded) {
    results = &file;
    planRecorded = recorded;
}

void RunOutputs::testPair(const SprtSettings &settings, const std::string &player,
                          const std::string &opponent) {
    sprt.emplace(settings);
    sprtPlayer = player;
    sprtOpponent = opponent;
}

QJsonObject RunOutputs::summary(bool interrupted) const {
    QJsonObject object = summaryObject(standings, static_cast<int>(planned), interrupted, settings,
                                       options.limits.moveLimitMs);
    object["started"] = QString::fromStdString(started);
    if (sprt)
        object["sprt"] = sprt->summary(sprtPlayer, sprtOpponent);
    return object;
}

bool RunOutputs::updatePage() {
    const double at = now();
    if (!index || at < pageDue)
        return true;
    if (!index->write(summary(false),
                      runObject(title, "running", started, secondsLeft(at), pageGap))) {
        recordsLost(pageLost());
        return false;
    }
    // Every few seconds at most, and never so often that writing a long
    // run's page takes more than a tenth of the time.
    const double took = now() - at;
    pageWritten = now();
    pageDue = pageWritten + std::max(kPageIntervalSeconds, 10.0 * took);
    pageGap = std::max(kPageBeatSeconds, 10.0 * took) + 1.0;
    return true;
}

void RunOutputs::recordsLost(const std::string &failure) {
    if (recordsFailed)
        return;
    recordsFailed = true;
    stopFor(failure);
}

void RunOutputs::stopFor(const std::string &failure) {
    if (stopReason.empty())
        stopReason = failure;
    if (progress)
        progress->finish();
    err << "arena: " << printable(failure) << "; the run stops\n";
}

// Into the standings, and into the SPRT when the game completed a pair.
void RunOutputs::count(const GameResult &result) {
    standings.add(result);
    ++done;
    if (!sprt)
        return;
    const Pentanomial pairs = standings.pairsOf(sprtPlayer, sprtOpponent);
    if (pairs.pairs() == sprt->pairs())
        return;
    sprt->update(pairs);
    if (progress)
        progress->setNote(sprt->progress());
    decided = sprt->decision() != SprtDecision::None;
}

void RunOutputs::lackRecords(const std::vector<int> &numbers) {
    if (index)
        for (int number : numbers)
            index->lacksRecord(number);
}

bool RunOutputs::addEarlier(const GameResult &result) {
    count(result);
    if (index && !index->addGame(gameObject(result)))
        recordsLost(pageLost());
    return !recordsFailed;
}

void RunOutputs::gameStarted(long long position) {
    const std::lock_guard<std::mutex> lock(resultsLock);
    timeLeft->started(position, now());
}

bool RunOutputs::gameEnded(const GameSetup &setup, const PlayedGame &played) {
    const GameResult &result = played.record.result;
    // What of the records could not be written, if anything.
    std::string lost;
    if (!setup.recordDir.empty() &&
        !writeGameFolder(setup.recordDir, setup.gameMap->field, played.record, played.trace,
                         neighbours(setup.index), &lost) &&
        lost.empty())
        lost = "cannot write '" + setup.recordDir + "'";
    const std::lock_guard<std::mutex> lock(resultsLock);
    timeLeft->ended((setup.index - (options.shard.index - 1)) / options.shard.count, now());
    // Each line goes out whole as soon as its game ends, so that an
    // interrupted run leaves complete lines behind. A game counts only once
    // the results file holds its line: after a failure to write there,
    // neither it nor any game still being played does, and each is played
    // again by the next run.
    const std::string line = results || options.json ? gameLine(result) : std::string();
    std::string error;
    if (results && (resultsFailed || !results->append(line, &error))) {
        if (!resultsFailed) {
            resultsFailed = true;
            stopFor(error);
        }
        // Its record would show a game that no results hold.
        std::error_code ignored;
        if (!setup.recordDir.empty())
            fs::remove_all(setup.recordDir, ignored);
        return false;
    }
    if (lost.empty() && index && !index->addGame(gameObject(result)))
        lost = pageLost();
    count(result);
    tellFailures(result);
    if (options.json) {
        out << line << "\n";
        if (!checkWritten())
            return false;
    }
    ++playedNow;
    // The game counts and its line is out; only no further game starts.
    if (!lost.empty()) {
        recordsLost(lost);
        return false;
    }
    // The estimate costs a play-out of the games to come: made only for
    // someone who looks.
    progress->show(playedNow, showProgress ? secondsLeft(now()) : std::nullopt);
    return updatePage() && !recordsFailed;
}

// A player's failure is told at once, a line each, on a line of its own,
// records or not: the progress bar is cleared first and drawn again after.
void RunOutputs::tellFailures(const GameResult &result) {
    for (int team = 0; team < 2; ++team) {
        const std::optional<std::string> line = failureLine(result, team);
        if (!line)
            continue;
        progress->finish();
        err << "arena: " << *line << "\n";
    }
}

// The games on the page whose records the run's end did not find.
void RunOutputs::tellWithoutRecord(const std::vector<int> &numbers) {
    if (numbers.empty())
        return;
    std::string games;
    for (std::size_t k = 0; k < numbers.size() && k < 10; ++k)
        games += (k ? ", game " : "game ") + std::to_string(numbers[k]);
    if (numbers.size() > 10)
        games += " and " + std::to_string(numbers.size() - 10) + " more";
    const bool one = numbers.size() == 1;
    err << "arena: " << numbers.size()
        << (one ? " game on the page has" : " games on the page have") << " no whole record in '"
        << options.outDir << "': " << games << "; the page lists " << (one ? "it" : "them")
        << " without a link\n";
}

// Called after each write of results.
bool RunOutputs::checkWritten() {
    if (writeFailed)
        return false;
    std::string error;
    if (flushed(out, &error))
        return true;
    writeFailed = true;
    if (stopReason.empty())
        stopReason = "cannot write the results: " + error;
    // A reader that went away has interrupted the run already, which says
    // enough.
    if (!guard.interrupted())
        err << "arena: cannot write the results: " << error << "\n";
    return false;
}

bool RunOutputs::finish(const std::string &poolFailure) {
    stopBeat();
    progress->finish();
    const bool interrupted = guard.interrupted();
    if (interrupted)
        err << "arena: interrupted; " << done << " of " << planned << " games played\n";
    const bool failedAlready = !poolFailure.empty();
    if (stopReason.empty())
        stopReason = poolFailure;
    // The games are made durable before the summary counts them.
    std::string error;
    if (results && !resultsFailed && !results->makeDurable(&error)) {
        resultsFailed = true;
        if (stopReason.empty())
            stopReason = error;
        err << "arena: " << error << "\n";
    }
    // A run its own failure stopped did not play its plan either: its
    // summary says so, as an interrupted one does, for the merge to tell.
    const bool stopped =
        !interrupted && (failedAlready || recordsFailed || writeFailed || resultsFailed);
    const bool cut = interrupted || stopped;
    QJsonObject summary = this->summary(cut);
    if (stopped && !stopReason.empty())
        summary["stopped"] = QString::fromStdString(stopReason);
    const char *state = interrupted ? "interrupted" : stopped ? "stopped" : "finished";
    // The page's last write looks for the record of every game it lists.
    std::vector<int> withoutRecord;
    if (index && !index->finish(summary, runObject(title, state, started), &withoutRecord)) {
        if (!recordsFailed && !failedAlready)
            err << "arena: " << pageLost() << "\n";
        recordsFailed = true;
    } else if (index) {
        tellWithoutRecord(withoutRecord);
        std::error_code failure;
        err << "arena: the run's page is '"
            << printable(fs::absolute(options.outDir + "/index.html", failure)
                             .lexically_normal()
                             .string())
            << "'\n";
    }
    // A run that added no game leaves the file as it was, but for the
    // summary of its plan to a file that holds none (its run was killed),
    // which a merge needs; durable too.
    if (results && !resultsFailed && (playedNow > 0 || (!planRecorded && !cut)) &&
        (!results->append(summaryLine(summary), &error) || !results->makeDurable(&error))) {
        err << "arena: " << error << "\n";
        resultsFailed = true;
    }
    if (options.json) {
        out << summaryLine(summary) << "\n";
    } else {
        out << standingsTable(standings, options.limits.moveLimitMs);
        if (sprt)
            out << "\n" << sprt->line() << "\n";
        if (stopped && !stopReason.empty())
            out << "\nthe run stopped after " << done << " of " << planned
                << " games: " << printable(stopReason) << "\n";
    }
    checkWritten();
    return !recordsFailed && !writeFailed && !resultsFailed;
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

// The games of the plan as a run without the sandbox plays them, when this
// run has the sandbox by default alone: runs made before it was the
// default played them so. Null otherwise.
std::unique_ptr<PlannedGames> unsandboxedGames(const ArenaOptions &options,
                                               const TournamentPlan &plan) {
    if (!options.sandbox || options.sandboxGiven)
        return nullptr;
    RunPlan unsandboxed = plan.run;
    unsandboxed.sandbox = false;
    return std::make_unique<PlannedGames>(plan.schedule, GameIdentities(unsandboxed));
}

// The games of the results file that the run plans count as played; the
// rest stay in the file, uncounted. False, with the exit status in
// `status`, when the file cannot be read, or when it holds this plan's
// games as played without the sandbox and none in it, which a run with the
// sandbox by default would otherwise play all over again unasked.
bool readEarlierGames(const ArenaOptions &options, ResultsFile &file, PlannedGames &planned,
                      const TournamentPlan &plan, RunOutputs &outputs, std::ostream &err,
                      int *status) {
    const std::unique_ptr<PlannedGames> unsandboxed = unsandboxedGames(options, plan);
    const int step = options.shard.count;
    const long long whole = plan.schedule.wholeSize();
    EarlierRecords records(
        options.outDir, [&](int number) { return neighboursOf(number, step, whole); },
        [&](int number) {
            const int first = options.shard.index - 1;
            if (number < first || number >= whole || (number - first) % step != 0)
                return std::string();
            const ScheduledGame game = plan.schedule.at((number - first) / step);
            return plan.identities.gameId(game.map, game.seats[0], game.seats[1]);
        });
    bool planRecorded = false;
    bool failed = false;
    long long outside = 0;
    long long withoutSandbox = 0;
    // As strict as a merge: a line must show the game its id stands for,
    // and a second line of a game must give the same outcome.
    const auto game = [&](GameResult &&result, std::uint32_t line) -> std::string {
        const GameKey key = gameKeyOf(result);
        const long long position = planned.find(key);
        if (position < 0) {
            ++outside;
            if (unsandboxed && unsandboxed->find(key) >= 0)
                ++withoutSandbox;
            return std::string();
        }
        const ScheduledGame scheduled = plan.schedule.at(position);
        const std::string differs =
            faceDifference(faceOf(result), plan.identities.face(scheduled.map, scheduled.seats[0],
                                                                scheduled.seats[1]));
        if (!differs.empty())
            return "the game line holds " + differs +
                   " (a line edited by hand?); mend or remove it";
        std::uint32_t first = 0;
        switch (planned.note(key, outcomeDigest(result), line, &first)) {
        case PlannedGames::Seen::Again:
            return std::string();
        case PlannedGames::Seen::Different:
            return playedDifferently(result.index, file.path() + ":" + std::to_string(first));
        case PlannedGames::Seen::First:
            break;
        }
        // Numbered as this run's schedule numbers it, for its pages.
        const int number = scheduled.index;
        if (!options.outDir.empty())
            records.add(result.id, number);
        result.index = number;
        failed = !outputs.addEarlier(result) || failed;
        return std::string();
    };
    const auto summary = [&](const QJsonObject &head) {
        std::string unreadable;
        const std::optional<RunPlan> recorded =
            planOfSettings(head["settings"].toObject(), &unreadable);
        planRecorded = planRecorded || (recorded && samePlan(*recorded, plan.run));
    };
    bool usage = false;
    std::string error;
    if (!file.read(game, summary, err, &usage, &error)) {
        // It may name the players of a line that was edited by hand.
        err << "arena: " << printable(error) << "\n";
        *status = usage ? kExitUsage : kExitFailed;
        return false;
    }
    if (withoutSandbox > 0 && planned.playedCount == 0) {
        err << "arena: '" << printable(file.path()) << "' holds " << withoutSandbox
            << (withoutSandbox == 1 ? " game" : " games")
            << " of this plan played without the sandbox, as runs before it was the default "
               "played them; give --no-sandbox to go on with them, or --sandbox to play them "
               "again in the sandbox\n";
        *status = kExitUsage;
        return false;
    }
    if (failed || (!options.outDir.empty() && !records.settle(err, &error))) {
        if (!error.empty())
            err << "arena: " << printable(error) << "\n";
        *status = kExitFailed;
        return false;
    }
    outputs.lackRecords(records.lacking());
    if (outside > 0)
        err << "arena: '" << printable(file.path()) << "' holds " << outside
            << (outside == 1 ? " game" : " games")
            << " of other plans (other players, maps or limits); they stay in the file and are "
               "not counted here\n";
    outputs.keepResults(file, planRecorded);
    return true;
}

// The games played side by side: --jobs, or one per CPU that the arena may
// use. More than that makes games wait for a CPU, which shows in the move
// times and may cost a program its move.
int jobsOf(const ArenaOptions &options, long long games, std::ostream &err) {
    const int cpus = usableCpus();
    int jobs = options.jobs > 0 ? options.jobs : cpus;
    jobs = static_cast<int>(std::max(1LL, std::min<long long>(jobs, games)));
    if (jobs > cpus)
        err << "arena: --jobs " << jobs << " plays more games at once than the " << cpus
            << (cpus == 1 ? " CPU" : " CPUs")
            << " this arena may use; move times will suffer, and programs may run out of time\n";
    return jobs;
}

// The run's plan, from the options that make it.
bool planOf(const ArenaOptions &options, TournamentPlan *plan, std::string *error) {
    RunPlan run;
    run.gamesPerPair = options.games + options.games % 2;
    run.seed = options.seed;
    run.limits = options.limits;
    run.sandbox = options.sandbox;
    passEnvironment(options.environment, &run);
    run.sprt = options.sprt;
    run.shard = options.shard;
    return planTournament(std::move(run), options.players, options.maps, !options.gamesGiven, plan,
                          error);
}

}  // namespace

int runTournament(const ArenaOptions &options, std::ostream &out, std::ostream &err,
                  bool showProgress) {
    TournamentPlan plan;
    std::string error;
    if (!planOf(options, &plan, &error)) {
        // It may name a player's command, and so its files.
        err << "arena: " << printable(error) << "\n";
        return kExitUsage;
    }
    // Notes and errors name the organiser's files: map files, the records'
    // folder, the results file, whose names may come from anyone.
    for (const std::string &note : plan.notes)
        err << "arena: note: " << printable(note) << "\n";
    if (!options.outDir.empty() && !makeOutDir(options.outDir, &error)) {
        err << "arena: " << printable(error) << "\n";
        return kExitUsage;
    }
    // Locked before anything is played, so that a second arena on the same
    // file stops at once.
    std::unique_ptr<ResultsFile> results;
    if (!options.resultsFile.empty()) {
        results = std::make_unique<ResultsFile>();
        if (!results->open(options.resultsFile, &error)) {
            err << "arena: " << printable(error) << "\n";
            return kExitUsage;
        }
        if (results->isFileOf(STDOUT_FILENO)) {
            err << "arena: standard output is the results file '" << printable(options.resultsFile)
                << "'; send it elsewhere\n";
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

    const int jobs = jobsOf(options, plan.schedule.size(), err);
    std::unique_ptr<PlannedGames> planned;
    if (results)
        planned = std::make_unique<PlannedGames>(plan.schedule, plan.identities);

    RunGames games;
    for (const PlannedPlayer &player : plan.players)
        games.players.push_back(PlayerSpec{player});
    ProgramSetup programs;
    bool usage = false;
    if (!programs.make(plan.run, jobs, arenaPlaces(options, scratch.path(), results.get()),
                       games.players, &games.launch, err, &error, &usage)) {
        err << "arena: " << printable(error) << "\n";
        return usage ? kExitUsage : kExitFailed;
    }
    int status = 0;
    scratch.removeWhenArenaEnds(*games.launch.launcher, programs.cgroupFolders());

    games.schedule = plan.schedule;
    games.maps = plan.maps;
    games.scratch = scratch.path();
    games.outDir = options.outDir;
    games.identities = &plan.identities;
    games.played = planned ? &planned->played : nullptr;

    // What a program leaves behind after its launcher died is handed to the
    // arena, and ended.
    becomeSubreaper();
    {
        // Ctrl-C and the other signals stop the run from here on, its start
        // of each program before the first game too.
        InterruptGuard guard(2 * jobs);
        std::vector<std::string> unready;
        const Preflight checked = preflight(games, jobs, guard, &unready);
        if (checked != Preflight::Passed && !guard.interrupted()) {
            for (const std::string &line : unready)
                err << "arena: " << printable(line) << "\n";
            killStrays();
            return checked == Preflight::ArenaFailed ? kExitFailed : kExitUsage;
        }
        const long long whole = plan.schedule.size();
        RunOutputs outputs(options, plan, jobs, programs.cgroupVersion(), games.played, guard, out,
                           err, showProgress);
        if (plan.run.sprt)
            outputs.testPair(*plan.run.sprt, plan.players[0].name, plan.players[1].name);
        if (!results ||
            readEarlierGames(options, *results, *planned, plan, outputs, err, &status)) {
            if (results && options.syncResults)
                results->keepDurable(kDurableInterval);
            GamePool pool(games, jobs, guard, outputs, err);
            if (outputs.start(whole - (planned ? planned->playedCount : 0)))
                pool.run();
            const bool written = outputs.finish(pool.failure());
            if (guard.interrupted())
                status = 128 + guard.signal();
            else if (!written || pool.failed())
                status = kExitFailed;
        }
    }
    killStrays();
    return status;
}

}  // namespace arena
