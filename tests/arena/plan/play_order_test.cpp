#include "arena/plan/play_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace arena {
namespace {

std::pair<int, int> pairOf(const ScheduledGame &game) {
    return {std::min(game.seats[0], game.seats[1]), std::max(game.seats[0], game.seats[1])};
}

TEST(PlayOrder, StartsEveryGameOnceRoundByRoundAcrossThePairs) {
    struct Case {
        int players, mapsPerPair, shard, shards;
    };
    // Whole runs, and slices that give some pairs a game more than others,
    // or none at all.
    const Case cases[] = {{2, 3, 1, 1}, {4, 5, 1, 1}, {5, 2, 2, 3},
                          {3, 1, 3, 4}, {6, 1, 5, 7}, {3, 4, 1, 20}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.players) + " players, " + std::to_string(c.mapsPerPair) +
                     " maps, slice " + std::to_string(c.shard) + "/" + std::to_string(c.shards));
        const Schedule schedule(c.players, c.mapsPerPair, c.shard, c.shards);
        const PlayOrder order(schedule);
        ASSERT_EQ(order.size(), schedule.size());

        // Each pair's games, as the schedule has them.
        std::map<std::pair<int, int>, int> left;
        for (long long position = 0; position < schedule.size(); ++position) {
            const ScheduledGame game = schedule.at(position);
            ++left[pairOf(game)];
            const PlayOrder::Pair &pair = order.pairs().at(order.pairOf(position));
            EXPECT_EQ(std::make_pair(pair.first, pair.second), pairOf(game));
            EXPECT_TRUE(pair.begin <= position && position < pair.end);
        }
        EXPECT_EQ(order.pairs().size(), left.size());

        std::set<long long> started;
        std::map<std::pair<int, int>, int> played;
        std::map<std::pair<int, int>, long long> last;
        for (long long k = 0; k < order.size(); ++k) {
            const long long position = order.at(k);
            ASSERT_TRUE(started.insert(position).second) << "position " << position << " twice";
            const ScheduledGame game = schedule.at(position);
            const auto pair = pairOf(game);
            // A pair's games keep their order, and no pair gets its next
            // game before every pair with games left has had as many.
            if (last.count(pair)) {
                EXPECT_GT(position, last[pair]);
            }
            last[pair] = position;
            const int round = played[pair]++;
            for (const auto &[other, count] : left) {
                if (count > round) {
                    EXPECT_GE(played[other] + (other > pair ? 1 : 0), round + 1)
                        << "pair " << other.first << "-" << other.second << " fell behind at k "
                        << k;
                }
            }
        }
        EXPECT_EQ(static_cast<long long>(started.size()), schedule.size());
    }
}

TEST(PlayOrder, AHugeScheduleIsLaidOutInAFewStepsAPair) {
    const Schedule schedule(4, 100000000, 3, 7);
    const PlayOrder order(schedule);
    ASSERT_EQ(order.pairs().size(), 6u);
    // The first round takes the first game of every pair.
    std::vector<int> pairs;
    for (long long k = 0; k < 6; ++k)
        pairs.push_back(order.pairOf(order.at(k)));
    EXPECT_EQ(pairs, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(order.at(order.size() - 1), order.pairs().back().end - 1);
}

}  // namespace
}  // namespace arena
