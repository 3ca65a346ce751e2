/*
 * Pins down what tells one game result from another: the key of a game, the text form of that key,
 * and a digest of how the game ended. The tests start from one fixed result, change a field in a
 * copy and compare the key or digest of both. Some changes must leave it as it was and others must
 * alter it, so the two sets together draw the line between identity and circumstance.
 */
#include "arena/results/game_identity.h"
#include "arena/results/game_result.h"

#include <QJsonValue>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace arena {
namespace {

// Passing an empty id makes the key come from the other fields. Team 0 has two move times and team
// 1 one, so a test can change the lengths of the moves without changing their number, or the
// reverse.
GameResult gameOf(const std::string &id) {
    GameResult game;
    game.id = id;
    game.index = 7;
    game.map = 3;
    game.seed = 4;
    game.turns = 90;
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

TEST(GameIdentity, ALineOfAnEarlierArenaIsKnownByItsSeedAndPlayers) {
    // Not by its number in the schedule.
    const GameResult older = gameOf("");
    GameResult renumbered = older;
    renumbered.index = 70;
    EXPECT_EQ(gameKeyOf(older), gameKeyOf(renumbered));
    GameResult otherSeed = older;
    otherSeed.seed = 5;
    EXPECT_FALSE(gameKeyOf(older) == gameKeyOf(otherSeed));
    GameResult swapped = older;
    // The same two players on the same seed share pair() whichever team comes first, while order()
    // tells the two seatings apart.
    std::swap(swapped.teams[0], swapped.teams[1]);
    EXPECT_EQ(gameKeyOf(older).pair(), gameKeyOf(swapped).pair());
    EXPECT_NE(gameKeyOf(older).order(), gameKeyOf(swapped).order());
    // Apart from the key of a planned pair described by the same parts.
    const QJsonValue none(QJsonValue::Undefined);
    // Seed 4 and the players a and b are those of gameOf, so nothing but the way the key is made
    // can separate the two.
    EXPECT_FALSE(gameKeyOf(older) == pairGameKey("pair", QJsonValue(4.0), "a", "b", none));
}

TEST(GameIdentity, AnIdIsItsKeyIn32HexadecimalDigits) {
    // The first word is written first, highest digit first, with its leading zero kept, so each
    // word takes 16 digits.
    const GameKey key{0x0123456789abcdefULL, 0xfedcba9876543210ULL};
    EXPECT_EQ(idText(key), "0123456789abcdeffedcba9876543210");
    EXPECT_EQ(keyOfId(idText(key)), std::optional<GameKey>(key));
    EXPECT_EQ(gameKeyOf(gameOf(idText(key))), key) << "a line with an id is known by it";
    // Capital A is refused although it is a hexadecimal digit, so that a key has one spelling
    // only.
    for (const std::string &bad : std::vector<std::string>{
             "", "12", std::string(32, 'g'), std::string(32, 'A'), std::string(33, '0')})
        EXPECT_FALSE(keyOfId(bad)) << bad;
}

TEST(GameIdentity, TheOutcomeLeavesOutTimesAndNumbers) {
    const GameResult game = gameOf("");
    const std::uint64_t digest = outcomeDigest(game);
    const std::vector<std::pair<const char *, std::function<void(GameResult &)>>> same = {
        {"move times",
         [](GameResult &g) {
             g.teams[0].moveMs = {9, 9};
         }},
        {"CPU times", [](GameResult &g) { g.teams[0].cpuMs = {}; }},
        {"the game's number", [](GameResult &g) { g.index = 1; }},
        {"the map's number", [](GameResult &g) { g.map = 0; }},
        {"the player's place", [](GameResult &g) { g.teams[1].playerIndex = 5; }},
    };
    for (const auto &[what, change] : same) {
        GameResult copy = game;
        change(copy);
        EXPECT_EQ(outcomeDigest(copy), digest) << what;
    }
    // Going from {3} to {3, 3} changes the digest through the count of moves, whereas {9, 9} for
    // {1.5, 2} above keeps the count and so the digest.
    const std::vector<std::pair<const char *, std::function<void(GameResult &)>>> differ = {
        {"a score", [](GameResult &g) { g.teams[1].score = 944; }},
        {"a verdict", [](GameResult &g) { g.teams[0].verdict = Verdict::EqualPairs; }},
        {"the turn of going out", [](GameResult &g) { g.teams[0].outTurn = 86; }},
        {"the colour named", [](GameResult &g) { g.teams[0].value = 9; }},
        {"the number of moves",
         [](GameResult &g) {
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
