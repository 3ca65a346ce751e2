/*
 * Plays the entry check once for each distinct program among the named players and reports the
 * outcomes. runCheck reduces the players to a list of programs, opens the seats, and starts one
 * thread per slot; the threads draw indexes from a shared counter and each fills only the Checked
 * of the program it drew. Nothing is printed until all threads are joined, so the output follows
 * the order of the list whichever program ends first. entryPassed gives both the "passed" field of
 * the JSON and the exit status, so the two agree.
 */
#include "arena/cli/check_mode.h"

#include "arena/check/entry_check.h"
#include "arena/cli/arena_options.h"
#include "arena/cli/exit_status.h"
#include "arena/cli/run_output.h"
#include "arena/plan/tournament_plan.h"
#include "arena/play/processor_slots.h"
#include "arena/play/program_seats.h"
#include "arena/results/terminal_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <algorithm>
#include <atomic>
#include <ostream>
#include <thread>

namespace arena {

namespace {

// How one program fared, or why it could not be checked.
struct Checked {
    std::vector<CheckResult> results;
    // Empty when the check was played; otherwise runCheck reports this text and ends without
    // looking at the results.
    std::string fault;
};

QJsonObject checkedObject(const PlayerSpec &player, const Checked &checked) {
    QJsonArray checks;
    for (const CheckResult &result : checked.results)
        checks.append(QJsonObject{{"check", QString::fromStdString(result.id)},
                                  {"title", QString::fromStdString(result.title)},
                                  {"outcome", outcomeName(result.outcome)},
                                  {"words", QString::fromStdString(result.words)},
                                  {"moves", result.moves},
                                  {"slowest_ms", result.slowestMs}});
    return QJsonObject{{"type", "check"},
                       {"player", QString::fromStdString(player.name)},
                       {"command", QString::fromStdString(player.command)},
                       {"passed", entryPassed(checked.results)},
                       {"checks", checks}};
}

void tell(const PlayerSpec &player, const Checked &checked, bool json, std::ostream &out) {
    if (json) {
        // The compact form keeps the object on one line, which the one line per program of --json
        // relies on.
        out << terminalSafeJson(QJsonDocument(checkedObject(player, checked))
                                    .toJson(QJsonDocument::Compact)
                                    .toStdString())
            << "\n";
        return;
    }
    int failed = 0;
    int warned = 0;
    for (const CheckResult &result : checked.results) {
        // Any outcome but Failed and Warned is printed as passed, so a new outcome needs a case of
        // its own here.
        const bool fails = result.outcome == CheckResult::Outcome::Failed;
        failed += fails ? 1 : 0;
        warned += result.outcome == CheckResult::Outcome::Warned ? 1 : 0;
        const std::string verdict = fails ? "FAILED: "
                                    : result.outcome == CheckResult::Outcome::Warned
                                        ? "passed, with a warning: "
                                        : "passed: ";
        out << printable(player.name + ": " + result.title + ": " + verdict + result.words) << "\n";
    }
    // Failures take precedence: with 1 failure and 2 warnings among 8 results the sum reads
    // "failed 1 of 8 checks", and the warnings show only in the lines above it.
    const std::string sum = failed > 0 ? "failed " + std::to_string(failed) + " of " +
                                             std::to_string(checked.results.size()) +
                                             " checks: a game would put its team out for each"
                            : warned > 0 ? "passed every check, with " + std::to_string(warned) +
                                               (warned == 1 ? " warning" : " warnings")
                                         : "passed every check";
    out << printable(player.name + ": " + sum) << "\n";
}

}  // namespace

int runCheck(const ArenaOptions &options, std::ostream &out, std::ostream &err) {
    TournamentPlan plan;
    plan.run = runPlanOf(options);
    std::string error;
    if (!namePlayers(options.players, plan, error)) {
        err << "arena: " << printable(error) << "\n";
        return kExitUsage;
    }
    // One check of each program: a command given twice runs the same.
    std::vector<PlayerSpec> players;
    for (const PlannedPlayer &player : plan.players)
        players.push_back(PlayerSpec{player});
    // These point into players, which must not grow or be reordered from here on.
    std::vector<const PlayerSpec *> programs;
    for (const PlayerSpec &player : players) {
        if (player.kind != tincta::kProgramPlayer) {
            err << "arena: note: " << printable(player.name)
                << " is the built-in player, which runs no program: not checked\n";
            continue;
        }
        // Programs are told apart by command alone, and the first player with a command lends the
        // report its name.
        if (std::none_of(programs.begin(), programs.end(),
                         [&](const PlayerSpec *other) { return other->command == player.command; }))
            programs.push_back(&player);
    }
    if (programs.empty())
        return 0;
    const int cpus = usableCpus();
    // No more threads than programs: with 8 processors, no --jobs and 3 programs this gives 3, and
    // with --jobs 2 it gives 2.
    const int jobs = std::max(
        1, std::min(options.jobs > 0 ? options.jobs : cpus, static_cast<int>(programs.size())));
    ProgramSeats seats;
    bool usage = false;
    if (!seats.open(plan.run, jobs, players, err, &usage))
        return usage ? kExitUsage : kExitFailed;

    // Sized before the threads start, because they write to its elements without a lock and it
    // must not reallocate under them.
    std::vector<Checked> checked(programs.size());
    std::atomic<std::size_t> next{0};
    const auto work = [&](int slot) {
        keepToSlot(seats.launch().slotProcessors, slot);
        EntryCheckSeat seat;
        seat.launch = &seats.launch();
        seat.scratch = seats.scratch();
        seat.slot = slot;
        seat.guard = &seats.guard();
        // The atomic increment gives each index to one thread only. With 3 programs and 2 slots, 0
        // and 1 go out first, then 2, and the draws of 3 and 4 end the loops. An interrupt is
        // looked at before each program, so no further one is begun.
        for (std::size_t k = next++; k < programs.size() && !seats.guard().interrupted();
             k = next++)
            checked[k].results = checkEntry(seat, *programs[k], &checked[k].fault);
    };
    std::vector<std::thread> threads;
    for (int slot = 0; slot < jobs; ++slot)
        threads.emplace_back(work, slot);
    for (std::thread &thread : threads)
        thread.join();
    // This must come before the report, since programs that were never drawn have empty results
    // and no fault. An interrupt by signal 2 gives 130.
    if (seats.guard().interrupted())
        return 128 + seats.guard().signal();

    bool allPassed = true;
    for (std::size_t k = 0; k < programs.size(); ++k) {
        if (!checked[k].fault.empty()) {
            err << "arena: cannot check player '" << printable(programs[k]->name)
                << "': " << printable(checked[k].fault) << "\n";
            return kExitFailed;
        }
        tell(*programs[k], checked[k], options.json, out);
        allPassed = allPassed && entryPassed(checked[k].results);
    }
    // Output that could not be written must not end in a status that says every program passed.
    if (!flushed(out, &error)) {
        err << "arena: cannot write the results: " << error << "\n";
        return kExitFailed;
    }
    return allPassed ? 0 : 1;
}

}  // namespace arena
