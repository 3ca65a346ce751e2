#include "arena/plan/schedule.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>

namespace arena {
namespace {

TEST(Schedule, EveryPairPlaysEveryMapFromBothSeats) {
    for (const auto &[players, maps] : {std::pair{2, 1}, std::pair{3, 2}, std::pair{5, 3}}) {
        const Schedule schedule(players, maps);
        const int pairs = players * (players - 1) / 2;
        ASSERT_EQ(schedule.size(), pairs * maps * 2);
        ASSERT_EQ(schedule.wholeSize(), schedule.size());

        // (team 0's player, team 1's player, map) occurs exactly once.
        std::set<std::tuple<int, int, int>> seen;
        for (long long i = 0; i < schedule.size(); ++i) {
            const ScheduledGame game = schedule.at(i);
            EXPECT_EQ(game.index, i);
            EXPECT_NE(game.seats[0], game.seats[1]);
            EXPECT_TRUE(seen.insert({game.seats[0], game.seats[1], game.map}).second);
        }
        for (int a = 0; a < players; ++a)
            for (int b = 0; b < players; ++b)
                for (int map = 0; map < maps; ++map)
                    if (a != b) {
                        EXPECT_TRUE(seen.count({a, b, map}))
                            << a << " v " << b << " on map " << map;
                    }
    }
}

TEST(Schedule, GamesComeInPairOrderWithAMapsTwoGamesSeatsSwapped) {
    // (map, team 0, team 1) of games 0 to 7 of three players, two maps each.
    const std::vector<std::tuple<int, int, int>> expected = {
        {0, 0, 1}, {0, 1, 0}, {1, 0, 1}, {1, 1, 0}, {0, 0, 2}, {0, 2, 0},
        {1, 0, 2}, {1, 2, 0}, {0, 1, 2}, {0, 2, 1}, {1, 1, 2}, {1, 2, 1}};
    const Schedule schedule(3, 2);
    ASSERT_EQ(schedule.size(), static_cast<long long>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const ScheduledGame game = schedule.at(static_cast<long long>(i));
        EXPECT_EQ((std::tuple{game.map, game.seats[0], game.seats[1]}), expected[i]) << i;
    }
}

TEST(Schedule, ShardsSplitTheScheduleWithoutOverlap) {
    const Schedule whole(4, 3);
    for (int count : {1, 2, 5, 36, 40}) {
        std::map<int, int> owner;
        for (int index = 1; index <= count; ++index) {
            const Schedule slice(4, 3, index, count);
            for (long long i = 0; i < slice.size(); ++i) {
                const ScheduledGame game = slice.at(i);
                EXPECT_EQ(game.index % count, index - 1);
                const ScheduledGame same = whole.at(game.index);
                EXPECT_EQ((std::tuple{game.map, game.seats[0], game.seats[1]}),
                          (std::tuple{same.map, same.seats[0], same.seats[1]}));
                EXPECT_TRUE(owner.emplace(game.index, index).second)
                    << "game " << game.index << " in two of " << count << " shards";
            }
        }
        EXPECT_EQ(static_cast<long long>(owner.size()), whole.size()) << count << " shards";
    }
}

TEST(Schedule, AHugeScheduleIsWorkedOutFromTheGameNumber) {
    // 100 players, 10,000 maps each: almost 10^8 games, none of them stored.
    const Schedule slice(100, 10000, 7, 1000);
    EXPECT_EQ(slice.wholeSize(), 4950LL * 20000);
    EXPECT_EQ(slice.size(), 4950LL * 20);
    const ScheduledGame last = slice.at(slice.size() - 1);
    EXPECT_EQ(last.index, 4950 * 20000 - 1000 + 6);
    // The last pair (98, 99); an odd number is the seats swapped.
    EXPECT_EQ(last.seats[0], 98);
    EXPECT_EQ(last.seats[1], 99);
    EXPECT_EQ(last.map, (20000 - 1000 + 6) / 2);
}

}  // namespace
}  // namespace arena
