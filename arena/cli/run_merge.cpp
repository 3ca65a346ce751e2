/*
 * Merges the games of several results files into one set of standings and reports them. The files
 * are read into a ResultsMerge, checkPlans judges whether they go together and what they lack, and
 * one summary object is built from the standings, the settings and that check. The summary feeds
 * the page and the JSON line, while the table is made from the standings directly. The refusals
 * and the page come before the first byte on `out`, so a run that ends at one of them leaves no
 * results there.
 */
#include "arena/cli/run_merge.h"

#include "arena/cli/arena_options.h"
#include "arena/cli/exit_status.h"
#include "arena/cli/run_output.h"
#include "arena/pages/merge_page.h"
#include "arena/plan/plan_check.h"
#include "arena/plan/run_plan.h"
#include "arena/results/merge.h"
#include "arena/results/sprt.h"
#include "arena/results/standings_table.h"
#include "arena/results/summary.h"
#include "arena/results/summary_line.h"
#include "arena/results/terminal_text.h"
#include "arena/results/version.h"

#include <QJsonArray>
#include <QString>

#include <ostream>

namespace arena {

int runMerge(const ArenaOptions &options, std::ostream &out, std::ostream &err) {
    ResultsMerge merge(options.skipCut);
    std::string error;
    for (const std::string &path : options.mergeFiles) {
        if (!merge.read(path, err, &error)) {
            // It names the file, and may show a line of it.
            err << "arena: " << printable(error) << "\n";
            return kExitUsage;
        }
    }
    const PlanCheck check = checkPlans(merge, options.combine);
    if (!check.refusal.empty()) {
        err << "arena: " << printable(check.refusal) << "\n";
        return kExitUsage;
    }
    // Everything that is missing gets its line before the run gives up, so one try shows the whole
    // list. With allowIncomplete the same lines are notes and the merge goes on.
    for (const std::string &missing : check.missing)
        err << "arena: incomplete: " << printable(missing)
            << (options.allowIncomplete ? "; merged as they are"
                                        : "; give --allow-incomplete to merge the games there are")
            << "\n";
    if (!check.missing.empty() && !options.allowIncomplete)
        return kExitIncomplete;

    // A merge's settings are the files read, what all their runs share and
    // the plans they hold.
    QJsonObject settings;
    settings["version"] = arenaVersion();
    QJsonArray files;
    for (const std::string &path : options.mergeFiles)
        files.append(QString::fromStdString(path));
    settings["merged"] = files;
    // The key is left out when sharedSettings gives nothing.
    if (const std::optional<QJsonObject> runs = sharedSettings(merge.runs()))
        settings["runs"] = *runs;
    settings["plans"] = check.plans;
    const Standings &standings = merge.standings();
    // The settings must be filled in by now, since the summary takes them and moveLimitOf reads
    // the move limit from them.
    QJsonObject summary = summaryObject(standings, static_cast<int>(check.planned),
                                        check.interrupted, settings, moveLimitOf(settings));
    if (check.sprt)
        summary["sprt"] = *check.sprt;
    if (!options.outDir.empty()) {
        // A directory that cannot be had counts as bad usage, a page that cannot be written in it
        // as a failed run.
        if (!makeOutDir(options.outDir, &error)) {
            err << "arena: " << printable(error) << "\n";
            return kExitUsage;
        }
        if (!writeMergePage(options.outDir, options.mergeFiles, summary, options.title, &error)) {
            err << "arena: " << printable(error) << "\n";
            return kExitFailed;
        }
    }
    if (options.json) {
        out << summaryLine(summary) << "\n";
    } else {
        out << standingsTable(standings, moveLimitOf(settings));
        if (check.sprt)
            out << "\n" << sprtLine(*check.sprt) << "\n";
    }
    // Output may still sit in the stream's buffer, so success is known only after the flush.
    if (!flushed(out, &error)) {
        err << "arena: cannot write the results: " << error << "\n";
        return kExitFailed;
    }
    return 0;
}

}  // namespace arena
