/*
 * Checks the JSON line that stores one game, in both directions. gameLine writes a GameResult as
 * text and parseGameLine reads it back, either giving the game or leaving a reason in its error
 * argument. The tests compare whole round trips, look at the written names with a separate JSON
 * parser, and then damage a good line in one place at a time to see it refused. All of them start
 * from the same sample, so a change to its numbers also changes the texts that the later tests
 * search for.
 */
#include "arena/results/game_result.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace arena {
namespace {

// Team 0 fills in every optional field and team 1 leaves them at their defaults, so one line shows
// both how they are written and that they are left out. The quotes and the line break in
// stderrTail need escaping in JSON.
GameResult sample() {
    GameResult game;
    game.index = 17;
    game.map = 3;
    game.seed = 4;
    game.turns = 9;
    TeamResult &bot = game.teams[0];
    bot.player = "./bot --deep";
    bot.playerIndex = 2;
    bot.score = 12;
    bot.outTurn = 4;
    bot.verdict = Verdict::BadColour;
    bot.value = 9;
    bot.moveMs = {12.345, 0.001};
    bot.cpuMs = {3.5, 0.25};
    bot.signal = "SIGSEGV";
    bot.exitStatus = 3;
    bot.outputBytes = 17;
    bot.outWords = "it named colour 9, outside 1..6";
    bot.stderrTail = "Traceback (most recent call last):\n  ValueError: \"x\"";
    TeamResult &greedy = game.teams[1];
    greedy.player = "stupid";
    greedy.score = 40;
    greedy.outTurn = 8;
    greedy.verdict = Verdict::EqualPairs;
    greedy.moveMs = {0.02, 0.03, 0.04};
    return game;
}

// Compares field by field so that a failure names the field that was lost. A field added to
// GameResult needs a line here, or a round trip that drops it would still pass.
void expectSame(const GameResult &a, const GameResult &b) {
    EXPECT_EQ(a.index, b.index);
    EXPECT_EQ(a.map, b.map);
    EXPECT_EQ(a.seed, b.seed);
    EXPECT_EQ(a.mapFile, b.mapFile);
    EXPECT_EQ(a.turns, b.turns);
    for (int team = 0; team < 2; ++team) {
        // Adds the team's number to the message of a failure inside the loop.
        SCOPED_TRACE(team);
        EXPECT_EQ(a.teams[team].player, b.teams[team].player);
        EXPECT_EQ(a.teams[team].playerIndex, b.teams[team].playerIndex);
        EXPECT_EQ(a.teams[team].score, b.teams[team].score);
        EXPECT_EQ(a.teams[team].outTurn, b.teams[team].outTurn);
        EXPECT_EQ(a.teams[team].verdict, b.teams[team].verdict);
        EXPECT_EQ(a.teams[team].value, b.teams[team].value);
        EXPECT_EQ(a.teams[team].moveMs, b.teams[team].moveMs);
        EXPECT_EQ(a.teams[team].cpuMs, b.teams[team].cpuMs);
        EXPECT_EQ(a.teams[team].signal, b.teams[team].signal);
        EXPECT_EQ(a.teams[team].exitStatus, b.teams[team].exitStatus);
        EXPECT_EQ(a.teams[team].outputBytes, b.teams[team].outputBytes);
        EXPECT_EQ(a.teams[team].outWords, b.teams[team].outWords);
        EXPECT_EQ(a.teams[team].stderrTail, b.teams[team].stderrTail);
    }
}

TEST(GameResult, ALineReadsBackAsTheSameGame) {
    GameResult seeded = sample();
    GameResult largestSeed = sample();
    // The largest 32-bit unsigned value does not fit a signed int, so a seed read through int
    // would fail here.
    largestSeed.seed = 4294967295u;
    GameResult fromFile = sample();
    // This game names its map by a file in place of a seed. The reader has to bring back an absent
    // seed, which is not the same as seed 0.
    fromFile.seed.reset();
    fromFile.mapFile = "maps/spiral \"1\".txt";
    for (const GameResult &game : {seeded, largestSeed, fromFile}) {
        const std::string line = gameLine(game);
        // A results file holds one record per line, so the line break inside stderrTail has to be
        // written as an escape; a raw one would split the record in two.
        EXPECT_EQ(line.find('\n'), std::string::npos);
        std::string error;
        const std::optional<GameResult> back = parseGameLine(line, &error);
        // ASSERT rather than EXPECT, because the next line dereferences the result.
        ASSERT_TRUE(back) << error;
        expectSame(*back, game);
    }
}

TEST(GameResult, ALineCarriesEveryFieldUnderItsName) {
    // Read with Qt's parser and not with parseGameLine: a misspelt name shared by writer and
    // reader would survive a round trip, but not this.
    const QJsonObject line =
        QJsonDocument::fromJson(QByteArray::fromStdString(gameLine(sample()))).object();
    EXPECT_EQ(line["type"].toString(), "game");
    EXPECT_EQ(line["game"].toInt(), 17);
    EXPECT_EQ(line["map"].toInt(), 3);
    EXPECT_EQ(line["seed"].toInt(), 4);
    EXPECT_FALSE(line.contains("map_file"));
    EXPECT_EQ(line["turns"].toInt(), 9);
    EXPECT_EQ(line["scores"].toArray(), (QJsonArray{12, 40}));
    // Team 1 wins by 40 to 12. The line gives the winner both by team number and by player.
    EXPECT_EQ(line["winner_team"].toInt(), 1);
    EXPECT_EQ(line["winner"].toString(), "stupid");

    const QJsonObject bot = line["teams"].toArray()[0].toObject();
    EXPECT_EQ(bot["player"].toString(), "./bot --deep");
    EXPECT_EQ(bot["player_index"].toInt(), 2);
    EXPECT_EQ(bot["score"].toInt(), 12);
    EXPECT_EQ(bot["out_turn"].toInt(), 4);
    EXPECT_EQ(bot["out_reason"].toString(), "bad-colour");
    EXPECT_EQ(bot["out_value"].toInt(), 9);
    // The count comes from the two entries of moveMs; GameResult is given no separate number of
    // moves here.
    EXPECT_EQ(bot["moves"].toInt(), 2);
    EXPECT_EQ(bot["move_ms"].toArray(), (QJsonArray{12.345, 0.001}));
    EXPECT_EQ(bot["exit_status"].toInt(), 3);
    EXPECT_EQ(bot["output_bytes"].toInt(), 17);
    EXPECT_EQ(bot["out_words"].toString(), "it named colour 9, outside 1..6");
    EXPECT_EQ(bot["stderr_tail"].toString(),
              "Traceback (most recent call last):\n  ValueError: \"x\"");
    const QJsonObject greedy = line["teams"].toArray()[1].toObject();
    EXPECT_EQ(greedy["out_reason"].toString(), "equal-pairs");
    // What a team that did not go out by its own move has not, it carries not.
    for (const char *key : {"out_value", "exit_status", "output_bytes", "out_words", "stderr_tail"})
        EXPECT_FALSE(greedy.contains(key)) << key;
}

TEST(GameResult, ADrawHasNoWinner) {
    GameResult game = sample();
    // Both teams now have 12.
    game.teams[1].score = game.teams[0].score;
    EXPECT_EQ(game.winner(), -1);
    const QJsonObject line =
        QJsonDocument::fromJson(QByteArray::fromStdString(gameLine(game))).object();
    // isNull is false for a key that is absent, so both names must be present in the line with the
    // value null.
    EXPECT_TRUE(line["winner"].isNull());
    EXPECT_TRUE(line["winner_team"].isNull());
}

TEST(GameResult, OtherLinesAreRefusedWithAReason) {
    const std::string good = gameLine(sample());
    std::string unknownVerdict = good;
    // Both words have ten characters and stand inside the quotes, so the line stays valid JSON and
    // only the verdict is unknown.
    unknownVerdict.replace(unknownVerdict.find("bad-colour"), 10, "resigned!!");
    const auto withSeed = [&good](const std::string &seed) {
        std::string line = good;
        // The eight characters replaced are the quoted name, the colon and the digit 4. The new
        // text goes in without quotes, so the JSON holds a number and the refusal is about its
        // value.
        return line.replace(line.find("\"seed\":4"), 8, "\"seed\":" + seed);
    };
    // The cases go from text that is no JSON, through JSON of the wrong shape or type and a line
    // cut in half, to seeds that are negative, one past the 32-bit maximum, far too large or not
    // whole.
    for (const std::string &line :
         {std::string("not json"), std::string("[1,2]"), std::string(R"({"type":"game"})"),
          std::string(R"({"type":"other","game":1})"), good.substr(0, good.size() / 2),
          unknownVerdict, withSeed("-1"), withSeed("4294967296"), withSeed("1e300"),
          withSeed("2.5")}) {
        std::string error;
        EXPECT_FALSE(parseGameLine(line, &error)) << line;
        EXPECT_FALSE(error.empty()) << line;
    }
    // A false return has two meanings: with a reason the line is bad, with an empty reason it is
    // of another kind and may be passed over. The stale text shows that the parser clears the
    // string itself, so callers can reuse one.
    std::string error = "stale";
    EXPECT_FALSE(parseGameLine(R"({"type":"summary","games":3})", &error));
    EXPECT_EQ(error, "") << "a summary line is no error";
}

// A number beyond what the arena writes refuses the line, naming the
// number, rather than being read as 0 or cut to fit.
TEST(GameResult, NumbersOutOfRangeAreRefusedNotReadAsZero) {
    const std::string good = gameLine(sample());
    // Replaces the first occurrence of a piece of the line. If the piece is missing the test fails
    // here by name, since an unchanged line would only show up later as one that was wrongly
    // accepted. Searching for the quoted name with its colon keeps "score" from matching "scores".
    const auto with = [&good](const std::string &from, const std::string &to) {
        std::string line = good;
        const std::size_t at = line.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? line : line.replace(at, from.size(), to);
    };
    // Each case breaks one number and gives the whole message expected, including the team and the
    // permitted range. The values lie just outside a range, as 1846 does for a score of at most
    // 1845, or far beyond an int, as 3000000000 and 1e300 do, where a plain conversion could give
    // 0 or some other number.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {with("\"score\":12", "\"score\":3000000000"),
         "the score of team 0 of the game line is not a whole number from 0 to 1845"},
        {with("\"score\":40", "\"score\":1e300"),
         "the score of team 1 of the game line is not a whole number from 0 to 1845"},
        {with("\"score\":12", "\"score\":1846"),
         "the score of team 0 of the game line is not a whole number from 0 to 1845"},
        {with("\"turns\":9", "\"turns\":-9"),
         "the number of turns of the game line is not a whole number from 0 to 2147483647"},
        {with("\"game\":17", "\"game\":2147483648"),
         "the game number of the game line is not a whole number from 0 to 2147483647"},
        {with("\"out_turn\":4", "\"out_turn\":-2"),
         "the out_turn of team 0 of the game line is not a whole number from -1 to 2147483647"},
        {with("\"out_value\":9", "\"out_value\":1e10"),
         "the out_value of team 0 of the game line is not a whole number from -2147483648 to "
         "2147483647"},
        {with("\"exit_status\":3", "\"exit_status\":256"),
         "the exit_status of team 0 of the game line is not a whole number from 0 to 255"},
        {with("\"player_index\":2", "\"player_index\":-1"),
         "the player_index of team 0 of the game line is not a whole number from 0 to "
         "2147483647"},
        {with("12.345", "-1"),
         "a move time of team 0 of the game line is not a number of milliseconds from 0 to "
         "9007199254740992"},
        {with("12.345", "1e300"),
         "a move time of team 0 of the game line is not a number of milliseconds from 0 to "
         "9007199254740992"},
    };
    for (const auto &[line, why] : cases) {
        std::string error;
        EXPECT_FALSE(parseGameLine(line, &error)) << why;
        EXPECT_EQ(error, why);
    }
    // The ends of each range are the arena's own.
    GameResult extreme = sample();
    // These values sit on the ends themselves, which are allowed: 1845 passes here and 1846 is
    // refused above.
    extreme.teams[0].score = 1845;
    extreme.teams[1].score = 0;
    extreme.teams[0].exitStatus = 255;
    // Written as a subtraction because 2147483648 does not fit an int, so the negated literal
    // would have a wider type.
    extreme.teams[0].value = -2147483647 - 1;
    extreme.index = 2147483647;
    // This is 2 to the power 53, up to which a double holds every whole number exactly.
    extreme.teams[0].moveMs.back() = 9007199254740992.0;
    std::string error;
    const std::optional<GameResult> back = parseGameLine(gameLine(extreme), &error);
    ASSERT_TRUE(back) << error;
    expectSame(*back, extreme);
}

}  // namespace
}  // namespace arena
