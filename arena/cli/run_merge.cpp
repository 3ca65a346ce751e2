#include "run_merge.h"

#include "arena_main.h"
#include "arena_options.h"
#include "exit_status.h"
#include "merge.h"
#include "merge_page.h"
#include "near_limit.h"
#include "standings_table.h"
#include "summary.h"
#include "version.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QString>

#include <ostream>

namespace arena {

int runMerge(const ArenaOptions &options, std::ostream &out, std::ostream &err) {
    ResultsMerge merge(options.skipCut);
    std::string error;
    for (const std::string &path : options.mergeFiles) {
        if (!merge.read(path, err, &error)) {
            err << "arena: " << error << "\n";
            return kExitUsage;
        }
    }
    // A merge's settings are the files read and what all their runs share.
    QJsonObject settings;
    settings["version"] = arenaVersion();
    QJsonArray files;
    for (const std::string &path : options.mergeFiles)
        files.append(QString::fromStdString(path));
    settings["merged"] = files;
    if (const std::optional<QJsonObject> runs = merge.sharedSettings())
        settings["runs"] = *runs;
    const Standings &standings = merge.standings();
    const QJsonObject summary = summaryObject(standings, standings.games(), false, settings);
    if (!options.outDir.empty()) {
        if (!makeOutDir(options.outDir, &error)) {
            err << "arena: " << error << "\n";
            return kExitUsage;
        }
        if (!writeMergePage(options.outDir, options.mergeFiles, summary, options.title, &error)) {
            err << "arena: " << error << "\n";
            return kExitFailed;
        }
    }
    if (options.json)
        out << QJsonDocument(summary).toJson(QJsonDocument::Compact).toStdString() << "\n";
    else
        out << standingsTable(standings, moveLimitOf(settings));
    if (!flushed(out, &error)) {
        err << "arena: cannot write the results: " << error << "\n";
        return kExitFailed;
    }
    return 0;
}

}  // namespace arena
