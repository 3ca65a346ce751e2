#include "arena/results/standings.h"

#include <algorithm>
#include <cmath>

namespace arena {

namespace {

// The order of the table: by rating, which weighs each result by the
// strength of the opponent and so ranks runs of unequal length fairly, as
// the summary shows it (to a tenth, so that ratings that differ by the
// fit's last digits count as equal); then by points (a win 1, a draw 1/2);
// then in command-line order.
bool rankedAbove(const PlayerStanding &a, const PlayerStanding &b) {
    const long long ratingA = std::llround(a.rating.elo * 10.0);
    const long long ratingB = std::llround(b.rating.elo * 10.0);
    if (ratingA != ratingB)
        return ratingA > ratingB;
    const int pointsA = 2 * a.wins + a.draws;
    const int pointsB = 2 * b.wins + b.draws;
    if (pointsA != pointsB)
        return pointsA > pointsB;
    if (a.playerIndex != b.playerIndex)
        return a.playerIndex < b.playerIndex;
    return a.player < b.player;
}

}  // namespace

void Standings::add(const GameResult &game) {
    ++gameCount;
    const int winner = game.winner();
    for (int team = 0; team < 2; ++team) {
        const TeamResult &own = game.teams[team];
        const TeamResult &other = game.teams[1 - team];
        auto [entry, added] = tallies.try_emplace(own.player);
        Tally &tally = entry->second;
        if (added || own.playerIndex < tally.playerIndex)
            tally.playerIndex = own.playerIndex;
        ++tally.games;
        ++tally.gamesAgainst[other.player];
        if (winner == team) {
            ++tally.wins;
            ++tally.winsAgainst[other.player];
        } else if (winner < 0) {
            ++tally.draws;
            ++tally.drawsAgainst[other.player];
        }
        tally.scoreSum += own.score;
        tally.marginSum += own.score - other.score;
        ++tally.outs[static_cast<int>(own.verdict)];
        for (double ms : own.moveMs)
            tally.moveTimes.add(ms);
    }
    addToPairs(game);
}

std::vector<PlayerStanding> Standings::table() const {
    std::vector<PlayerStanding> rows;
    std::map<std::string, int> rowOf;
    for (const auto &[player, tally] : tallies) {
        PlayerStanding row;
        row.player = player;
        row.playerIndex = tally.playerIndex;
        row.games = tally.games;
        row.wins = tally.wins;
        row.draws = tally.draws;
        row.losses = tally.games - tally.wins - tally.draws;
        row.meanScore = static_cast<double>(tally.scoreSum) / tally.games;
        row.meanMargin = static_cast<double>(tally.marginSum) / tally.games;
        for (int verdict = 0; verdict < kVerdictCount; ++verdict) {
            row.outs[verdict] = tally.outs[verdict];
            if (tincta::isFailure(static_cast<Verdict>(verdict)))
                row.failures += tally.outs[verdict];
        }
        row.moves = tally.moveTimes.count();
        row.medianMoveMs = tally.moveTimes.medianMs();
        row.worstMoveMs = tally.moveTimes.worstMs();
        rowOf[player] = static_cast<int>(rows.size());
        rows.push_back(row);
    }

    // Each game is seen from both sides, so wins are counted from the
    // winner's tally and draws from both.
    PairResults results(static_cast<int>(rows.size()));
    for (const auto &[player, tally] : tallies) {
        for (const auto &[other, wins] : tally.winsAgainst)
            results.addWins(rowOf[player], rowOf[other], wins);
        for (const auto &[other, draws] : tally.drawsAgainst)
            if (player < other)
                results.addDraws(rowOf[player], rowOf[other], draws);
    }
    const std::vector<Rating> ratings = fitRatings(results);
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].rating = ratings[i];

    std::sort(rows.begin(), rows.end(), rankedAbove);
    return rows;
}

std::vector<Meeting> Standings::meetings(const std::vector<PlayerStanding> &rows) const {
    std::vector<Meeting> list;
    for (const PlayerStanding &row : rows) {
        const Tally &tally = tallies.at(row.player);
        for (const PlayerStanding &other : rows) {
            const auto met = tally.gamesAgainst.find(other.player);
            if (met == tally.gamesAgainst.end())
                continue;
            Meeting meeting;
            meeting.player = row.player;
            meeting.opponent = other.player;
            meeting.games = met->second;
            const auto count = [&](const std::map<std::string, int> &against) {
                const auto found = against.find(other.player);
                return found == against.end() ? 0 : found->second;
            };
            meeting.wins = count(tally.winsAgainst);
            meeting.draws = count(tally.drawsAgainst);
            meeting.losses = meeting.games - meeting.wins - meeting.draws;
            meeting.pairs = pairsOf(row.player, other.player);
            list.push_back(meeting);
        }
    }
    return list;
}

}  // namespace arena

// The paired statistics: map pairs and the first seat.
namespace arena {

namespace {

// Half-points of team 0 in a game: 2 for a win, 1 for a draw.
int seat0HalfPoints(const GameResult &game) {
    const int winner = game.winner();
    return winner < 0 ? 1 : winner == 0 ? 2 : 0;
}

}  // namespace

void Standings::addToPairs(const GameResult &game) {
    const int points = seat0HalfPoints(game);
    if (points != 1) {
        ++decisive;
        if (points == 2)
            ++firstSeatWins;
    }
    const GameKey key = gameKeyOf(game);
    const auto [waiting, added] = halfPairs.try_emplace(key.pair(), HalfPair{key.order(), points});
    // The first game of its pair waits for its partner; the same game
    // again (which a merge or a resumed run never hands over) would too.
    if (added || waiting->second.order == key.order())
        return;
    // This game's seat 1 had seat 0 in the other game.
    const std::string &other = game.teams[1].player;
    const std::string &own = game.teams[0].player;
    const int otherPoints = waiting->second.seat0HalfPoints + (2 - points);
    halfPairs.erase(waiting);
    if (other < own)
        ++pentanomials[{other, own}].counts[otherPoints];
    else
        ++pentanomials[{own, other}].counts[4 - otherPoints];
}

Pentanomial Standings::pairsOf(const std::string &player, const std::string &opponent) const {
    const bool first = player < opponent;
    const auto found = pentanomials.find(first ? std::make_pair(player, opponent)
                                               : std::make_pair(opponent, player));
    if (found == pentanomials.end())
        return Pentanomial();
    return first ? found->second : found->second.mirrored();
}

std::optional<double> Standings::firstSeatShare() const {
    if (decisive == 0)
        return std::nullopt;
    return static_cast<double>(firstSeatWins) / static_cast<double>(decisive);
}

}  // namespace arena
