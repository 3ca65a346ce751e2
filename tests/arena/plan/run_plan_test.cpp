/*
 * Checks the JSON form of a run's plan in both directions: planObject writes it, readPlan reads it
 * back or refuses it with an error, and samePlan compares the results. Two sample plans, one on
 * drawn maps without a sandbox and one on map files with it, feed most of the tests; they are
 * built afresh on each call, so tests may change their copies freely. The shard text and the
 * settings that wrap a plan are checked after that.
 */
#include "arena/plan/run_plan.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace arena {
namespace {

// QJsonObject keeps its keys sorted, so equal objects give equal text whatever order they were
// filled in; the expected strings below therefore list their keys alphabetically.
std::string compact(const QJsonObject &object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

// A match of the greedy player against itself on drawn maps, with the
// limits, the environment and the SPRT given on the command line.
RunPlan drawnMaps() {
    RunPlan plan;
    plan.players = {{"stupid", "stupid"}, {"a", "stupid"}};
    plan.gamesPerPair = 4;
    plan.seed = 7;
    plan.limits.moveLimitMs = 2000;
    plan.limits.startLimitMs = 5000;
    plan.limits.diskMiB = 32;
    // Without the sandbox the written play settings have no "sandbox" object, and so none of the
    // limits that belong in it.
    plan.sandbox = false;
    // A bare name and a name with a value are recorded differently: both HOME and X end up in
    // "env", but only X gets an entry in "env_sha256", and the value itself is not written to the
    // plan.
    passEnvironment({"HOME", "X=secret"}, &plan);
    // The order is elo0, elo1, alpha, beta, as the written plan shows; swapping the last two would
    // still compile.
    plan.sprt = SprtSettings{0, 20, 0.1, 0.05};
    return plan;
}

// Two map files, in the sandbox, the second of three shards.
RunPlan mapFiles() {
    RunPlan plan;
    plan.players = {{"stupid", "stupid"}, {"stupid#2", "stupid"}};
    plan.gamesPerPair = 4;
    plan.maps = {{"m1.map", "46c39f1c91505a384eb463b5511d7bb4a9eb988f47c8c7fde5e706a85d22e3ea"},
                 {"m2.map", "fd6f1b0f940c38cbee1a262e1938c43a17ce8af9ccd7289eb657e6bfa3d99509"}};
    // Only the memory limit is set; the other limits in the expected text, such as 10 for the CPU
    // and 3000 for a move, are the defaults of RunPlan, so changing a default breaks that text.
    plan.limits.memoryMiB = 1000;
    plan.shard = Shard{2, 3};
    return plan;
}

// The summaries of every run so far hold their plans in these very bytes:
// a plan written otherwise would be another plan, and its games other games.
TEST(RunPlan, IsWrittenAsEveryRunHasWrittenIt) {
    // The shard "1/1" appears although drawnMaps() sets none: it is what a new RunPlan starts
    // with.
    EXPECT_EQ(compact(planObject(drawnMaps())),
              R"({"games":4,"play":{"disk_limit_mib":32,"env":["HOME","X"],"env_sha256":{"X":)"
              R"("2bb80d537b1da3e38bd30361aa855686bde0eacd7162fef6a25fe97bf527a25b"},)"
              R"("move_limit_ms":2000,"start_limit_ms":5000},"players":[{"command":"stupid",)"
              R"("player":"stupid"},{"command":"stupid","player":"a"}],"seed":7,"shard":"1/1",)"
              R"("sprt":{"alpha":0.1,"beta":0.05,"elo0":0,"elo1":20}})");
    // With map files the plan is written without a "seed" key, which readPlan would refuse beside
    // "maps".
    EXPECT_EQ(compact(planObject(mapFiles())),
              R"({"games":4,"maps":[{"file":"m1.map","sha256":"46c39f1c91505a384eb463b5511d7bb)"
              R"(4a9eb988f47c8c7fde5e706a85d22e3ea"},{"file":"m2.map","sha256":"fd6f1b0f940c38c)"
              R"(bee1a262e1938c43a17ce8af9ccd7289eb657e6bfa3d99509"}],"play":{"move_limit_ms":)"
              R"(3000,"sandbox":{"cpu_limit_s":10,"file_limit_mib":64,"memory_limit_mib":1000,)"
              R"("process_limit":128},"start_limit_ms":30000},"players":[{"command":"stupid",)"
              R"("player":"stupid"},{"command":"stupid","player":"stupid#2"}],"shard":"2/3"})");
}

TEST(RunPlan, ReadsBackWhatItWrites) {
    RunPlan sandboxedDrawn = drawnMaps();
    // The process limit set below is written only as part of the sandbox, so the sandbox must be
    // on for the round trip to cover it.
    sandboxedDrawn.sandbox = true;
    sandboxedDrawn.sprt.reset();
    // 2^40 is 1099511627776, too large for 32 bits but exact in a JSON number held as a double, so
    // reading it through an int would show as a difference.
    sandboxedDrawn.limits.processes = 1LL << 40;
    RunPlan wholeTournament = mapFiles();
    // An empty shard is not the same as 1/1, and it too must survive being written and read.
    wholeTournament.shard.reset();
    RunPlan passedOnly = mapFiles();
    passEnvironment({"A=1", "A"}, &passedOnly);  // the last of a name holds: no digest
    for (const RunPlan &plan :
         {drawnMaps(), mapFiles(), sandboxedDrawn, wholeTournament, passedOnly}) {
        const QJsonObject written = planObject(plan);
        std::string error;
        const std::optional<RunPlan> read = readPlan(written, &error);
        // The loop dereferences read right after this, so a failed read has to end the test here.
        ASSERT_TRUE(read) << error << " of " << compact(written);
        EXPECT_EQ(compact(planObject(*read)), compact(written));
        EXPECT_TRUE(samePlan(*read, plan));
    }
    EXPECT_FALSE(samePlan(mapFiles(), wholeTournament)) << "the shard counts";
}

TEST(RunPlan, RefusesWhatNoArenaWrites) {
    const auto set = [](const char *key, QJsonValue value) {
        return [key, value](QJsonObject &plan) { plan[key] = value; };
    };
    const auto setPlay = [](const char *key, QJsonValue value) {
        return [key, value](QJsonObject &plan) {
            QJsonObject play = plan["play"].toObject();
            play[key] = value;
            plan["play"] = play;
        };
    };
    const QJsonObject player{{"player", "a"}, {"command", "x"}};
    // Each change is applied to a plan that reads without error, so the refusal comes from that
    // change. The seed case uses 4294967296, which is 2^32 and so one more than the largest 32-bit
    // value, written as a double because it does not fit an int.
    const std::vector<std::pair<const char *, std::function<void(QJsonObject &)>>> cases = {
        {"no players", [](QJsonObject &plan) { plan.remove("players"); }},
        {"one player", set("players", QJsonArray{player})},
        {"a player without a command",
         set("players", QJsonArray{player, QJsonObject{{"player", "b"}}})},
        {"no play settings", [](QJsonObject &plan) { plan.remove("play"); }},
        {"no seed and no maps", [](QJsonObject &plan) { plan.remove("seed"); }},
        {"a seed and maps", set("maps", QJsonArray{QJsonObject{{"file", "x"}, {"sha256", "1"}}})},
        {"a seed beyond 32 bits", set("seed", 4294967296.0)},
        {"a map without a digest",
         [](QJsonObject &plan) {
             // With the seed left in, the plan would be refused for having both a seed and maps,
             // and the missing digest would go untested.
             plan.remove("seed");
             plan["maps"] = QJsonArray{QJsonObject{{"file", "x.map"}}};
         }},
        {"a key of the plan it does not know", set("openings", "book.txt")},
        {"a key of play it does not know", setPlay("threads", 4)},
        {"an odd number of games", set("games", 3)},
        {"games as text", set("games", "4")},
        {"a move limit of a fraction", setPlay("move_limit_ms", 2.5)},
        {"a start limit of 0", setPlay("start_limit_ms", 0)},
        {"a sandbox without a limit", setPlay("sandbox", QJsonObject{{"memory_limit_mib", 2048}})},
        {"a disk limit below 1", setPlay("disk_limit_mib", -1)},
        {"env of other than names", setPlay("env", QJsonArray{1})},
        {"an SPRT without its beta",
         set("sprt", QJsonObject{{"elo0", 0}, {"elo1", 5}, {"alpha", 0.05}})},
        {"a shard beyond its count", set("shard", "3/2")},
        {"a shard without a count", set("shard", "1")},
        {"a shard of a sign", set("shard", "+1/2")},
    };
    for (const auto &[what, change] : cases) {
        QJsonObject plan = planObject(drawnMaps());
        change(plan);
        // Declared inside the loop so that a message left by an earlier case cannot pass for this
        // one's.
        std::string error;
        EXPECT_FALSE(readPlan(plan, &error)) << what;
        EXPECT_FALSE(error.empty()) << what;
    }
}

TEST(RunPlan, TheShardIsReadStrictly) {
    // The number before the slash runs from 1 to the count after it, so 5/5 is the last shard of
    // five while 0/2 and 3/2 are out of range. Blanks, signs and further slashes are refused
    // rather than skipped, as is a count too large for 32 bits.
    const std::vector<std::pair<std::string, std::optional<Shard>>> cases = {
        {"1/1", Shard{1, 1}},   {"2/5", Shard{2, 5}},           {"5/5", Shard{5, 5}},
        {"0/2", std::nullopt},  {"3/2", std::nullopt},          {"2", std::nullopt},
        {"1/", std::nullopt},   {"/2", std::nullopt},           {"1/2/3", std::nullopt},
        {" 1/2", std::nullopt}, {"1/2 ", std::nullopt},         {"-1/2", std::nullopt},
        {"a/b", std::nullopt},  {"1/99999999999", std::nullopt}};
    for (const auto &[text, shard] : cases) {
        EXPECT_EQ(readShard(text), shard) << text;
        // An accepted text must come back unchanged, so a shard has one spelling only; refused
        // texts have no shard to write.
        if (shard) {
            EXPECT_EQ(shardText(*shard), text);
        }
    }
}

TEST(RunPlan, SettingsRecordThePlanAndTheMoveLimit) {
    const QJsonObject settings = settingsObject(drawnMaps(), 3, std::string());
    EXPECT_EQ(settings["plan"].toObject(), planObject(drawnMaps()));
    EXPECT_EQ(settings["jobs"].toInt(), 3);
    // The limit is found inside the recorded plan, under its play settings.
    EXPECT_EQ(moveLimitOf(settings), 2000);
    std::string error;
    const std::optional<RunPlan> plan = planOfSettings(settings, &error);
    ASSERT_TRUE(plan) << error;
    EXPECT_TRUE(samePlan(*plan, drawnMaps()));

    // A merge's settings hold the limit that all its runs share, if any.
    EXPECT_EQ(moveLimitOf(QJsonObject{{"runs", QJsonObject{{"move_limit_ms", 5999}}}}), 5999);
    // 0 stands for no common limit, so callers must not take it for a limit of no time.
    EXPECT_EQ(moveLimitOf(QJsonObject{{"merged", QJsonArray{"a"}}}), 0);
    // An earlier arena recorded no plan: none, and no error.
    EXPECT_FALSE(planOfSettings(QJsonObject{{"games", 2}}, &error));
    // An empty optional has two meanings that only the error tells apart: an empty text means that
    // no plan was recorded, any other that the recorded one cannot be read.
    EXPECT_EQ(error, "");
    EXPECT_FALSE(planOfSettings(QJsonObject{{"plan", 3}}, &error));
    EXPECT_NE(error, "");
}

}  // namespace
}  // namespace arena
