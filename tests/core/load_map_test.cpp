#include "referee/core/tincta_manager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace tincta {
namespace {

namespace fs = std::filesystem;

// The colours that the standard generator gives after srand(1), which is
// also where an unseeded generator starts: `count` of them after `skip`.
std::vector<int> randomColours(int skip, int count) {
    std::srand(1);
    for (int i = 0; i < skip; ++i)
        std::rand();
    std::vector<int> colours;
    for (int i = 0; i < count; ++i)
        colours.push_back(std::rand() % 6 + 1);
    std::srand(1);
    return colours;
}

Field fieldOf(const std::vector<int> &cells) {
    Field field = emptyField();
    for (int i = 0; i < kCells; ++i)
        field[i / kColumns][i % kColumns] = cells[i];
    return field;
}

// 1845 digits 1..6 in a pattern that no row repeats.
std::vector<int> mapCells() {
    std::vector<int> cells;
    for (int i = 0; i < kCells; ++i)
        cells.push_back((i * 7 + i / kColumns) % 6 + 1);
    return cells;
}

// The field as lines of digits, as the echo on standard error shows it.
std::string linesOf(const std::vector<int> &cells, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += char('0' + cells[i]);
        if (i % kColumns == kColumns - 1)
            text += '\n';
    }
    return text;
}

class LoadMapTest : public ::testing::Test {
protected:
    LoadMapTest() {
        char pattern[] = "/tmp/tincta-map-XXXXXX";
        dir = ::mkdtemp(pattern);
    }
    ~LoadMapTest() override { fs::remove_all(dir); }

    std::string mapFile(const std::string &text) {
        const std::string path = dir + "/map" + std::to_string(files++) + ".txt";
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    std::string dir;
    int files = 0;
    std::ostringstream out;
    std::ostringstream err;
    TinctaManager manager{out, err};
};

TEST_F(LoadMapTest, WithoutAMapTheFieldIsRandomAndNothingIsWritten) {
    const std::vector<int> expected = randomColours(0, kCells);
    // Known values of the standard generator from its unseeded start.
    ASSERT_EQ(std::vector<int>(expected.begin(), expected.begin() + 6),
              (std::vector<int>{2, 5, 4, 2, 6, 2}));
    for (const std::string &path : {std::string(), dir + "/missing.txt"}) {
        SCOPED_TRACE(path);
        std::srand(1);
        manager.loadMap(path);
        EXPECT_EQ(manager.field, fieldOf(expected));
    }
    EXPECT_EQ(err.str(), "");
}

// Nothing seeds the generator, so every run of the referee starts from the
// same field: the one of srand(1). The check runs in a freshly started copy
// of this test program, where nothing has drawn from the generator yet.
TEST(LoadMapUnseeded, EveryRunStartsFromTheSameField) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto firstFieldOfTheRun = [] {
        std::ostringstream out;
        std::ostringstream err;
        TinctaManager manager(out, err);
        manager.loadMap("");
        std::exit(manager.field == fieldOf(randomColours(0, kCells)) ? 0 : 1);
    };
    EXPECT_EXIT(firstFieldOfTheRun(), ::testing::ExitedWithCode(0), "");
}

TEST_F(LoadMapTest, EveryCallContinuesTheRandomSequence) {
    const std::vector<int> sequence = randomColours(1, 3 * kCells);
    std::rand();  // loadMap must neither reseed nor restart the generator
    manager.loadMap("");
    const Field first = manager.field;
    EXPECT_EQ(first, fieldOf(std::vector<int>(sequence.begin(), sequence.begin() + kCells)));

    // A map that sets every cell still costs one full field of draws.
    manager.loadMap(mapFile(linesOf(mapCells(), kCells)));
    manager.loadMap("");
    EXPECT_NE(manager.field, first);
    EXPECT_EQ(manager.field,
              fieldOf(std::vector<int>(sequence.begin() + 2 * kCells, sequence.end())));
}

TEST_F(LoadMapTest, AFullMapIsLoadedAndEchoed) {
    const std::vector<int> cells = mapCells();
    manager.loadMap(mapFile(linesOf(cells, kCells)));
    EXPECT_EQ(manager.field, fieldOf(cells));
    EXPECT_EQ(err.str(), "loading map...\n" + linesOf(cells, kCells));
    EXPECT_EQ(out.str(), "TinctaManager initialized...\n\n");
}

TEST_F(LoadMapTest, OnlyTheDigitsOneToSixCount) {
    const std::vector<int> cells = mapCells();
    auto joined = [&](const std::string &separator) {
        std::string text;
        for (int cell : cells)
            text += char('0' + cell) + separator;
        return text;
    };
    std::string crlf = linesOf(cells, kCells);
    for (std::size_t at = crlf.find('\n'); at != std::string::npos; at = crlf.find('\n', at + 2))
        crlf.insert(at, "\r");
    struct Case {
        const char *what;
        std::string text;
    };
    const Case cases[] = {
        {"one line", joined("")},
        {"blanks", joined(" ")},
        {"commas and tabs", joined(",\t")},
        {"zeros", joined("0")},
        {"digits 7 to 9 and letters", "x" + joined("789abc")},
        {"CR LF lines", crlf},
        {"a header line without digits", "map of the field:\n" + linesOf(cells, kCells)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        err.str("");
        manager.loadMap(mapFile(c.text));
        EXPECT_EQ(manager.field, fieldOf(cells));
        EXPECT_EQ(err.str(), "loading map...\n" + linesOf(cells, kCells));
    }
}

TEST_F(LoadMapTest, AShortMapLeavesTheOtherCellsRandom) {
    // 100 digits fill rows 0 and 1 (90 cells) and the first 10 cells of row 2.
    const std::vector<int> cells = mapCells();
    for (int digits : {100, 90, 1, 0}) {
        SCOPED_TRACE(digits);
        std::string text;
        for (int i = 0; i < digits; ++i)
            text += char('0' + cells[i]) + std::string(i % 13 == 0 ? "\n" : "");
        const std::string path = mapFile(text);
        err.str("");
        std::vector<int> expected = randomColours(0, kCells);
        std::copy(cells.begin(), cells.begin() + digits, expected.begin());

        manager.loadMap(path);
        EXPECT_EQ(manager.field, fieldOf(expected));
        // A complete row ends its echo line; an incomplete one gets no line end.
        EXPECT_EQ(err.str(), "loading map...\n" + linesOf(cells, digits));
    }
    EXPECT_EQ(linesOf(cells, 100).size(), 102u);
    EXPECT_EQ(linesOf(cells, 100).back(), char('0' + cells[99]));
}

TEST_F(LoadMapTest, DigitsBeyondTheFieldAreIgnored) {
    const std::vector<int> cells = mapCells();
    std::string text = linesOf(cells, kCells);
    text += std::string(500, '6') + "\n12345\n";
    manager.loadMap(mapFile(text));
    EXPECT_EQ(manager.field, fieldOf(cells));
    EXPECT_EQ(err.str(), "loading map...\n" + linesOf(cells, kCells));
}

TEST_F(LoadMapTest, TheEchoGoesToStandardErrorByDefault) {
    std::ostringstream standardOutput;
    std::ostringstream standardError;
    std::streambuf *oldOut = std::cout.rdbuf(standardOutput.rdbuf());
    std::streambuf *oldErr = std::cerr.rdbuf(standardError.rdbuf());
    {
        TinctaManager plain;
        plain.loadMap(mapFile("123"));
    }
    std::cout.rdbuf(oldOut);
    std::cerr.rdbuf(oldErr);
    EXPECT_EQ(standardOutput.str(), "TinctaManager initialized...\n\n");
    EXPECT_EQ(standardError.str(), "loading map...\n123");
}

}  // namespace
}  // namespace tincta
