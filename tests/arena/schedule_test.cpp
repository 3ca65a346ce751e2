/*
 * Checks the order and completeness of the games that buildSchedule lays out, and that shardOf
 * divides them among several runs. The expectations come from counting: a pair of players meets
 * twice on a map, once from either seat. Sets and maps keyed by game reveal duplicates through a
 * failed insertion.
 */
#include "schedule.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>

namespace arena {
namespace {

TEST(Schedule, EveryPairPlaysEveryMapFromBothSeats) {
    for (const auto &[players, maps] : {std::pair{2, 1}, std::pair{3, 2}, std::pair{5, 3}}) {
        const std::vector<ScheduledGame> games = buildSchedule(players, maps);
        const int pairs = players * (players - 1) / 2;
        // For 3 players and 2 maps this is 3 pairs * 2 maps * 2 seatings = 12 games.
        ASSERT_EQ(games.size(), static_cast<std::size_t>(pairs * maps * 2));

        // (team 0's player, team 1's player, map) occurs exactly once.
        std::set<std::tuple<int, int, int>> seen;
        for (std::size_t i = 0; i < games.size(); ++i) {
            const ScheduledGame &game = games[i];
            EXPECT_EQ(game.index, static_cast<int>(i));
            EXPECT_NE(game.seats[0], game.seats[1]);
            EXPECT_TRUE(seen.insert({game.seats[0], game.seats[1], game.map}).second);
        }
        // The count and the lack of duplicates do not show that the numbers lie in range, so the
        // expected combinations are looked up as well.
        for (int a = 0; a < players; ++a)
            for (int b = 0; b < players; ++b)
                for (int map = 0; map < maps; ++map)
                    if (a != b) {
                        EXPECT_TRUE(seen.count({a, b, map}))
                            << a << " v " << b << " on map " << map;
                    }
    }
}

TEST(Schedule, AMapsTwoGamesFollowEachOtherWithSeatsSwapped) {
    const std::vector<ScheduledGame> games = buildSchedule(2, 2);
    ASSERT_EQ(games.size(), 4u);
    EXPECT_EQ((std::tuple{games[0].map, games[0].seats[0], games[0].seats[1]}),
              (std::tuple{0, 0, 1}));
    EXPECT_EQ((std::tuple{games[1].map, games[1].seats[0], games[1].seats[1]}),
              (std::tuple{0, 1, 0}));
    EXPECT_EQ((std::tuple{games[2].map, games[2].seats[0], games[2].seats[1]}),
              (std::tuple{1, 0, 1}));
}

TEST(Schedule, ShardsSplitTheScheduleWithoutOverlap) {
    const std::vector<ScheduledGame> whole = buildSchedule(4, 3);
    // Four players on three maps make 6 * 3 * 2 = 36 games. The counts therefore include as many
    // shards as games, and 40, where at least four shards must stay empty.
    for (int count : {1, 2, 5, 36, 40}) {
        std::map<int, int> owner;
        for (int index = 1; index <= count; ++index)
            for (const ScheduledGame &game : shardOf(whole, index, count))
                EXPECT_TRUE(owner.emplace(game.index, index).second)
                    << "game " << game.index << " in two of " << count << " shards";
        // No game was entered twice, so an equal size means that none was lost either.
        EXPECT_EQ(owner.size(), whole.size()) << count << " shards";
    }
}

}  // namespace
}  // namespace arena
