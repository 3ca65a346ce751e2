#include "arena/cli/run_tournament.h"

#include "arena/cli/arena_options.h"
#include "arena/cli/exit_status.h"
#include "arena/cli/run_output.h"
#include "arena/cli/run_sinks.h"
#include "arena/pages/earlier_records.h"
#include "arena/pages/game_folder.h"
#include "arena/pages/run_page.h"
#include "arena/plan/planned_games.h"
#include "arena/plan/run_plan.h"
#include "arena/plan/tournament_plan.h"
#include "arena/play/child_processes.h"
#include "arena/play/interrupt_guard.h"
#include "arena/play/preflight.h"
#include "arena/play/processor_slots.h"
#include "arena/play/program_setup.h"
#include "arena/play/scratch_space.h"
#include "arena/results/result_lines.h"
#include "arena/results/results_file.h"
#include "arena/results/standings_table.h"
#include "arena/results/summary.h"
#include "arena/results/summary_line.h"
#include "arena/results/terminal_text.h"

#include <QJsonObject>
#include <QString>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>

#include <unistd.h>

namespace fs = std::filesystem;

namespace arena {

namespace {

// How long at most a line of the results file waits to be made durable
// while the run goes on, once the durable point before it is done.
constexpr std::chrono::milliseconds kDurableInterval{1000};

// The outputs of the run, a sink each (run_sinks.h), and its summary.
struct RunOutputs {
    RunOutputs(const ArenaOptions &options, const TournamentPlan &plan, int jobs,
               const std::string &seatCgroups, const std::vector<bool> *played,
               InterruptGuard &guard, std::ostream &out, std::ostream &err, bool showProgress);

    // A game of the results file that this run counts as its own. False
    // when the page lost it.
    bool addEarlier(const GameResult &result);
    // Before the first game, once the earlier games are counted: `toPlay`
    // games are to be played. False when the run's page cannot be written.
    bool start(long long toPlay);
    // The summary as it stands.
    QJsonObject summary(bool interrupted) const;

    const RunClock clock;
    const QJsonObject settings;
    const long long planned;
    const int moveLimitMs;
    const std::string started;  // the date the run started, as the page shows it
    RunStop stop;
    GameSinks sinks;
    TimeLeftSink timeLeft;
    std::optional<ResultsFileSink> results;  // with --results, once it is read
    StandingsSink standings;
    std::optional<SprtSink> sprt;  // with --sprt, of the first two players
    ProgressSink progress;
    FailureLinesSink failures;
    JsonLinesSink json;  // with --json, of the games; the summary or the table in any case
    const bool jsonLines;
    std::optional<RecordsSink> records;  // with --out
    std::optional<PageSink> page;        // with --out
};

// The page's title when the organiser gave none.
std::string titleOf(const ArenaOptions &options, const TournamentPlan &plan,
                    const std::string &started) {
    if (!options.title.empty())
        return options.title;
    std::vector<std::string> names;
    for (const PlannedPlayer &player : plan.players)
        names.push_back(player.name);
    return defaultTitle(names, started);
}

RunOutputs::RunOutputs(const ArenaOptions &options, const TournamentPlan &plan, int jobs,
                       const std::string &seatCgroups, const std::vector<bool> *played,
                       InterruptGuard &guard, std::ostream &out, std::ostream &err,
                       bool showProgress)
    : settings(settingsObject(plan.run, jobs, seatCgroups)), planned(plan.schedule.size()),
      moveLimitMs(plan.run.limits.moveLimitMs), started(isoTime(std::chrono::system_clock::now())),
      stop(err), timeLeft(plan.schedule, plan.run.shard.value_or(Shard()), jobs, played, clock,
                          !plan.run.sprt),
      sprt(plan.run.sprt ? std::make_optional<SprtSink>(*plan.run.sprt, plan.players[0].name,
                                                        plan.players[1].name, standings)
                         : std::nullopt),
      progress(err, showProgress, timeLeft, sprt ? &*sprt : nullptr, clock),
      failures(err, progress), json(out, err, guard, stop), jsonLines(options.json) {
    stop.clears(progress);
    if (options.outDir.empty())
        return;
    records.emplace(plan.run.shard.value_or(Shard()), plan.schedule.wholeSize(),
                    playObject(plan.run), stop, options.review, guard);
    page.emplace(
        options.outDir, titleOf(options, plan, started), started, [this] { return summary(false); },
        timeLeft, clock, sinks.lock(), stop);
}

bool RunOutputs::addEarlier(const GameResult &result) {
    standings.add(result);
    if (sprt)
        sprt->update();
    return !page || page->add(result);
}

bool RunOutputs::start(long long toPlay) {
    timeLeft.start();
    progress.start(toPlay);
    sinks.add(timeLeft);
    if (results)
        sinks.add(*results);
    sinks.add(standings);
    if (sprt)
        sinks.add(*sprt);
    sinks.add(failures);
    if (jsonLines)
        sinks.add(json);
    if (records)
        sinks.add(*records);
    sinks.add(progress);
    if (page)
        sinks.add(*page);
    return !page || page->start();
}

QJsonObject RunOutputs::summary(bool interrupted) const {
    QJsonObject object = summaryObject(standings.standings(), static_cast<int>(planned),
                                       interrupted, settings, moveLimitMs);
    object["started"] = QString::fromStdString(started);
    if (sprt)
        object["sprt"] = sprt->summary();
    return object;
}

// As the run ends: makes the results file durable, and writes the summary
// there, the page and the summary or the table. False when results or
// records were lost; `poolFailure` is a failure of the arena's in a game
// that stopped the run, which was told, and after which no more is said
// of the page.
bool finishRun(RunOutputs &outputs, const std::string &poolFailure, const InterruptGuard &guard,
               std::ostream &out, std::ostream &err) {
    if (outputs.page)
        outputs.page->stopBeat();
    outputs.progress.finish();
    const int done = outputs.standings.counted();
    const bool interrupted = guard.interrupted();
    if (interrupted)
        err << "arena: interrupted; " << done << " of " << outputs.planned << " games played\n";
    const bool failedAlready = !poolFailure.empty();
    RunStop &stop = outputs.stop;
    stop.keep(poolFailure);
    // The games are made durable before the summary counts them.
    std::string error;
    if (outputs.results && !outputs.results->makeDurable(&error)) {
        stop.keep(error);
        err << "arena: " << error << "\n";
    }
    const bool resultsLost = outputs.results && outputs.results->failed();
    // A run its own failure stopped did not play its plan either: its
    // summary says so, as an interrupted one does, for the merge to tell.
    const bool stopped = !interrupted && (failedAlready || stop.recordsFailed() ||
                                          outputs.json.failed() || resultsLost);
    const bool cut = interrupted || stopped;
    QJsonObject summary = outputs.summary(cut);
    if (stopped && !stop.reason().empty())
        summary["stopped"] = QString::fromStdString(stop.reason());
    const char *state = interrupted ? "interrupted" : stopped ? "stopped" : "finished";
    bool recordsKept = !stop.recordsFailed();
    if (outputs.page && !outputs.page->finish(summary, state, failedAlready, err))
        recordsKept = false;
    if (outputs.results && !outputs.results->addSummary(summary, cut, &error))
        err << "arena: " << error << "\n";
    if (outputs.jsonLines) {
        out << summaryLine(summary) << "\n";
    } else {
        out << standingsTable(outputs.standings.standings(), outputs.moveLimitMs);
        if (outputs.sprt)
            out << "\n" << outputs.sprt->test().line() << "\n";
        if (stopped && !stop.reason().empty())
            out << "\nthe run stopped after " << done << " of " << outputs.planned
                << " games: " << printable(stop.reason()) << "\n";
    }
    outputs.json.written();
    return recordsKept && !outputs.json.failed() && !(outputs.results && outputs.results->failed());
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
    const Shard shard = plan.run.shard.value_or(Shard());
    const int step = shard.count;
    const long long whole = plan.schedule.wholeSize();
    EarlierRecords records(
        options.outDir, [&](int number) { return sliceLinks(number, step, whole); },
        [&](int number) {
            const int first = shard.index - 1;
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
    if (outputs.page)
        outputs.page->lackRecords(records.lacking());
    if (outside > 0)
        err << "arena: '" << printable(file.path()) << "' holds " << outside
            << (outside == 1 ? " game" : " games")
            << " of other plans (other players, maps or limits); they stay in the file and are "
               "not counted here\n";
    outputs.results.emplace(file, planRecorded, outputs.stop);
    return true;
}

// The run's plan, from the options that make it.
bool planOf(const ArenaOptions &options, TournamentPlan *plan, std::string *error) {
    return planTournament(runPlanOf(options), options.players, options.maps, !options.gamesGiven,
                          plan, error);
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

    const int jobs = gameSlots(options.jobs, plan.schedule.size(), err);
    std::unique_ptr<PlannedGames> planned;
    if (results)
        planned = std::make_unique<PlannedGames>(plan.schedule, plan.identities);

    RunGames games;
    for (const PlannedPlayer &player : plan.players)
        games.players.push_back(PlayerSpec{player});
    ProgramSetup programs;
    bool usage = false;
    if (!programs.make(plan.run, jobs, arenaPlaces(scratch.path(), options.outDir, results.get()),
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
        if (!results ||
            readEarlierGames(options, *results, *planned, plan, outputs, err, &status)) {
            if (results && options.syncResults)
                results->keepDurable(kDurableInterval);
            GamePool pool(games, jobs, guard, outputs.sinks, err);
            if (outputs.start(whole - (planned ? planned->playedCount : 0)))
                pool.run();
            const bool written = finishRun(outputs, pool.failure(), guard, out, err);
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
