// The built program, run the way the referee runs it: in a folder of its own
// holding "tincta.in", answering in "tincta.out", and keeping "deep.memory"
// there from turn to turn.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "deep/field_text.h"
#include "deep/search.h"
#include "referee/players/exchange_files.h"
#include "referee/players/tincta_logic_team02.h"
#include "tests/core/manager_doubles.h"
#include "tests/deep/field_reference.h"
#include "tests/support/field_fixtures.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temporary_folder.h"

namespace deep_test {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path &path) {
    return tincta::readBytes(path.string());
}

void writeFile(const fs::path &path, const std::string &bytes) {
    ASSERT_TRUE(tincta::writeBytes(path.string(), bytes)) << "cannot write " << path;
}

class DeepProgram : public testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(folder_.path().empty()); }

    // Runs the program in the folder with `arguments`; returns its exit status.
    int run(const std::string &arguments) {
        fs::remove(folder_.path() / "tincta.out");
        const std::string command = "cd '" + folder_.path().string() +
                                    "' && timeout 60 '" DEEP_PROGRAM "' " + arguments +
                                    " > stdout 2> stderr";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string answer() const { return readFile(folder_.path() / "tincta.out"); }
    std::string standardOutput() const { return readFile(folder_.path() / "stdout"); }
    std::string standardError() const { return readFile(folder_.path() / "stderr"); }

    tincta::TemporaryFolder folder_{"deep-test"};
};

std::string field(int seed) {
    std::string text;
    unsigned x = seed;
    for (int row = 0; row < 41; ++row) {
        for (int column = 0; column < 45; ++column) {
            x = x * 1103515245u + 12345u;
            text += static_cast<char>('1' + (x >> 16) % 6);
        }
        text += "\r\n";
    }
    return text;
}

TEST_F(DeepProgram, AnswersALegalColourAndPrintsNothing) {
    const std::string text = field(7);
    writeFile(folder_.path() / "tincta.in", text);
    ASSERT_EQ(run("--budget 50"), 0);
    const std::string out = answer();
    ASSERT_EQ(out.size(), 3u) << out;
    EXPECT_EQ(out.substr(1), "\r\n");
    EXPECT_TRUE(out[0] >= '1' && out[0] <= '6') << out;
    EXPECT_NE(out[0], text[0]);
    EXPECT_NE(out[0], text[40 * 47 + 44]);
    EXPECT_EQ(standardOutput(), "");
    EXPECT_EQ(standardError(), "");
}

TEST_F(DeepProgram, FixedDepthGivesTheSameAnswerEveryTime) {
    for (int seed : {1, 2}) {
        writeFile(folder_.path() / "tincta.in", field(seed));
        ASSERT_EQ(run("--depth 7 --verbose"), 0);
        const std::string first = answer();
        const std::string firstTrace = standardError();
        ASSERT_EQ(run("--depth 7 --verbose"), 0);
        EXPECT_EQ(answer(), first);
        // The node counts of the iterations, the search's signature.
        auto nodes = [](const std::string &trace) {
            std::string counts;
            std::istringstream lines(trace);
            for (std::string line; std::getline(lines, line);)
                if (line.rfind("depth", 0) == 0)
                    counts +=
                        line.substr(line.find("nodes"), line.find(" ms") - line.find("nodes"));
            return counts;
        };
        EXPECT_NE(nodes(firstTrace), "");
        EXPECT_EQ(nodes(standardError()), nodes(firstTrace));
    }
}

TEST_F(DeepProgram, AnswersWithoutAFieldFile) {
    ASSERT_EQ(run("--budget 50"), 0);
    const std::string out = answer();
    ASSERT_FALSE(out.empty());
    EXPECT_TRUE(out[0] >= '1' && out[0] <= '6') << out;
}

// FIFOs under the field's and the memory's names, as a program sharing the
// folder could leave them: read as no file, not waited on.
TEST_F(DeepProgram, AnswersAtOnceWhenTheFilesAreFifos) {
    for (const char *name : {"tincta.in", "deep.memory"})
        ASSERT_EQ(mkfifo((folder_.path() / name).c_str(), 0600), 0) << name;
    ASSERT_EQ(run("--budget 50"), 0);
    const std::string out = answer();
    ASSERT_FALSE(out.empty());
    EXPECT_TRUE(out[0] >= '1' && out[0] <= '6') << out;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder_.path() / "deep.memory")));
}

tincta::Field fieldAfter(tincta::Field field, int side, int colour) {
    playOnField(field, side, colour);
    return field;
}

// The legal colour that gains most at once, the lowest of equals: the
// referee's built-in greedy player.
int mostGaining(const tincta::Field &field) {
    tincta::TinctaLogicTeam02 greedy;
    return greedy.chooseColour(field);
}

int searched(const tincta::Field &field, int depth) {
    static deep::Search search;
    deep::Cells cells;
    toCells(field, cells);
    deep::Limits limits;
    limits.depth = depth;
    deep::Report report;
    return search.choose(cells, limits, report);
}

// After every move the program leaves the field as its move left it in
// "deep.memory". A field still just so at its next turn means the opponent's
// turn passed, which it does only once it is out: then the program takes the
// colour that gains most. A field that the opponent changed is searched as
// if nothing was remembered.
TEST_F(DeepProgram, RemembersItsMoveAndTakesTheMostOnceTheOpponentIsOut) {
    const fs::path in = folder_.path() / "tincta.in";
    const fs::path memory = folder_.path() / "deep.memory";
    const tincta::Field start = tincta::seededField(7);
    writeFile(in, tincta::fieldToText(start));
    ASSERT_EQ(run("--depth 4"), 0);
    const int first = answer()[0] - '0';
    EXPECT_EQ(first, searched(start, 4));
    const tincta::Field left = fieldAfter(start, 0, first);
    deep::Cells leftCells;
    deep::Cells remembered;
    toCells(left, leftCells);
    EXPECT_EQ(deep::readField(memory.c_str(), remembered), 0);
    ASSERT_TRUE(std::equal(leftCells, leftCells + deep::kCells, remembered))
        << "the memory is not the field as the move left it";

    // The fixture shows something only where searching and taking the most
    // differ.
    ASSERT_NE(searched(left, 4), mostGaining(left));
    int opponent = 1;
    while (opponent == cornerColour(left, 0) || opponent == cornerColour(left, 1))
        ++opponent;
    const tincta::Field moved = fieldAfter(left, 1, opponent);

    const struct {
        const char *name;
        const tincta::Field &field;
        bool remembered;  // deep.memory holds `left`
        int answer;
        bool out;
    } cases[] = {
        {"the opponent passed", left, true, mostGaining(left), true},
        {"nothing remembered", left, false, searched(left, 4), false},
        {"the opponent moved", moved, true, searched(moved, 4), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(in, tincta::fieldToText(c.field));
        fs::remove(memory);
        if (c.remembered) {
            ASSERT_TRUE(deep::writeField(memory.c_str(), leftCells));
        }
        ASSERT_EQ(run("--depth 4 --verbose"), 0);
        EXPECT_EQ(answer()[0] - '0', c.answer);
        EXPECT_EQ(standardError().find("the opponent is out") != std::string::npos, c.out)
            << standardError();
        // Whatever it chose, the memory is again the field as it left it.
        deep::Cells after;
        toCells(fieldAfter(c.field, 0, c.answer), after);
        EXPECT_TRUE(deep::fieldFileHolds(memory.c_str(), after));
    }
}

// In the window both teams' programs run in one folder, so two of this
// program read each other's memory. Each sees the field from its own corner,
// and after a move the two corners differ in colour, so what one left never
// reads as the field the other sees: neither takes the other for out. The
// referee's manager plays the game, as in the window, and every turn runs
// the program in the fixture's one folder.
TEST_F(DeepProgram, TwoOfItInOneFolderNeverTakeEachOtherForOut) {
    int turns[2] = {0, 0};
    const auto playing = [&](int team) {
        return [&, team](const tincta::Field &field) {
            if (HasFailure())
                return -1;  // one report is enough: a bad colour ends the team's game
            ++turns[team];
            writeFile(folder_.path() / "tincta.in", tincta::fieldToText(field));
            EXPECT_EQ(run("--depth 3 --verbose"), 0);
            // The turn ran to its last line and did not take the other for out.
            const std::string errors = standardError();
            EXPECT_NE(errors.find("answer "), std::string::npos) << errors;
            EXPECT_EQ(errors.find("the opponent is out"), std::string::npos)
                << "team " << team << ", its turn " << turns[team] << ": " << errors;
            const std::string out = answer();
            return out.empty() ? -1 : out[0] - '0';
        };
    };
    tincta::ScriptedPlayer first({}, playing(0));
    tincta::ScriptedPlayer second({}, playing(1));
    int turn = 0;
    playGame(tincta::seededField(9), first, second, turn);
    EXPECT_GT(turns[0], 10) << "the game should last";
    EXPECT_GT(turns[1], 10) << "the game should last";
}

TEST_F(DeepProgram, HelpAndBadUsage) {
    EXPECT_EQ(run("--help"), 0);
    EXPECT_NE(standardOutput().find("--budget MS"), std::string::npos);
    const char *bad[] = {"--budget", "--budget 0", "--depth x", "--frobnicate", "extra"};
    for (const char *arguments : bad) {
        EXPECT_EQ(run(arguments), 2) << arguments;
        const std::string error = standardError();
        EXPECT_FALSE(error.empty()) << arguments;
        EXPECT_EQ(error.find('\n'), error.size() - 1) << arguments << ": " << error;
        EXPECT_FALSE(fs::exists(folder_.path() / "tincta.out")) << arguments;
    }
}

}  // namespace
}  // namespace deep_test
