/*
 * Turns a run's standings into one JSON object. The rows are taken from `Standings::table` once,
 * and that one list gives the ranks, the order of the meetings and the players near the move
 * limit. Times, ratings and shares are rounded on the way in, and an optional statistic without a
 * value becomes null. summaryLine later looks up `type`, `interrupted` and `settings` by the names
 * set here.
 */
#include "arena/results/summary.h"

#include "arena/results/near_limit.h"
#include "arena/results/number_text.h"
#include "arena/results/sprt.h"
#include "arena/results/standings.h"

#include <QJsonArray>
#include <QString>

namespace arena {

namespace {

QJsonObject playerObject(const PlayerStanding &row, int rank) {
    QJsonObject player;
    player["rank"] = rank;
    player["player"] = QString::fromStdString(row.player);
    player["player_index"] = row.playerIndex;
    player["games"] = row.games;
    player["wins"] = row.wins;
    player["draws"] = row.draws;
    player["losses"] = row.losses;
    player["mean_score"] = row.meanScore;
    player["mean_margin"] = row.meanMargin;
    // Dividing by 2.0 keeps the half point: 3 wins and 3 draws give 4.5, where whole-number
    // division would give 4.
    player["points"] = row.wins + row.draws / 2.0;
    player["failures"] = row.failures;
    for (const tincta::Verdict verdict : tincta::kPlayerVerdicts)
        player[tincta::verdictName(verdict)] = row.out(verdict);
    player["moves"] = row.moves;
    player["median_move_ms"] = rounded(row.medianMoveMs, 1000.0);
    player["worst_move_ms"] = rounded(row.worstMoveMs, 1000.0);
    player["rating"] = rounded(row.rating.elo, 10.0);
    player["rating_low"] = rounded(row.rating.low, 10.0);
    player["rating_high"] = rounded(row.rating.high, 10.0);
    return player;
}

// The players near the move limit, when it is known.
void addNearLimit(QJsonObject &summary, const std::vector<PlayerStanding> &rows, int limit) {
    if (limit <= 0)
        return;
    // Once the limit is known the key is written even when nobody is near it, so an empty array
    // and a missing key mean different things.
    QJsonArray near;
    for (const NearLimit &player : nearLimit(rows, limit))
        near.append(QJsonObject{{"player", QString::fromStdString(player.player)},
                                {"median_move_ms", rounded(player.medianMs, 1000.0)},
                                {"worst_move_ms", rounded(player.worstMs, 1000.0)},
                                {"move_limit_ms", limit}});
    summary["near_limit"] = near;
}

QJsonValue roundedOrNull(const std::optional<double> &value, double scale) {
    return value ? QJsonValue(rounded(*value, scale)) : QJsonValue();
}

// The map pairs of a meeting: the pentanomial and the Elo difference that
// its pair outcomes give.
void addPairKeys(QJsonObject &meeting, const Pentanomial &pairs) {
    // The index is the player's half-points over the two games of a pair, 0 to 4: a win and a
    // draw, 2 + 1, count at index 3.
    QJsonArray counts;
    for (long long count : pairs.counts)
        counts.append(static_cast<double>(count));
    meeting["pairs"] = counts;
    const PairElo elo = pairElo(pairs);
    // Null here is an infinite difference, as from a score of 0 or 1, which JSON has no number
    // for.
    meeting["pair_elo"] = roundedOrNull(elo.elo, 10.0);
    meeting["pair_elo_low"] = roundedOrNull(elo.low, 10.0);
    meeting["pair_elo_high"] = roundedOrNull(elo.high, 10.0);
}

}  // namespace

QJsonObject summaryObject(const Standings &standings, int planned, bool interrupted,
                          const QJsonObject &settings, int moveLimitMs) {
    const std::vector<PlayerStanding> rows = standings.table();
    QJsonArray players;
    // Ranks follow the order of the rows, so players equal in rating and points still get
    // different ones.
    int rank = 0;
    for (const PlayerStanding &row : rows)
        players.append(playerObject(row, ++rank));
    QJsonArray headToHead;
    // Two players that met appear twice, once from each side: 6-1-3 for one is 3-1-6 for the
    // other.
    for (const Meeting &meeting : standings.meetings(rows)) {
        QJsonObject object{{"player", QString::fromStdString(meeting.player)},
                           {"opponent", QString::fromStdString(meeting.opponent)},
                           {"games", meeting.games},
                           {"wins", meeting.wins},
                           {"draws", meeting.draws},
                           {"losses", meeting.losses}};
        addPairKeys(object, meeting.pairs);
        headToHead.append(object);
    }
    QJsonObject summary;
    summary["type"] = "summary";
    summary["games"] = standings.games();
    summary["planned"] = planned;
    summary["interrupted"] = interrupted;
    summary["settings"] = settings;
    summary["players"] = players;
    summary["head_to_head"] = headToHead;
    addNearLimit(summary, rows, moveLimitMs);
    // A fraction, not a percentage, to four decimals; null when no game was decisive.
    summary["first_seat_wins"] = roundedOrNull(standings.firstSeatShare(), 10000.0);
    return summary;
}

}  // namespace arena
