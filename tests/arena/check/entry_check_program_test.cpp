// arena --check as an organiser runs it over the entries of a run: each
// small broken program, one per trap of the contract, fails its own check
// and no other; the project's players and the starters pass every one.

#include "tests/arena/support/program_dir.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using arena_test::jsonLines;
using arena_test::Outcome;
using arena_test::ProgramDir;

// What every broken program shares: the field, its regions and what each
// colour gains, the greedy choice. Each adds one mistake.
constexpr char kBotPrefix[] = R"(import os, sys, time
R, C = 41, 45
field = [[int(ch) for ch in line.strip()] for line in open("tincta.in")][:R]

def region(f, r, c):
    k = f[r][c]; seen = {(r, c)}; stack = [(r, c)]
    while stack:
        a, b = stack.pop()
        for x, y in ((a - 1, b), (a + 1, b), (a, b - 1), (a, b + 1)):
            if 0 <= x < R and 0 <= y < C and (x, y) not in seen and f[x][y] == k:
                seen.add((x, y)); stack.append((x, y))
    return seen

def gains(f):
    own = region(f, 0, 0); seen = set(own); g = {k: 0 for k in range(1, 7)}
    for a, b in own:
        for x, y in ((a - 1, b), (a + 1, b), (a, b - 1), (a, b + 1)):
            if 0 <= x < R and 0 <= y < C and (x, y) not in seen:
                part = region(f, x, y); seen |= part; g[f[x][y]] += len(part)
    return g

def greedy(f, forbidden):
    g = gains(f); legal = [k for k in range(1, 7) if k not in forbidden]
    best = legal[0]
    for k in legal:
        if g[k] > g[best]: best = k
    return best

def corners(f):
    return {f[0][0], f[R - 1][C - 1]}

def answer(k):
    open("tincta.out", "w").write("%d\n" % k)
)";

struct Broken {
    const char *name;
    const char *check;  // the one check it is to fail
    const char *body;
};

const Broken kBroken[] = {
    {"turns-field", "team-1-view",
     // Takes itself for team 1 and turns the field back.
     "answer(greedy([row[::-1] for row in field[::-1]], corners(field)))\n"},
    {"wrong-corner", "opponent-corner",
     // Reads the opponent's corner from the bottom-left cell.
     "answer(greedy(field, {field[0][0], field[R - 1][0]}))\n"},
    {"biggest-prize", "own-corner",
     // Goes for the colour of the largest region elsewhere, leaving out
     // only the opponent's corner colour.
     "seen = region(field, 0, 0) | region(field, R - 1, C - 1); best = (0, 0)\n"
     "for r in range(R):\n"
     "    for c in range(C):\n"
     "        if (r, c) not in seen:\n"
     "            part = region(field, r, c); seen |= part\n"
     "            if field[r][c] != field[R - 1][C - 1] and len(part) > best[0]:\n"
     "                best = (len(part), field[r][c])\n"
     "answer(best[1] or greedy(field, corners(field)))\n"},
    {"second-best", "one-legal-colour",
     // Plays the second best of the colours that gain, and has none when
     // only one does.
     "g = gains(field)\n"
     "good = sorted([k for k in range(1, 7) if k not in corners(field) and g[k] > 0],\n"
     "              key=lambda k: -g[k])\n"
     "answer(good[1] if good else greedy(field, corners(field)))\n"},
    {"stays-put", "nearly-covered",
     // Keeps its own colour when nothing gains, as if that passed.
     "g = gains(field)\n"
     "gaining = [k for k in range(1, 7) if k not in corners(field) and g[k] > 0]\n"
     "answer(greedy(field, corners(field)) if gaining else field[0][0])\n"},
    {"repeats-itself", "leftovers",
     // Keeps its answer and gives it again whenever the file is there.
     "if os.path.exists('last'):\n"
     "    answer(int(open('last').read()))\n"
     "else:\n"
     "    k = greedy(field, corners(field)); open('last', 'w').write(str(k)); answer(k)\n"},
    {"slow-search", "limits",
     // A search that takes too long on a field of many regions.
     "seen = set(); count = 0\n"
     "for r in range(R):\n"
     "    for c in range(C):\n"
     "        if (r, c) not in seen:\n"
     "            seen |= region(field, r, c); count += 1\n"
     "if count > 100: time.sleep(2)\n"
     "answer(greedy(field, corners(field)))\n"},
};

// The outcome of each check of each program in a --json check.
std::map<std::string, std::map<std::string, std::string>> outcomesOf(const Outcome &run) {
    std::map<std::string, std::map<std::string, std::string>> outcomes;
    for (const QJsonObject &line : jsonLines(run.out))
        for (const QJsonValue &check : line["checks"].toArray())
            outcomes[line["player"].toString().toStdString()]
                    [check["check"].toString().toStdString()] =
                        check["outcome"].toString().toStdString();
    return outcomes;
}

// With the sandbox and without: all of them at once, side by side, each
// check in a seat of its own.
class BrokenPrograms : public ::testing::TestWithParam<bool> {};

TEST_P(BrokenPrograms, EachFailsItsOwnCheckAlone) {
    ProgramDir dir;
    arena_test::openToEveryone(dir.root());
    // A folder each, so that its sandbox shows its script and nothing else.
    std::vector<std::string> args = {"--check", "--json", "--move-limit",
                                     "1000",    "--jobs", std::to_string(std::size(kBroken))};
    if (!GetParam())
        args.push_back("--no-sandbox");
    for (const Broken &broken : kBroken) {
        const std::string script = std::string(broken.name) + "/bot.py";
        std::filesystem::create_directories(dir.path(broken.name));
        dir.write(script, std::string(kBotPrefix) + broken.body);
        arena_test::openToEveryone(dir.path(broken.name));
        args.push_back(std::string(broken.name) + "=/usr/bin/python3 " + dir.path(script));
    }
    const Outcome run = arena_test::run(ARENA_PROGRAM, args);
    EXPECT_EQ(run.status, 1) << run.err;
    const auto outcomes = outcomesOf(run);
    ASSERT_EQ(outcomes.size(), std::size(kBroken)) << run.out << run.err;
    for (const Broken &broken : kBroken) {
        const auto &checks = outcomes.at(broken.name);
        EXPECT_EQ(checks.size(), 7U) << broken.name;
        for (const auto &[check, outcome] : checks)
            EXPECT_EQ(outcome == "failed", check == broken.check)
                << broken.name << " on " << check << ": " << outcome << "\n"
                << run.out;
    }
}

INSTANTIATE_TEST_SUITE_P(EntryCheck, BrokenPrograms, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? "InTheSandbox" : "WithoutIt";
                         });

TEST(EntryCheck, TheProjectsPlayersAndTheStartersPassEveryCheck) {
    const Outcome run = arena_test::run(
        ARENA_PROGRAM,
        {"--check", "--move-limit", MOVE_LIMIT_MS, "--memory-limit", MEMORY_LIMIT_MIB,
         "lookahead=" LOOKAHEAD_PROGRAM, "deep=" DEEP_PROGRAM, "c=" STARTER_C, "cpp=" STARTER_CPP,
         "python=/usr/bin/python3 " STARTER_PYTHON_SCRIPT, "stupid"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    for (const char *player : {"lookahead", "deep", "c", "cpp", "python"})
        EXPECT_NE(run.out.find(std::string(player) + ": passed every check"), std::string::npos)
            << player << "\n"
            << run.out;
    EXPECT_EQ(run.out.find("FAILED"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("stupid is the built-in player"), std::string::npos) << run.err;
}

TEST(EntryCheck, AMoveNearTheLimitWarnsWithoutFailing) {
    ProgramDir dir;
    arena_test::openToEveryone(dir.root());
    const std::string bot = dir.script("slow", "sleep 0.6\n" + arena_test::neighbourScript());
    const Outcome run =
        arena_test::run(ARENA_PROGRAM, {"--check", "--json", "--move-limit", "1000", bot});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    const auto outcomes = outcomesOf(run);
    ASSERT_EQ(outcomes.size(), 1U) << run.out << run.err;
    EXPECT_EQ(outcomes.begin()->second.at("limits"), "warning");
    const std::vector<QJsonObject> lines = jsonLines(run.out);
    EXPECT_TRUE(lines.front()["passed"].toBool());
}

}  // namespace
