#include "standings_report.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <vector>

namespace arena {

namespace {

std::string format(const char *pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

std::string signedRating(double elo) {
    // Keeps "-0" out of the table.
    const double rounded = std::round(elo);
    return format("%+.0f", rounded == 0.0 ? 0.0 : rounded);
}

// Dividing by a power of ten keeps the shortest decimal form in the JSON.
double rounded(double value, double scale) {
    return std::round(value * scale) / scale;
}

}  // namespace

std::string standingsTable(const Standings &standings) {
    const std::vector<PlayerStanding> rows = standings.table();
    std::vector<std::vector<std::string>> cells = {
        {"#", "player", "games", "wins", "draws", "losses", "mean score", "mean margin",
         "time-outs", "failures", "median ms", "worst ms", "rating", "95% interval"}};
    int rank = 0;
    for (const PlayerStanding &row : rows) {
        cells.push_back(
            {std::to_string(++rank), row.player, std::to_string(row.games),
             std::to_string(row.wins), std::to_string(row.draws), std::to_string(row.losses),
             format("%.1f", row.meanScore), format("%+.1f", row.meanMargin),
             std::to_string(row.timeouts), std::to_string(row.failures),
             format("%.3f", row.medianMoveMs), format("%.3f", row.worstMoveMs),
             signedRating(row.rating.elo),
             "[" + signedRating(row.rating.low) + ", " + signedRating(row.rating.high) + "]"});
    }
    std::vector<std::size_t> widths(cells[0].size(), 0);
    for (const auto &line : cells)
        for (std::size_t c = 0; c < line.size(); ++c)
            widths[c] = std::max(widths[c], line[c].size());

    std::ostringstream table;
    table << standings.games() << (standings.games() == 1 ? " game" : " games") << "\n";
    for (const auto &line : cells) {
        std::string text;
        for (std::size_t c = 0; c < line.size(); ++c) {
            const std::string padding(widths[c] - line[c].size(), ' ');
            // The player's name reads best flush left, numbers flush right.
            text += c == 1 ? line[c] + padding : padding + line[c];
            if (c + 1 < line.size())
                text += "  ";
        }
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        table << text << "\n";
    }
    return table.str();
}

std::string summaryLine(const Standings &standings, int planned, bool interrupted) {
    QJsonArray players;
    int rank = 0;
    for (const PlayerStanding &row : standings.table()) {
        QJsonObject player;
        player["rank"] = ++rank;
        player["player"] = QString::fromStdString(row.player);
        player["player_index"] = row.playerIndex;
        player["games"] = row.games;
        player["wins"] = row.wins;
        player["draws"] = row.draws;
        player["losses"] = row.losses;
        player["mean_score"] = row.meanScore;
        player["mean_margin"] = row.meanMargin;
        player["timeouts"] = row.timeouts;
        player["failures"] = row.failures;
        player["moves"] = row.moves;
        player["median_move_ms"] = rounded(row.medianMoveMs, 1000.0);
        player["worst_move_ms"] = rounded(row.worstMoveMs, 1000.0);
        player["rating"] = rounded(row.rating.elo, 10.0);
        player["rating_low"] = rounded(row.rating.low, 10.0);
        player["rating_high"] = rounded(row.rating.high, 10.0);
        players.append(player);
    }
    QJsonObject summary;
    summary["type"] = "summary";
    summary["games"] = standings.games();
    summary["planned"] = planned;
    summary["interrupted"] = interrupted;
    summary["players"] = players;
    return QJsonDocument(summary).toJson(QJsonDocument::Compact).toStdString();
}

}  // namespace arena
