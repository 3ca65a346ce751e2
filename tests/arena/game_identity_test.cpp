/*
 * Checks which facts decide that two games are the same one, and which facts make up a game's
 * outcome. Plans are built as JSON, mostly from one base plan with a small change, and
 * GameIdentities::fromPlan turns them into keys for a map number and the players in seats 0 and 1.
 * Keys are then compared between plans, sent through their text form and back, and found again
 * from a game's result. The outcome digest is tested apart from the keys, by changing one field of
 * a result at a time.
 */
#include "game_identity.h"
#include "game_result.h"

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
    // This plan has a seed and no maps. Tests change a copy of it, so the keys they compare differ
    // by the change alone.
    return QJsonObject{{"players", QJsonArray{player("a", "stupid"), player("b", "./bot")}},
                       {"games", 4},
                       {"seed", 1},
                       {"play", QJsonObject{{"start_limit_ms", 30000}, {"move_limit_ms", 3000}}},
                       {"shard", "1/1"}};
}

QJsonObject withMaps(QJsonObject plan,
                     const std::vector<std::pair<const char *, const char *>> &maps) {
    // The seed goes because the listed files now say which maps are played. plan is a copy, so the
    // caller's plan keeps its seed.
    plan.remove("seed");
    QJsonArray files;
    // The digests are taken as given and no file is opened, so short made-up texts do as well as
    // real ones.
    for (const auto &[file, sha] : maps)
        files.append(QJsonObject{{"file", file}, {"sha256", sha}});
    plan["maps"] = files;
    return plan;
}

GameIdentities identities(const QJsonObject &plan) {
    std::string error;
    const std::optional<GameIdentities> made = GameIdentities::fromPlan(plan, &error);
    // A fatal assertion cannot be used in a function that returns a value. The failure is noted
    // here, and the empty identities below let the test go on without reading an empty optional.
    EXPECT_TRUE(made) << error;
    return made.value_or(GameIdentities());
}

// A game of one plan against a game of another: the same game or not.
struct Case {
    const char *what;
    // Takes the plan by value and returns it, so a row may change it freely without touching the
    // plan of another row.
    std::function<QJsonObject(QJsonObject)> change;  // the other plan, from the base plan
    int map = 0;                                     // the other game's map ...
    int first = 0;                                   // ... and players in seats 0 and 1
    int second = 1;
    bool same = false;
};

TEST(GameIdentity, IsWhatMakesTheGameNotItsPlaceInASchedule) {
    // The inner function runs long after set has returned, so it has to hold key and value by
    // copy.
    const auto set = [](const char *key, QJsonValue value) {
        return [key, value](QJsonObject plan) {
            plan[key] = value;
            return plan;
        };
    };
    const auto setPlay = [](const char *key, QJsonValue value) {
        return [key, value](QJsonObject plan) {
            // toObject gives a copy, so the changed play settings have to be stored back into the
            // plan or the change would be lost.
            QJsonObject play = plan["play"].toObject();
            play[key] = value;
            plan["play"] = play;
            return plan;
        };
    };
    // A map number counts on from the plan's seed: seed 0 with map 1 and seed 1 with map 0 both
    // come to 1, while seed 2 with map 0 comes to 2. For the players in the other order the seats
    // are given as 1 and 0, which again puts a in seat 0 and b in seat 1.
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
        {"a sandbox", setPlay("sandbox", QJsonObject{{"memory_limit_mib", 2048}}), 0, 0, 1, false},
    };
    const GameIdentities base = identities(basePlan());
    // The key that all rows are measured against: map 0 with a in seat 0 and b in seat 1.
    const GameKey key = base.gameKey(0, 0, 1);
    for (const Case &c : cases) {
        const GameKey other = identities(c.change(basePlan())).gameKey(c.map, c.first, c.second);
        EXPECT_EQ(other == key, c.same) << c.what;
    }
}

TEST(GameIdentity, AMapFileIsItsPathItsBytesAndWhichOfItsUsesInAPair) {
    // Files are used in turn and then from the start again. With x and y, maps 0, 1, 2 play x, y,
    // x; with x named twice, maps 0 and 1 both play x, as its first and second use.
    const GameIdentities xy = identities(withMaps(basePlan(), {{"x.map", "11"}, {"y.map", "22"}}));
    const GameIdentities xx = identities(withMaps(basePlan(), {{"x.map", "11"}, {"x.map", "11"}}));
    const GameIdentities changed =
        identities(withMaps(basePlan(), {{"x.map", "99"}, {"y.map", "22"}}));
    const GameIdentities moved =
        identities(withMaps(basePlan(), {{"other/x.map", "11"}, {"y.map", "22"}}));
    // Both are the first use of x.map. What else stands in the list of maps makes no difference.
    EXPECT_EQ(xy.gameKey(0, 0, 1), xx.gameKey(0, 0, 1));
    // Map 2 plays x.map for the second time, as map 1 does when it is named twice.
    EXPECT_EQ(xy.gameKey(2, 0, 1), xx.gameKey(1, 0, 1));
    // The file and its bytes are the same, so only the count of uses keeps these two games apart.
    // Without it a repeated map would look like a game already played.
    EXPECT_FALSE(xx.gameKey(0, 0, 1) == xx.gameKey(1, 0, 1));
    EXPECT_FALSE(xy.gameKey(0, 0, 1) == xy.gameKey(1, 0, 1));
    EXPECT_FALSE(changed.gameKey(0, 0, 1) == xy.gameKey(0, 0, 1)) << "the bytes count";
    EXPECT_FALSE(moved.gameKey(0, 0, 1) == xy.gameKey(0, 0, 1)) << "the path counts";
    // A change to x.map leaves the games on y.map with their old keys.
    EXPECT_EQ(changed.gameKey(1, 0, 1), xy.gameKey(1, 0, 1));
}

TEST(GameIdentity, TheTwoGamesOfAMapPairShareAllButTheSeatOrder) {
    const GameIdentities base = identities(basePlan());
    const GameKey one = base.gameKey(3, 0, 1);
    const GameKey other = base.gameKey(3, 1, 0);
    // pair() leaves out who sits where, so the two games of one map can be matched up; order()
    // holds just that.
    EXPECT_EQ(one.pair(), other.pair());
    EXPECT_NE(one.order(), other.order());
    // The same players on the next map make another pair.
    EXPECT_FALSE(one.pair() == base.gameKey(4, 0, 1).pair());

    // The id is the key in 32 hexadecimal digits, and back.
    const std::string id = base.gameId(3, 0, 1);
    EXPECT_EQ(id.size(), 32u);
    // keyOfId gives an optional, which is empty for a text that is not an id.
    EXPECT_EQ(keyOfId(id), std::optional<GameKey>(one));
    // The bad ids are empty, too short, not hexadecimal, in capitals and one digit too long.
    // Capitals are refused although they are hexadecimal digits, so a key has a single spelling.
    for (const std::string &bad : std::vector<std::string>{
             "", "12", std::string(32, 'g'), std::string(32, 'A'), std::string(33, '0')})
        EXPECT_FALSE(keyOfId(bad)) << bad;
}

TEST(GameIdentity, APlanThatLacksWhatIdentifiesItsGamesIsRefused) {
    const std::vector<std::pair<const char *, std::function<void(QJsonObject &)>>> cases = {
        {"no players", [](QJsonObject &plan) { plan.remove("players"); }},
        {"one player", [](QJsonObject &plan) { plan["players"] = QJsonArray{player("a", "x")}; }},
        {"a player without a command",
         [](QJsonObject &plan) {
             plan["players"] = QJsonArray{player("a", "x"), QJsonObject{{"player", "b"}}};
         }},
        {"no play settings", [](QJsonObject &plan) { plan.remove("play"); }},
        {"no seed and no maps", [](QJsonObject &plan) { plan.remove("seed"); }},
        {"a seed beyond 32 bits", [](QJsonObject &plan) { plan["seed"] = 4294967296.0; }},
        {"a map without a digest",
         [](QJsonObject &plan) {
             // With the seed gone the plan rests on its maps, so the missing digest is the one
             // thing wrong with it.
             plan.remove("seed");
             plan["maps"] = QJsonArray{QJsonObject{{"file", "x.map"}}};
         }},
    };
    for (const auto &[what, change] : cases) {
        QJsonObject plan = basePlan();
        change(plan);
        // A new text for each case, so a message left by an earlier one cannot pass for this
        // one's.
        std::string error;
        EXPECT_FALSE(GameIdentities::fromPlan(plan, &error)) << what;
        EXPECT_FALSE(error.empty()) << what;
    }
}

// Gives the same game each time but for the id. The number of moves differs between the teams, and
// the second has no CPU times, so the digest tests also cover an empty list.
GameResult gameOf(const std::string &id) {
    GameResult game;
    game.id = id;
    game.index = 7;
    game.map = 3;
    game.seed = 4;
    game.turns = 90;
    // Fills in only what the tests need. Fields such as value and signal keep their defaults,
    // which the digest test later changes.
    const auto team = [](const char *player, int index, int score, int outTurn,
                         std::vector<double> moveMs, std::vector<double> cpuMs) {
        TeamResult result;
        result.player = player;
        result.playerIndex = index;
        result.score = score;
        result.outTurn = outTurn;
        result.verdict = Verdict::FieldCovered;
        result.moveMs = std::move(moveMs);
        result.cpuMs = std::move(cpuMs);
        return result;
    };
    game.teams[0] = team("a", 0, 900, 88, {1.5, 2}, {1, 1});
    game.teams[1] = team("b", 1, 945, 89, {3}, {});
    return game;
}

TEST(GameIdentity, ALineIsKnownByItsIdOrWithoutOneByItsSeedAndPlayers) {
    const GameIdentities base = identities(basePlan());
    // The result itself says map 3 and seed 4, yet its key is that of map 0 in a plan with seed 1.
    // So an id that is there outweighs the other fields.
    EXPECT_EQ(gameKeyOf(gameOf(base.gameId(0, 0, 1))), base.gameKey(0, 0, 1));

    // Lines of an earlier arena: not by their numbers in the schedule.
    GameResult older = gameOf("");
    GameResult renumbered = older;
    // The place in the schedule changes when a plan grows, so it must not enter the key.
    renumbered.index = 70;
    EXPECT_EQ(gameKeyOf(older), gameKeyOf(renumbered));
    GameResult otherSeed = older;
    otherSeed.seed = 5;
    EXPECT_FALSE(gameKeyOf(older) == gameKeyOf(otherSeed));
    GameResult swapped = older;
    // The whole team results change places, as if the same two players had met with the seats
    // swapped.
    std::swap(swapped.teams[0], swapped.teams[1]);
    EXPECT_EQ(gameKeyOf(older).pair(), gameKeyOf(swapped).pair());
    EXPECT_NE(gameKeyOf(older).order(), gameKeyOf(swapped).order());
    // Map 3 of the base plan has seed 1 + 3 = 4 and the same two players, just like the older
    // line. The keys still differ, because a line without an id cannot tell which commands or
    // limits were used.
    EXPECT_FALSE(gameKeyOf(older) == base.gameKey(3, 0, 1)) << "apart from keys of ids";
}

TEST(GameIdentity, TheOutcomeLeavesOutTimesAndNumbers) {
    const GameResult game = gameOf("");
    const std::uint64_t digest = outcomeDigest(game);
    const std::vector<std::pair<const char *, std::function<void(GameResult &)>>> same = {
        {"move times",
         [](GameResult &g) {
             // The times change but there are still two of them, since the number of moves does
             // count.
             g.teams[0].moveMs = {9, 9};
         }},
        {"CPU times", [](GameResult &g) { g.teams[0].cpuMs = {}; }},
        {"the game's number", [](GameResult &g) { g.index = 1; }},
        {"the map's number", [](GameResult &g) { g.map = 0; }},
        {"the player's place", [](GameResult &g) { g.teams[1].playerIndex = 5; }},
    };
    for (const auto &[what, change] : same) {
        // Each row changes its own copy, so the changes do not add up and a failure points to one
        // field.
        GameResult copy = game;
        change(copy);
        EXPECT_EQ(outcomeDigest(copy), digest) << what;
    }
    const std::vector<std::pair<const char *, std::function<void(GameResult &)>>> differ = {
        {"a score", [](GameResult &g) { g.teams[1].score = 944; }},
        {"a verdict", [](GameResult &g) { g.teams[0].verdict = Verdict::EqualPairs; }},
        {"the turn of going out", [](GameResult &g) { g.teams[0].outTurn = 86; }},
        {"the colour named", [](GameResult &g) { g.teams[0].value = 9; }},
        {"the number of moves",
         [](GameResult &g) {
             // The first time stays 3 and a second is added, so it is the length of the list that
             // has to change the digest.
             g.teams[1].moveMs = {3, 3};
         }},
        {"a signal", [](GameResult &g) { g.teams[0].signal = "SIGSEGV"; }},
        {"the turns", [](GameResult &g) { g.turns = 91; }},
        {"a player", [](GameResult &g) { g.teams[0].player = "c"; }},
    };
    for (const auto &[what, change] : differ) {
        GameResult copy = game;
        change(copy);
        EXPECT_NE(outcomeDigest(copy), digest) << what;
    }
}

}  // namespace
}  // namespace arena
