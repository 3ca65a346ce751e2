// Reading "tincta.in" and the command line.
#include "field_text.h"

#include <gtest/gtest.h>

#include <string>

#include "options.h"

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

TEST(Options, ParsesTheBudgetTheDepthAndVerbose) {
    const struct {
        std::vector<const char *> args;
        deep::Parse result;
        int budget;
        int depth;
        bool verbose;
    } cases[] = {
        {{}, deep::Parse::kRun, 1000, 0, false},
        {{"--budget", "100"}, deep::Parse::kRun, 100, 0, false},
        {{"--budget=250", "--verbose"}, deep::Parse::kRun, 250, 0, true},
        {{"--depth", "7"}, deep::Parse::kRun, 1000, 7, false},
        {{"--help"}, deep::Parse::kHelp, 1000, 0, false},
        {{"--budget"}, deep::Parse::kError, 1000, 0, false},
        {{"--budget", "0"}, deep::Parse::kError, 1000, 0, false},
        {{"--budget", "12ms"}, deep::Parse::kError, 1000, 0, false},
        {{"--depth", "65"}, deep::Parse::kError, 1000, 0, false},
        {{"--depth", "-3"}, deep::Parse::kError, 1000, 0, false},
        {{"--verbose=yes"}, deep::Parse::kError, 1000, 0, false},
        {{"100"}, deep::Parse::kError, 1000, 0, false},
    };
    for (const auto &c : cases) {
        std::vector<const char *> argv = {"deep"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        deep::Options options;
        char error[128] = "";
        const std::string line = argv.size() > 1 ? argv[1] : "(none)";
        EXPECT_EQ(deep::parseOptions(static_cast<int>(argv.size()), argv.data(), options, error,
                                     sizeof error),
                  c.result)
            << line;
        if (c.result == deep::Parse::kError) {
            EXPECT_EQ(std::string(error).rfind("deep: ", 0), 0u) << line << ": " << error;
            continue;
        }
        EXPECT_EQ(options.budgetMs, c.budget) << line;
        EXPECT_EQ(options.depth, c.depth) << line;
        EXPECT_EQ(options.verbose, c.verbose) << line;
    }
}

}  // namespace
}  // namespace deep_test
