// Reading "tincta.in", writing the memory of a turn, and the command line.
#include "deep/field_text.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "deep/options.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temporary_folder.h"

namespace deep_test {
namespace {

std::string fieldText(const std::string &lineEnd) {
    std::string text;
    for (int row = 0; row < deep::kRows; ++row) {
        for (int column = 0; column < deep::kColumns; ++column)
            text += static_cast<char>('1' + (row + 2 * column) % 6);
        text += lineEnd;
    }
    return text;
}

int parse(const std::string &text, deep::Cells &cells) {
    return deep::parseField(text.data(), text.size(), cells);
}

TEST(FieldText, ReadsBothLineEndsAlikeAndIgnoresWhatFollows) {
    deep::Cells lf;
    deep::Cells crlf;
    deep::Cells longer;
    EXPECT_EQ(parse(fieldText("\n"), lf), 0);
    EXPECT_EQ(parse(fieldText("\r\n"), crlf), 0);
    // Extra characters on every line and a 42nd line are not looked at.
    EXPECT_EQ(parse(fieldText("77\n") + std::string(45, '1') + "\n", longer), 0);
    for (int cell = 0; cell < deep::kCells; ++cell) {
        const int expected = 1 + (cell / deep::kColumns + 2 * (cell % deep::kColumns)) % 6;
        ASSERT_EQ(lf[cell], expected) << "cell " << cell;
        ASSERT_EQ(crlf[cell], expected) << "cell " << cell;
        ASSERT_EQ(longer[cell], expected) << "cell " << cell;
    }
}

TEST(FieldText, MarksWhatIsNotSoundAsInert) {
    deep::Cells cells;
    const struct {
        const char *name;
        std::string text;
        int damaged;
    } cases[] = {
        {"empty", "", deep::kCells},
        {"one line", fieldText("\n").substr(0, 46), deep::kCells - 45},
        {"short line", "123\n" + fieldText("\n").substr(46), 42},
        {"stray bytes", "x0" + fieldText("\n").substr(2), 2},
        // A lone CR is a character of the line, not a line end.
        {"lone CR", "12\r45" + fieldText("\n").substr(5), 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parse(c.text, cells), c.damaged) << c.name;
    parse("12\r45\n", cells);
    EXPECT_EQ(cells[1], 2);
    EXPECT_EQ(cells[2], 0);
    EXPECT_EQ(cells[3], 4);
}

// The memory file: a field written out comes back cell for cell, inert cells
// included, and only the very same field matches it.
TEST(FieldText, WritesAFieldThatReadsBackTheSame) {
    tincta::TemporaryFolder folder("deep-field-text");
    ASSERT_FALSE(folder.path().empty());
    const std::string path = (folder.path() / "memory").string();
    deep::Cells cells;
    ASSERT_EQ(parse("x0" + fieldText("\n").substr(2), cells), 2);

    ASSERT_TRUE(deep::writeField(path.c_str(), cells));
    deep::Cells back;
    EXPECT_EQ(deep::readField(path.c_str(), back), 2);
    EXPECT_TRUE(std::equal(cells, cells + deep::kCells, back));
    EXPECT_TRUE(deep::fieldFileHolds(path.c_str(), cells));

    deep::Cells other;
    std::copy(cells, cells + deep::kCells, other);
    other[deep::kOpponentCorner] = other[deep::kOpponentCorner] % 6 + 1;
    EXPECT_FALSE(deep::fieldFileHolds(path.c_str(), other));

    // No file and no sound cell read alike; that is no match.
    deep::Cells inert{};
    const std::string missing = (folder.path() / "missing").string();
    EXPECT_FALSE(deep::fieldFileHolds(missing.c_str(), inert));
    ASSERT_TRUE(deep::writeField(path.c_str(), inert));
    EXPECT_FALSE(deep::fieldFileHolds(path.c_str(), inert));
}

// What another program may leave under the memory's name: a link is
// replaced, not written through; a FIFO is neither waited on nor written to.
TEST(FieldText, ReplacesWhatLiesInTheWayAndNeverWaitsOnAFifo) {
    namespace fs = std::filesystem;
    tincta::TemporaryFolder folder("deep-field-text");
    ASSERT_FALSE(folder.path().empty());
    const fs::path path = folder.path() / "memory";
    const fs::path victim = folder.path() / "victim";
    ASSERT_TRUE(tincta::writeBytes(victim.string(), "keep"));
    deep::Cells cells;
    ASSERT_EQ(parse(fieldText("\n"), cells), 0);

    fs::create_symlink(victim, path);
    ASSERT_TRUE(deep::writeField(path.c_str(), cells));
    EXPECT_EQ(tincta::readBytes(victim.string()), "keep");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
    EXPECT_TRUE(deep::fieldFileHolds(path.c_str(), cells));

    fs::remove(path);
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    // With nobody writing, opening a FIFO for reading blocks; if the reader
    // did, the check would hang, so it runs aside and is set free by a
    // writer that comes and goes.
    auto read = std::async(std::launch::async, [&] {
        deep::Cells got;
        return deep::readField(path.c_str(), got);
    });
    if (read.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "the reader waited on a FIFO";
        const int writer = open(path.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            close(writer);
    }
    EXPECT_EQ(read.get(), deep::kCells);
    ASSERT_TRUE(deep::writeField(path.c_str(), cells));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));

    // A folder under the name cannot be replaced: the write fails, and says so.
    fs::remove(path);
    fs::create_directory(path);
    EXPECT_FALSE(deep::writeField(path.c_str(), cells));
}

// Every refusal is one line that says what was wrong. The refusals run
// first, in the same process, so the accepted cases after them also show
// that a parse starts afresh however the one before it ended.
TEST(Options, ParsesTheBudgetTheDepthAndVerbose) {
    const struct {
        std::vector<const char *> args;
        const char *error;
    } refused[] = {
        {{"--budget"}, "deep: --budget needs a value; see deep --help"},
        {{"--verbose", "--depth"}, "deep: --depth needs a value; see deep --help"},
        {{"--budget", "0"}, "deep: --budget wants milliseconds from 1 to 60000, not '0'"},
        {{"--budget", "12ms"}, "deep: --budget wants milliseconds from 1 to 60000, not '12ms'"},
        {{"--budget="}, "deep: --budget wants milliseconds from 1 to 60000, not ''"},
        {{"--budget", " 5"}, "deep: --budget wants milliseconds from 1 to 60000, not ' 5'"},
        {{"--budget", "--verbose"},
         "deep: --budget wants milliseconds from 1 to 60000, not '--verbose'"},
        {{"--depth", "65"}, "deep: --depth wants a number of plies from 1 to 64, not '65'"},
        {{"--depth", "-3"}, "deep: --depth wants a number of plies from 1 to 64, not '-3'"},
        {{"--depth=99999999999999999999"},
         "deep: --depth wants a number of plies from 1 to 64, not '99999999999999999999'"},
        {{"--verbose=yes"}, "deep: --verbose takes no value; see deep --help"},
        {{"--help="}, "deep: --help takes no value; see deep --help"},
        // The beginning of a name is not taken for the whole name.
        {{"--verb"}, "deep: unknown argument '--verb'; see deep --help"},
        {{"--dep", "7"}, "deep: unknown argument '--dep'; see deep --help"},
        {{"--budget-ms=5"}, "deep: unknown argument '--budget-ms=5'; see deep --help"},
        {{"-vd"}, "deep: unknown argument '-vd'; see deep --help"},
        {{"--depth", "3", "-"}, "deep: unknown argument '-'; see deep --help"},
        {{"--verbose", "--"}, "deep: unknown argument '--'; see deep --help"},
        {{"100"}, "deep: unknown argument '100'; see deep --help"},
        {{"--verbose", "100", "--depth", "5"}, "deep: unknown argument '100'; see deep --help"},
    };
    for (const auto &c : refused) {
        std::vector<const char *> argv = {"deep"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        deep::Options options;
        char error[128] = "";
        EXPECT_EQ(deep::parseOptions(static_cast<int>(argv.size()), argv.data(), options, error,
                                     sizeof error),
                  deep::Parse::kError)
            << c.error;
        EXPECT_STREQ(error, c.error);
    }

    const struct {
        std::vector<const char *> args;
        deep::Parse result;
        int budget;
        int depth;
        bool verbose;
    } accepted[] = {
        {{}, deep::Parse::kRun, 1000, 0, false},
        {{"--budget", "100"}, deep::Parse::kRun, 100, 0, false},
        {{"--budget=250", "--verbose"}, deep::Parse::kRun, 250, 0, true},
        {{"--depth", "7"}, deep::Parse::kRun, 1000, 7, false},
        {{"--depth", "7", "--depth=9", "--budget", "60000"}, deep::Parse::kRun, 60000, 9, false},
        {{"--help"}, deep::Parse::kHelp, 1000, 0, false},
        {{"--help", "extra"}, deep::Parse::kHelp, 1000, 0, false},
    };
    for (const auto &c : accepted) {
        std::vector<const char *> argv = {"deep"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        deep::Options options;
        char error[128] = "";
        std::string line;
        for (const char *arg : c.args)
            line += std::string(" ") + arg;
        EXPECT_EQ(deep::parseOptions(static_cast<int>(argv.size()), argv.data(), options, error,
                                     sizeof error),
                  c.result)
            << line << ": " << error;
        EXPECT_EQ(options.budgetMs, c.budget) << line;
        EXPECT_EQ(options.depth, c.depth) << line;
        EXPECT_EQ(options.verbose, c.verbose) << line;
    }
}

}  // namespace
}  // namespace deep_test
