/*
 * Renders standings in two forms: aligned text tables for people and one compact JSON object for
 * programs. Both take their rows from Standings::table() and hand those same rows to meetings(),
 * so ranks and the head-to-head order agree between them. The text form turns each value into a
 * string cell first and leaves measuring and padding to columns(), while the JSON form keeps
 * numbers as numbers and adds the run's settings. kVerdictColumns drives the verdict columns of
 * both, so an entry added there appears in each.
 */
#include "standings_report.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <vector>

namespace arena {

namespace {

// The pattern must hold exactly one conversion, and one that takes a double. Text beyond 63
// characters is cut off.
std::string format(const char *pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

std::string signedRating(double elo) {
    // Keeps "-0" out of the table.
    const double rounded = std::round(elo);
    // A rating of -0.4 rounds to -0.0, which compares equal to 0.0 and is replaced by it, so it
    // prints as "+0"; 12.6 prints as "+13".
    return format("%+.0f", rounded == 0.0 ? 0.0 : rounded);
}

// Dividing by a power of ten keeps the shortest decimal form in the JSON.
double rounded(double value, double scale) {
    // With scale 1000, 1.23456 becomes 1235 / 1000 = 1.235.
    return std::round(value * scale) / scale;
}

// The columns of the verdicts counted apart, with short headers and their
// names in the summary.
struct VerdictColumn {
    Verdict verdict;
    const char *header;
    const char *key;
};

// The order here is the order of the columns in the table. The keys become member names in the
// JSON summary, so renaming one changes what its readers must look for.
constexpr VerdictColumn kVerdictColumns[] = {
    {Verdict::BadColour, "bad", "bad_colour"},
    {Verdict::CornerColour, "corner", "corner_colour"},
    {Verdict::NotStarted, "unstarted", "not_started"},
    {Verdict::TimedOut, "timed out", "timed_out"},
    {Verdict::NoAnswer, "no answer", "no_answer"},
};

// Lines of cells in columns, the first `left` columns flush left (names
// read best that way), the others flush right (numbers).
std::string columns(const std::vector<std::vector<std::string>> &cells, std::size_t left) {
    // The first line sets the number of columns: there must be at least one line, and none may
    // have more cells than the first.
    std::vector<std::size_t> widths(cells[0].size(), 0);
    for (const auto &line : cells)
        for (std::size_t c = 0; c < line.size(); ++c)
            widths[c] = std::max(widths[c], line[c].size());
    std::string table;
    for (const auto &line : cells) {
        std::string text;
        for (std::size_t c = 0; c < line.size(); ++c) {
            // The width is the largest size in the column, so the subtraction cannot go below
            // zero. In a column 5 wide, "7" gets four spaces.
            const std::string padding(widths[c] - line[c].size(), ' ');
            text += c < left ? line[c] + padding : padding + line[c];
            if (c + 1 < line.size())
                text += "  ";
        }
        // An empty last cell, or a padded one that is flush left, would otherwise leave blanks at
        // the end of the line.
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        table += text + "\n";
    }
    return table;
}

// Wins-draws-losses of each row's player against each column's.
std::string headToHeadTable(const std::vector<PlayerStanding> &rows,
                            const std::vector<Meeting> &meetings) {
    // One row and one column more than there are players, for the names. Cells start as "-", which
    // stays wherever two players did not meet, and so on the diagonal too.
    std::vector<std::vector<std::string>> cells(rows.size() + 1,
                                                std::vector<std::string>(rows.size() + 1, "-"));
    cells[0][0] = "";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        cells[0][i + 1] = rows[i].player;
        cells[i + 1][0] = rows[i].player;
    }
    // Finds a player's row or column by name, shifted by one for the header. The 0 for an unknown
    // name would point at the header itself; it does not come up as long as the meetings were made
    // from these same rows.
    const auto place = [&](const std::string &player) {
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].player == player)
                return i + 1;
        return std::size_t{0};
    };
    // A meeting with 5 wins, 1 draw and 2 losses shows as "5-1-2". The opponent's own meeting
    // fills the mirrored cell with "2-1-5".
    for (const Meeting &meeting : meetings)
        cells[place(meeting.player)][place(meeting.opponent)] =
            std::to_string(meeting.wins) + "-" + std::to_string(meeting.draws) + "-" +
            std::to_string(meeting.losses);
    return columns(cells, 1);
}

}  // namespace

const char *arenaVersion() {
    return TINCTA_VERSION;
}

std::string standingsTable(const Standings &standings) {
    const std::vector<PlayerStanding> rows = standings.table();
    // The titles must stay in step with the cells built for each row below: eight fixed ones, the
    // verdicts, then four more.
    std::vector<std::string> header = {"#",     "player", "games",      "wins",
                                       "draws", "losses", "mean score", "mean margin"};
    for (const VerdictColumn &column : kVerdictColumns)
        header.push_back(column.header);
    for (const char *title : {"median ms", "worst ms", "rating", "95% interval"})
        header.push_back(title);
    std::vector<std::vector<std::string>> cells = {header};
    int rank = 0;
    for (const PlayerStanding &row : rows) {
        // The rank is the row's place in the sorted table, so players level on points still get
        // different ranks.
        std::vector<std::string> line = {
            std::to_string(++rank),        row.player,
            std::to_string(row.games),     std::to_string(row.wins),
            std::to_string(row.draws),     std::to_string(row.losses),
            format("%.1f", row.meanScore), format("%+.1f", row.meanMargin)};
        for (const VerdictColumn &column : kVerdictColumns)
            line.push_back(std::to_string(row.out(column.verdict)));
        line.push_back(format("%.3f", row.medianMoveMs));
        line.push_back(format("%.3f", row.worstMoveMs));
        line.push_back(signedRating(row.rating.elo));
        line.push_back("[" + signedRating(row.rating.low) + ", " + signedRating(row.rating.high) +
                       "]");
        cells.push_back(line);
    }

    std::ostringstream table;
    table << standings.games() << (standings.games() == 1 ? " game" : " games") << "\n";
    // Rank and player name are flush left, all else flush right.
    table << columns(cells, 2);
    // A single player has no opponent to be compared with.
    if (rows.size() > 1) {
        table << "\nhead to head: wins-draws-losses of each row's player against each column's\n";
        table << headToHeadTable(rows, standings.meetings(rows));
    }
    return table.str();
}

namespace {

QJsonArray texts(const std::vector<std::string> &list) {
    QJsonArray array;
    for (const std::string &text : list)
        array.append(QString::fromStdString(text));
    return array;
}

QJsonObject settingsObject(const RunSettings &settings) {
    QJsonObject object;
    object["version"] = arenaVersion();
    // A merge is described by its files and shared settings alone, so it returns before the fields
    // of a single run, which would hold only defaults. "runs" is left out when there are no shared
    // settings.
    if (!settings.merged.empty()) {
        object["merged"] = texts(settings.merged);
        // Parsed back from text so that it nests as a JSON object rather than as a quoted string.
        if (!settings.mergedRuns.empty())
            object["runs"] =
                QJsonDocument::fromJson(QByteArray::fromStdString(settings.mergedRuns)).object();
        return object;
    }
    QJsonArray players;
    for (const RunSettings::Player &player : settings.players)
        players.append(QJsonObject{{"player", QString::fromStdString(player.name)},
                                   {"command", QString::fromStdString(player.command)}});
    object["players"] = players;
    // QJsonValue has no constructor for unsigned integers, hence the double, which holds every
    // 32-bit seed exactly.
    object["seed"] = static_cast<double>(settings.seed);
    object["maps"] = texts(settings.maps);
    object["games"] = settings.gamesPerPair;
    object["start_limit_ms"] = settings.startLimitMs;
    object["move_limit_ms"] = settings.moveLimitMs;
    object["stderr_limit"] = static_cast<double>(settings.stderrLimit);
    object["jobs"] = settings.jobs;
    // The second of four shards is written "2/4"; a run that is not split has "1/1".
    object["shard"] = QString::fromStdString(std::to_string(settings.shardIndex) + "/" +
                                             std::to_string(settings.shardCount));
    // The key is absent without a sandbox. The limits are only pointed to, so they must still be
    // alive when the summary is made.
    if (settings.sandbox) {
        const SandboxLimits &limits = *settings.sandbox;
        object["sandbox"] = QJsonObject{{"memory_limit_mib", static_cast<double>(limits.memoryMiB)},
                                        {"cpu_limit_s", static_cast<double>(limits.cpuSeconds)},
                                        {"file_limit_mib", static_cast<double>(limits.fileMiB)},
                                        {"process_limit", static_cast<double>(limits.processes)}};
    }
    return object;
}

}  // namespace

std::string summaryLine(const Standings &standings, int planned, bool interrupted,
                        const RunSettings &settings) {
    // Taken once and used for both the players and the meetings, which keeps the two lists in the
    // same order.
    const std::vector<PlayerStanding> rows = standings.table();
    QJsonArray players;
    int rank = 0;
    for (const PlayerStanding &row : rows) {
        QJsonObject player;
        player["rank"] = ++rank;
        player["player"] = QString::fromStdString(row.player);
        player["player_index"] = row.playerIndex;
        player["games"] = row.games;
        player["wins"] = row.wins;
        player["draws"] = row.draws;
        player["losses"] = row.losses;
        // The means go out unrounded, unlike the times and ratings below.
        player["mean_score"] = row.meanScore;
        player["mean_margin"] = row.meanMargin;
        player["timeouts"] = row.timeouts;
        player["failures"] = row.failures;
        for (const VerdictColumn &column : kVerdictColumns)
            player[column.key] = row.out(column.verdict);
        player["moves"] = row.moves;
        // Times are in ms, so scale 1000 keeps whole microseconds; ratings keep one decimal with
        // scale 10.
        player["median_move_ms"] = rounded(row.medianMoveMs, 1000.0);
        player["worst_move_ms"] = rounded(row.worstMoveMs, 1000.0);
        player["rating"] = rounded(row.rating.elo, 10.0);
        player["rating_low"] = rounded(row.rating.low, 10.0);
        player["rating_high"] = rounded(row.rating.high, 10.0);
        players.append(player);
    }
    QJsonArray headToHead;
    // Each pair appears twice, once from either side, with wins and losses swapped.
    for (const Meeting &meeting : standings.meetings(rows))
        headToHead.append(QJsonObject{{"player", QString::fromStdString(meeting.player)},
                                      {"opponent", QString::fromStdString(meeting.opponent)},
                                      {"games", meeting.games},
                                      {"wins", meeting.wins},
                                      {"draws", meeting.draws},
                                      {"losses", meeting.losses}});
    QJsonObject summary;
    summary["type"] = "summary";
    // The games actually counted; fewer than `planned` when the run stopped early.
    summary["games"] = standings.games();
    summary["planned"] = planned;
    summary["interrupted"] = interrupted;
    summary["settings"] = settingsObject(settings);
    summary["players"] = players;
    summary["head_to_head"] = headToHead;
    // The compact form has no line breaks, which keeps the summary on one line.
    return QJsonDocument(summary).toJson(QJsonDocument::Compact).toStdString();
}

}  // namespace arena
