/*
 * Checks a reader that splits a stream into lines without holding more of a line than a given
 * limit. Each call to next fills the caller's string and says what it found; number, start and
 * terminated then describe that same line until the next call. The tests cover ordinary text,
 * lines over the limit, a stream with no line end at all, and the end of the input.
 */
#include "arena/results/line_reader.h"

#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>
#include <string>

namespace arena {
namespace {

// One line with what the reader said about it, copied at once because the next call changes the
// reader's answers.
struct Got {
    LineReader::Read read;
    std::string line;
    std::uint64_t number;
    std::uint64_t start;
    bool terminated;
};

// Long lines are collected like others. End and Failed both stop the loop, so a failed read shows
// up as too few lines.
std::vector<Got> readAll(std::istream &in, std::size_t limit) {
    LineReader reader(in, limit);
    std::vector<Got> lines;
    for (std::string line;;) {
        const LineReader::Read read = reader.next(line);
        if (read == LineReader::Read::End || read == LineReader::Read::Failed)
            break;
        lines.push_back({read, line, reader.number(), reader.start(), reader.terminated()});
    }
    return lines;
}

TEST(LineReader, GivesEachLineWithItsNumberPlaceAndEnd) {
    std::istringstream in("a\nbb\n\nccc");
    const std::vector<Got> lines = readAll(in, 100);
    ASSERT_EQ(lines.size(), 4u);
    // The starts are byte offsets that count the line ends: "a" and its end fill bytes 0 and 1, so
    // "bb" starts at 2, the empty line at 5 and "ccc" at 6.
    const std::vector<std::tuple<std::string, std::uint64_t, bool>> expected = {
        {"a", 0, true}, {"bb", 2, true}, {"", 5, true}, {"ccc", 6, false}};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].read, LineReader::Read::Line) << i;
        EXPECT_EQ(lines[i].line, std::get<0>(expected[i])) << i;
        EXPECT_EQ(lines[i].number, i + 1) << i;
        EXPECT_EQ(lines[i].start, std::get<1>(expected[i])) << i;
        EXPECT_EQ(lines[i].terminated, std::get<2>(expected[i])) << i;
    }
}

TEST(LineReader, ALineBeyondTheLimitGivesItsStartAndTheNextLineFollows) {
    // Lines longer than the reader's chunk of 64 KiB, one within the limit.
    const std::string within(200000, 'w');
    // One byte over the limit of 300000 used below.
    const std::string beyond(300001, 'b');
    std::istringstream in(within + "\n" + beyond + "\nxy\n" + beyond);
    const std::vector<Got> lines = readAll(in, 300000);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].read, LineReader::Read::Line);
    EXPECT_EQ(lines[0].line, within);
    EXPECT_EQ(lines[1].read, LineReader::Read::Long);
    EXPECT_EQ(lines[1].line, beyond.substr(0, 300000));
    EXPECT_EQ(lines[1].start, within.size() + 1);
    EXPECT_EQ(lines[2].read, LineReader::Read::Line);
    EXPECT_EQ(lines[2].line, "xy");
    EXPECT_EQ(lines[2].number, 3u);
    // The skipped part of the long line still counts: 200000 + 300001 bytes and two line ends put
    // "xy" at 500003.
    EXPECT_EQ(lines[2].start, within.size() + beyond.size() + 2);
    EXPECT_EQ(lines[3].read, LineReader::Read::Long) << "unterminated, and too long";
}

// A stream of zero bytes that never ends, as /dev/zero is.
class Zeros : public std::streambuf {
protected:
    // Offers the same block again each time it is used up, and returns its first character, not
    // end of file.
    int_type underflow() override {
        setg(block, block, block + sizeof block);
        return 0;
    }

private:
    char block[4096] = {};
};

TEST(LineReader, AStreamWithoutLineEndsStopsAtTheLimit) {
    Zeros zeros;
    std::istream in(&zeros);
    LineReader reader(in, 1 << 20);
    std::string line;
    // This returns only if the reader reports Long on reaching the limit; looking for the line's
    // end first would go on for ever.
    EXPECT_EQ(reader.next(line), LineReader::Read::Long);
    EXPECT_EQ(line.size(), 1u << 20);
}

TEST(LineReader, KnowsWhetherALineIsTheLast) {
    std::istringstream in("one\ntwo\n");
    LineReader reader(in, 100);
    std::string line;
    ASSERT_EQ(reader.next(line), LineReader::Read::Line);
    EXPECT_FALSE(reader.atEnd());
    ASSERT_EQ(reader.next(line), LineReader::Read::Line);
    // The end is known before next reports it, and the final line end does not open an empty third
    // line.
    EXPECT_TRUE(reader.atEnd());
    EXPECT_EQ(reader.next(line), LineReader::Read::End);
}

}  // namespace
}  // namespace arena
