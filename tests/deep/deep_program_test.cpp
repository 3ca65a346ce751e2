// The built program, run the way the referee runs it: in a folder of its own
// holding "tincta.in", answering in "tincta.out".
#include "file_bytes.h"
#include "temporary_folder.h"
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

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
        const std::string command = "cd '" + folder_.path().string() + "' && '" DEEP_PROGRAM "' " +
                                    arguments + " > stdout 2> stderr";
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
