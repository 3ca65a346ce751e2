#include "arena/results/standings_table.h"

#include "arena/results/near_limit.h"
#include "arena/results/number_text.h"
#include "arena/results/standings.h"
#include "arena/results/terminal_text.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>
#include <vector>

namespace arena {

namespace {

std::string signedRating(double elo) {
    // Keeps "-0" out of the table.
    const double rounded = std::round(elo);
    return format("%+.0f", rounded == 0.0 ? 0.0 : rounded);
}

// A win 1, a draw 1/2: "4", "4.5".
std::string pointsText(const PlayerStanding &row) {
    return std::to_string(row.wins + row.draws / 2) + (row.draws % 2 ? ".5" : "");
}

// Lines of cells in columns, the first `left` columns flush left (names
// read best that way), the others flush right (numbers).
std::string columns(const std::vector<std::vector<std::string>> &cells, std::size_t left) {
    std::vector<std::size_t> widths(cells[0].size(), 0);
    for (const auto &line : cells)
        for (std::size_t c = 0; c < line.size(); ++c)
            widths[c] = std::max(widths[c], line[c].size());
    std::string table;
    for (const auto &line : cells) {
        std::string text;
        for (std::size_t c = 0; c < line.size(); ++c) {
            const std::string padding(widths[c] - line[c].size(), ' ');
            text += c < left ? line[c] + padding : padding + line[c];
            if (c + 1 < line.size())
                text += "  ";
        }
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        table += text + "\n";
    }
    return table;
}

// Wins-draws-losses of each row's player against each column's.
std::string headToHeadTable(const std::vector<PlayerStanding> &rows,
                            const std::vector<Meeting> &meetings) {
    std::vector<std::vector<std::string>> cells(rows.size() + 1,
                                                std::vector<std::string>(rows.size() + 1, "-"));
    cells[0][0] = "";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        cells[0][i + 1] = rows[i].player;
        cells[i + 1][0] = rows[i].player;
    }
    const auto place = [&](const std::string &player) {
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].player == player)
                return i + 1;
        return std::size_t{0};
    };
    for (const Meeting &meeting : meetings)
        cells[place(meeting.player)][place(meeting.opponent)] =
            std::to_string(meeting.wins) + "-" + std::to_string(meeting.draws) + "-" +
            std::to_string(meeting.losses);
    return columns(cells, 1);
}

// An Elo difference, or the infinite one of a score of 0 or 1.
std::string signedElo(const std::optional<double> &elo, double score) {
    return elo ? signedRating(*elo) : score > 0.5 ? "+inf" : "-inf";
}

// Per pair of players, the maps that they played from both seats, counted
// by the points that the row's player took over the two games, with the
// Elo difference that the pairs give; then how often the first seat won.
std::string pairsSection(const Standings &standings, const std::vector<PlayerStanding> &rows) {
    std::vector<std::vector<std::string>> cells;
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t j = i + 1; j < rows.size(); ++j) {
            const Pentanomial pairs = standings.pairsOf(rows[i].player, rows[j].player);
            if (pairs.pairs() == 0)
                continue;
            const PairElo elo = pairElo(pairs);
            cells.push_back({rows[i].player, rows[j].player, "pairs " + pairs.text(),
                             "Elo " + signedElo(elo.elo, elo.score),
                             "[" + signedElo(elo.low, elo.lowScore) + ", " +
                                 signedElo(elo.high, elo.highScore) + "]"});
        }
    std::string text;
    if (!cells.empty())
        text += "\nmap pairs: maps played from both seats, by the points of the first player "
                "over the two games (0-1/2-1-3/2-2), and the Elo difference they give with its "
                "95% interval\n" +
                columns(cells, 3);
    if (const std::optional<double> share = standings.firstSeatShare())
        text += "\nthe first seat won " + format("%.1f", 100.0 * *share) + "% of the " +
                std::to_string(standings.decisiveGames()) + " games that were not drawn\n";
    return text;
}

}  // namespace

std::string standingsTable(const Standings &standings, int moveLimitMs) {
    const std::vector<PlayerStanding> rows = standings.table();
    // The rating ranks the rows, so it comes first, with the points and
    // the games it was fitted from beside it.
    std::vector<std::string> header = {"#",      "player",     "rating",     "95% interval",
                                       "points", "games",      "wins",       "draws",
                                       "losses", "mean score", "mean margin"};
    for (const tincta::Verdict verdict : tincta::kPlayerVerdicts)
        header.push_back(tincta::verdictName(verdict));
    for (const char *title : {"median ms", "worst ms"})
        header.push_back(title);
    std::vector<std::vector<std::string>> cells = {header};
    int rank = 0;
    for (const PlayerStanding &row : rows) {
        std::vector<std::string> line = {std::to_string(++rank),
                                         row.player,
                                         signedRating(row.rating.elo),
                                         "[" + signedRating(row.rating.low) + ", " +
                                             signedRating(row.rating.high) + "]",
                                         pointsText(row),
                                         std::to_string(row.games),
                                         std::to_string(row.wins),
                                         std::to_string(row.draws),
                                         std::to_string(row.losses),
                                         format("%.1f", row.meanScore),
                                         format("%+.1f", row.meanMargin)};
        for (const tincta::Verdict verdict : tincta::kPlayerVerdicts)
            line.push_back(std::to_string(row.out(verdict)));
        line.push_back(format("%.3f", row.medianMoveMs));
        line.push_back(format("%.3f", row.worstMoveMs));
        cells.push_back(line);
    }

    std::ostringstream table;
    table << standings.games() << (standings.games() == 1 ? " game" : " games") << "\n";
    table << columns(cells, 2);
    table << nearLimitLines(nearLimit(rows, moveLimitMs), moveLimitMs);
    if (rows.size() > 1) {
        table << "\nhead to head: wins-draws-losses of each row's player against each column's\n";
        table << headToHeadTable(rows, standings.meetings(rows));
    }
    table << pairsSection(standings, rows);
    // Names are command texts when not given, and may hold anything that
    // the files of a player's command are named with.
    return printable(table.str(), TextLines::Many);
}

}  // namespace arena
