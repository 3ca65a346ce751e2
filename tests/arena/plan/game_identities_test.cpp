/*
 * Checks when two games count as the same game. Each test builds a plan as JSON, has readPlan turn
 * it into a RunPlan, and asks GameIdentities for the key or id of a game, given by a map index and
 * the players in seats 0 and 1. The first tests change a plan and compare keys, the next looks at
 * the parts of a key and its link to the id, and the last holds ids to fixed strings. Plans are
 * passed by value, so a change made for one case does not reach another.
 */
#include "arena/plan/game_identities.h"
#include "arena/plan/run_plan.h"
#include "arena/results/game_result.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace arena {
namespace {

QJsonObject player(const char *name, const char *command) {
    return QJsonObject{{"player", name}, {"command", command}};
}

// Two players on drawn maps, as planObject writes a plan.
QJsonObject basePlan() {
    return QJsonObject{{"players", QJsonArray{player("a", "stupid"), player("b", "./bot")}},
                       {"games", 4},
                       {"seed", 1},
                       {"play", QJsonObject{{"start_limit_ms", 30000}, {"move_limit_ms", 3000}}},
                       {"shard", "1/1"}};
}

QJsonObject withMaps(QJsonObject plan,
                     const std::vector<std::pair<const char *, const char *>> &maps) {
    // readPlan refuses a plan that has both a seed and maps, so the seed must go before the files
    // are put in.
    plan.remove("seed");
    QJsonArray files;
    for (const auto &[file, sha] : maps)
        files.append(QJsonObject{{"file", file}, {"sha256", sha}});
    plan["maps"] = files;
    return plan;
}

// The identities of a plan as a merge reads it from a summary.
GameIdentities identities(const QJsonObject &plan) {
    std::string error;
    const std::optional<RunPlan> read = readPlan(plan, &error);
    // A function that returns a value cannot use ASSERT_TRUE, so a plan that fails to read is
    // reported here and default identities are returned; the caller's comparisons still run, and
    // their failures then follow from this one.
    EXPECT_TRUE(read) << error;
    return read ? GameIdentities(*read) : GameIdentities();
}

// A game of one plan against a game of another: the same game or not.
struct Case {
    const char *what;
    std::function<QJsonObject(QJsonObject)> change;  // the other plan, from the base plan
    int map = 0;                                     // the other game's map ...
    int first = 0;                                   // ... and players in seats 0 and 1
    int second = 1;
    bool same = false;
};

TEST(GameIdentities, IsWhatMakesTheGameNotItsPlaceInASchedule) {
    // The returned lambda outlives this call, so it captures key and value by copy; capturing by
    // reference would leave it dangling by the time the loop runs the case.
    const auto set = [](const char *key, QJsonValue value) {
        return [key, value](QJsonObject plan) {
            plan[key] = value;
            return plan;
        };
    };
    // toObject() returns a copy of the nested object, so the changed copy has to be stored back
    // under "play", or the plan would stay as it was.
    const auto setPlay = [](const char *key, QJsonValue value) {
        return [key, value](QJsonObject plan) {
            QJsonObject play = plan["play"].toObject();
            play[key] = value;
            plan["play"] = play;
            return plan;
        };
    };
    // Map and seats are indices into the changed plan, not the base one. With the players listed
    // as b, a, seats (1, 0) put a in seat 0 and b in seat 1, as (0, 1) does in the base plan. For
    // drawn maps the plan's seed and the map index add up: seed 0 with map 1 and seed 1 with map 0
    // both give 1, while seed 2 with map 0 gives 2 and so another game.
    const std::vector<Case> cases = {
        {"the same plan", [](QJsonObject plan) { return plan; }, 0, 0, 1, true},
        {"more games per pair", set("games", 40), 0, 0, 1, true},
        {"another shard", set("shard", "3/8"), 0, 0, 1, true},
        {"a third player after them",
         set("players",
             QJsonArray{player("a", "stupid"), player("b", "./bot"), player("c", "./c")}),
         0, 0, 1, true},
        {"the players in the other order",
         set("players", QJsonArray{player("b", "./bot"), player("a", "stupid")}), 0, 1, 0, true},
        {"seed 0's map 1 is seed 1's map 0", set("seed", 0), 1, 0, 1, true},
        {"seed 2's map 0", set("seed", 2), 0, 0, 1, false},
        {"the seats swapped", [](QJsonObject plan) { return plan; }, 0, 1, 0, false},
        {"another name", set("players", QJsonArray{player("a2", "stupid"), player("b", "./bot")}),
         0, 0, 1, false},
        {"another command",
         set("players", QJsonArray{player("a", "stupid"), player("b", "./bot2")}), 0, 0, 1, false},
        {"another move limit", setPlay("move_limit_ms", 1000), 0, 0, 1, false},
        {"another start limit", setPlay("start_limit_ms", 100), 0, 0, 1, false},
        {"a sandbox",
         setPlay("sandbox", QJsonObject{{"memory_limit_mib", 2048},
                                        {"cpu_limit_s", 10},
                                        {"file_limit_mib", 64},
                                        {"process_limit", 128}}),
         0, 0, 1, false},
    };
    const GameIdentities base = identities(basePlan());
    const GameKey key = base.gameKey(0, 0, 1);
    for (const Case &c : cases) {
        const GameKey other = identities(c.change(basePlan())).gameKey(c.map, c.first, c.second);
        // Comparing the outcome of == with the expected flag lets one check serve both the cases
        // that must match and those that must differ.
        EXPECT_EQ(other == key, c.same) << c.what;
    }
}

TEST(GameIdentities, AMapFileIsItsPathItsBytesAndWhichOfItsUsesInAPair) {
    // The files are used in turn: with x and y, maps 0, 1 and 2 play x, y and x again, while with
    // x named twice, maps 0 and 1 are already its first and second use.
    const GameIdentities xy = identities(withMaps(basePlan(), {{"x.map", "11"}, {"y.map", "22"}}));
    const GameIdentities xx = identities(withMaps(basePlan(), {{"x.map", "11"}, {"x.map", "11"}}));
    // Only the digest of x.map differs from xy; y.map is left alone so that the last check can
    // show that its games keep their keys.
    const GameIdentities changed =
        identities(withMaps(basePlan(), {{"x.map", "99"}, {"y.map", "22"}}));
    const GameIdentities moved =
        identities(withMaps(basePlan(), {{"other/x.map", "11"}, {"y.map", "22"}}));
    EXPECT_EQ(xy.gameKey(0, 0, 1), xx.gameKey(0, 0, 1));
    // Map 2 plays x.map for the second time, as map 1 does when it is named twice.
    EXPECT_EQ(xy.gameKey(2, 0, 1), xx.gameKey(1, 0, 1));
    // File, digest and seats are equal here, so only the count of uses keeps the two games apart;
    // without it, a repeated map would look like a game already played.
    EXPECT_FALSE(xx.gameKey(0, 0, 1) == xx.gameKey(1, 0, 1));
    EXPECT_FALSE(xy.gameKey(0, 0, 1) == xy.gameKey(1, 0, 1));
    EXPECT_FALSE(changed.gameKey(0, 0, 1) == xy.gameKey(0, 0, 1)) << "the bytes count";
    EXPECT_FALSE(moved.gameKey(0, 0, 1) == xy.gameKey(0, 0, 1)) << "the path counts";
    // A changed file gives new keys to the games on that file only: map 1 plays y.map in both
    // plans.
    EXPECT_EQ(changed.gameKey(1, 0, 1), xy.gameKey(1, 0, 1));
}

TEST(GameIdentities, TheTwoGamesOfAMapPairShareAllButTheSeatOrder) {
    // pair() leaves out who sits where and order() holds just that, so the two games on map 3
    // agree in the first and differ in the second. Map 4 is a different draw, hence another pair
    // even with the same seats.
    const GameIdentities base = identities(basePlan());
    const GameKey one = base.gameKey(3, 0, 1);
    const GameKey other = base.gameKey(3, 1, 0);
    EXPECT_EQ(one.pair(), other.pair());
    EXPECT_NE(one.order(), other.order());
    EXPECT_FALSE(one.pair() == base.gameKey(4, 0, 1).pair());

    // The id is the key in 32 hexadecimal digits, and a line is known by it.
    EXPECT_EQ(keyOfId(base.gameId(3, 0, 1)), std::optional<GameKey>(one));
    // Only the id is filled in, so gameKeyOf has to get the key from the id alone, without the
    // plan.
    GameResult line;
    line.id = base.gameId(3, 0, 1);
    EXPECT_EQ(gameKeyOf(line), one);
}

// The results files of every run so far know their games by these ids: an
// arena that made others would play every game of a resumed file again,
// and a merge would find none of its plan.
TEST(GameIdentities, StaysWhatEveryRunHasMade) {
    // These are the settings that drawnMaps() in run_plan_test.cpp writes, built by hand as JSON,
    // so the ids are checked without going through planObject.
    const QJsonObject drawn = basePlan();
    QJsonObject play = drawn["play"].toObject();
    play["disk_limit_mib"] = 32;
    play["env"] = QJsonArray{"HOME", "X"};
    // Only X has a digest; HOME is listed by name alone, which readPlan accepts.
    play["env_sha256"] =
        QJsonObject{{"X", "2bb80d537b1da3e38bd30361aa855686bde0eacd7162fef6a25fe97bf527a25b"}};
    play["move_limit_ms"] = 2000;
    play["start_limit_ms"] = 5000;
    QJsonObject plan = drawn;
    plan["players"] = QJsonArray{player("stupid", "stupid"), player("a", "stupid")};
    plan["seed"] = 7;
    plan["play"] = play;
    plan["sprt"] = QJsonObject{{"elo0", 0}, {"elo1", 20}, {"alpha", 0.1}, {"beta", 0.05}};
    EXPECT_EQ(identities(plan).gameId(0, 0, 1), "c936b9255092d30aaf803876d1f96347");
    // The second id takes the next map and swapped seats, so an error in the map index or the seat
    // order shows up even if the first id still holds.
    EXPECT_EQ(identities(plan).gameId(1, 1, 0), "ac595f80d1ff394f3394249f13ed53ca");

    QJsonObject files = withMaps(basePlan(), {{"m1.map", "46c39f1c91505a384eb463b5511d7bb4a9eb988f"
                                                         "47c8c7fde5e706a85d22e3ea"},
                                              {"m2.map", "fd6f1b0f940c38cbee1a262e1938c43a17ce8af9"
                                                         "ccd7289eb657e6bfa3d99509"}});
    // Both players run the same command, so only their names tell the seats apart.
    files["players"] = QJsonArray{player("stupid", "stupid"), player("stupid#2", "stupid")};
    // The play settings are replaced as a whole, and the sandbox carries its four limits because
    // readPlan refuses one that gives only the memory limit.
    files["play"] = QJsonObject{{"start_limit_ms", 30000},
                                {"move_limit_ms", 3000},
                                {"sandbox", QJsonObject{{"memory_limit_mib", 1000},
                                                        {"cpu_limit_s", 10},
                                                        {"file_limit_mib", 64},
                                                        {"process_limit", 128}}}};
    files["shard"] = "2/3";
    EXPECT_EQ(identities(files).gameId(0, 1, 0), "fc756ac0000dea3d276ada7a862079e1");
}
}  // namespace
}  // namespace arena
