/*
 * Checks how a results file is read, above all how its end is judged after a write that stopped
 * half way. ResultLines goes through a stream and names each line a game, a summary, foreign or
 * cut; readResults does this for a file descriptor, hands games and summaries to callbacks and
 * reports what to keep. The tests build files from real game and summary lines, then shorten them,
 * pad them or add zero bytes. The difference between a cut line and a foreign one matters
 * throughout: a cut line is a tail that can be dropped, a foreign one stops the reading with a
 * place and a reason.
 */
#include "arena/results/result_lines.h"

#include "arena/results/line_reader.h"
#include "arena/results/summary_line.h"
#include "tests/arena/support/program_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

namespace arena {
namespace {

using Read = ResultLines::Read;

// The text has no line end; the tests add it, or leave it out on purpose. The index is also the
// seed, so lines of different games differ.
std::string gameText(int index) {
    GameResult game;
    game.index = index;
    game.seed = static_cast<std::uint32_t>(index);
    game.turns = 2;
    game.teams[0].player = "a";
    game.teams[1].player = "b";
    return gameLine(game);
}

// A summary longer than a line that is read whole.
std::string longSummary() {
    QJsonObject summary{{"type", "summary"},
                        {"interrupted", false},
                        {"settings", QJsonObject{{"games", 2}}},
                        {"padding", QString(2 * 1024 * 1024, QLatin1Char('p'))}};
    return summaryLine(summary);
}

struct Line {
    Read read;
    std::uint64_t number;
    std::uint64_t start;
};

// lacksLineEnd belongs to the input as a whole and is taken once the reading has stopped.
struct Lines {
    std::vector<Line> lines;
    bool lacksLineEnd = false;
};

// Every line up to the end, or up to the first line that ends the reading.
Lines readAll(const std::string &text) {
    std::istringstream in(text);
    ResultLines reader(in, "f");
    Lines all;
    for (;;) {
        const Read read = reader.next();
        if (read == Read::End)
            break;
        all.lines.push_back({read, reader.number(), reader.start()});
        // Cut and Foreign are recorded and then end the loop, so a good line after a foreign one
        // does not appear in the result.
        if (read != Read::Game && read != Read::Summary)
            break;
    }
    all.lacksLineEnd = reader.lacksLineEnd();
    return all;
}

TEST(ResultLines, ALastLineIsCutOnlyWhenItDoesNotParse) {
    const std::string game0 = gameText(0);
    const std::string game1 = gameText(1);
    const std::string summary =
        summaryLine(QJsonObject{{"type", "summary"}, {"settings", QJsonObject{}}});
    const std::string along = longSummary();
    struct Case {
        const char *what;
        std::string text;
        std::vector<Read> reads;
        bool lacksLineEnd;
    };
    // The first 30 characters of a game are unfinished JSON. Without a line end they are Cut; with
    // one they are Foreign, even as the last line. A last line that parses counts in full though
    // its line end is missing, and only then is lacksLineEnd true. A summary may exceed the length
    // limit, but another long line is Foreign.
    const std::vector<Case> cases = {
        {"whole lines",
         game0 + "\n" + game1 + "\n" + summary + "\n",
         {Read::Game, Read::Game, Read::Summary},
         false},
        {"a whole game without its line end", game0 + "\n" + game1, {Read::Game, Read::Game}, true},
        {"a whole summary without its line end",
         game0 + "\n" + summary,
         {Read::Game, Read::Summary},
         true},
        {"a game cut short", game0 + "\n" + game1.substr(0, 30), {Read::Game, Read::Cut}, false},
        {"blank lines", "\n  \n" + game0 + "\n\r\n", {Read::Game}, false},
        {"a bad line with its line end",
         game0 + "\n" + game1.substr(0, 30) + "\n" + game1 + "\n",
         {Read::Game, Read::Foreign},
         false},
        {"a bad last line with its line end",
         game0 + "\n" + game1.substr(0, 30) + "\n",
         {Read::Game, Read::Foreign},
         false},
        {"a long summary", along + "\n" + game0 + "\n", {Read::Summary, Read::Game}, false},
        {"a long summary cut short",
         game0 + "\n" + along.substr(0, along.size() - 5),
         {Read::Game, Read::Cut},
         false},
        {"a long line of another kind",
         std::string(2 * 1024 * 1024, 'x') + "\n" + game0 + "\n",
         {Read::Foreign},
         false},
    };
    for (const Case &c : cases) {
        const Lines all = readAll(c.text);
        std::vector<Read> reads;
        for (const Line &line : all.lines)
            reads.push_back(line.read);
        EXPECT_EQ(reads, c.reads) << c.what;
        EXPECT_EQ(all.lacksLineEnd, c.lacksLineEnd) << c.what;
    }
}

TEST(ResultLines, ACutLineGivesItsPlace) {
    const std::string game0 = gameText(0);
    const std::string along = longSummary();
    // The second text is a summary without its last five characters, so a cut is placed correctly
    // for a line over the length limit too.
    for (const std::string &cut : {gameText(1).substr(0, 30), along.substr(0, along.size() - 5)}) {
        const Lines all = readAll(game0 + "\n\n" + cut);
        ASSERT_EQ(all.lines.size(), 2u);
        EXPECT_EQ(all.lines[1].read, Read::Cut);
        // The blank line gives no entry but is counted, so the cut line is number 3, and it starts
        // after game0 and two line ends.
        EXPECT_EQ(all.lines[1].number, 3u);
        EXPECT_EQ(all.lines[1].start, game0.size() + 2);
    }
    std::istringstream in(gameText(1) + "\nnot json\n");
    ResultLines reader(in, "results.jsonl");
    ASSERT_EQ(reader.next(), Read::Game);
    ASSERT_EQ(reader.next(), Read::Foreign);
    // The place joins the name given to the reader with the line number, counted from 1.
    EXPECT_EQ(reader.place(), "results.jsonl:2");
    EXPECT_EQ(reader.why(), "not a JSON object");
}

// The README promises that a line over 1 MiB is refused: one of exactly
// 1 MiB is read, one byte more is not.
TEST(ResultLines, ALineOfExactly1MiBIsReadAndOneByteMoreIsNot) {
    GameResult game;
    game.seed = 1;
    game.teams[0].player = "a";
    game.teams[1].player = "b";
    game.teams[0].stderrTail = "x";
    const std::size_t shortest = gameLine(game).size();
    for (const std::size_t length : {kLongestLine, kLongestLine + 1}) {
        // The shortest line already holds one x, hence the + 1, and each further x adds one byte
        // because it needs no escape. If the shortest were 300 bytes, 1048277 of them would make
        // 1048576.
        game.teams[0].stderrTail = std::string(length - shortest + 1, 'x');
        const std::string line = gameLine(game);
        ASSERT_EQ(line.size(), length);
        std::istringstream in(line + "\n" + gameText(2) + "\n");
        ResultLines reader(in, "f");
        if (length == kLongestLine) {
            EXPECT_EQ(reader.next(), Read::Game);
            EXPECT_EQ(reader.game().teams[0].stderrTail.size(), length - shortest + 1);
            // The game after the longest permitted line is still found where it starts.
            EXPECT_EQ(reader.next(), Read::Game);
        } else {
            EXPECT_EQ(reader.next(), Read::Foreign);
            EXPECT_EQ(reader.why(), "a line longer than 1 MiB, which the arena never writes");
        }
    }
}

// What readResults makes of a file's end: zero bytes, as a power cut
// leaves where the machine had not written the file out yet, are a tail
// of no game however many there are; a cut line before them goes too.
TEST(ReadResults, ZeroBytesAtTheEndAreATailOfNoGame) {
    const std::string game0 = gameText(0);
    const std::string game1 = gameText(1);
    const std::string two = game0 + "\n" + game1 + "\n";
    struct Case {
        const char *what;
        std::string text;
        ResultsRead::End end;
        int games;
        std::uint64_t keep;
        std::uint64_t zeros;
        bool lacksLineEnd;
    };
    // keep is the length of the file worth keeping and zeros the count of zero bytes at its end.
    // In the third case the zeros replace the last line end, so keep is one less and lacksLineEnd
    // is true. In the fourth, keep falls back to the end of the two whole lines and leaves out the
    // 30 bytes of the cut one; its zeros fill three times the longest line, so a look at one
    // line's length from the end would not reach the text. Zeros followed by more text are no
    // tail, and the line is Foreign.
    const std::vector<Case> cases = {
        {"whole lines", two, ResultsRead::End::Whole, 2, two.size(), 0, false},
        {"zeros after whole lines", two + std::string(4096, '\0'), ResultsRead::End::Whole, 2,
         two.size(), 4096, false},
        {"zeros where the last line end was",
         two.substr(0, two.size() - 1) + std::string(100, '\0'), ResultsRead::End::Whole, 2,
         two.size() - 1, 100, true},
        {"zeros after a cut line, more than the longest line",
         two + game0.substr(0, 30) + std::string(3 * kLongestLine, '\0'), ResultsRead::End::Cut, 2,
         two.size(), 3 * kLongestLine, false},
        {"nothing but zeros", std::string(70000, '\0'), ResultsRead::End::Whole, 0, 0, 70000,
         false},
        {"zeros within a line", game0 + "\n" + std::string(10, '\0') + game1 + "\n",
         ResultsRead::End::Foreign, 1, 0, 0, false},
    };
    arena_test::ProgramDir dir;
    for (const Case &c : cases) {
        dir.write("results.jsonl", c.text);
        const int fd = ::open(dir.path("results.jsonl").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        int games = 0;
        // The empty string returned for a game means that it is accepted.
        const ResultsRead read = readResults(
            fd, "f",
            [&](GameResult &&, std::uint32_t) {
                ++games;
                return std::string();
            },
            [](const QJsonObject &, std::uint32_t) {});
        ::close(fd);
        EXPECT_EQ(read.end, c.end) << c.what;
        EXPECT_EQ(games, c.games) << c.what;
        // After a foreign line only the place and the reason are checked, and the reason has to
        // mention the zero bytes.
        if (c.end == ResultsRead::End::Foreign) {
            EXPECT_EQ(read.place, "f:2") << c.what;
            EXPECT_NE(read.why.find("zero bytes"), std::string::npos) << c.what << ": " << read.why;
            continue;
        }
        EXPECT_EQ(read.keep, c.keep) << c.what;
        EXPECT_EQ(read.zeros, c.zeros) << c.what;
        EXPECT_EQ(read.lacksLineEnd, c.lacksLineEnd) << c.what;
    }
}

TEST(ReadResults, AGameLineRefusedStopsTheReadingAtItsPlace) {
    arena_test::ProgramDir dir;
    dir.write("results.jsonl", gameText(0) + "\n\n" + gameText(1) + "\n" + gameText(2) + "\n");
    const int fd = ::open(dir.path("results.jsonl").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::vector<std::uint32_t> lines;
    const ResultsRead read = readResults(
        fd, "f",
        [&](GameResult &&game, std::uint32_t line) {
            lines.push_back(line);
            // A text that is not empty refuses the game, and readResults passes it on as the
            // reason.
            return game.index == 1 ? std::string("not this one") : std::string();
        },
        [](const QJsonObject &, std::uint32_t) {});
    ::close(fd);
    EXPECT_EQ(read.end, ResultsRead::End::Refused);
    EXPECT_EQ(read.place, "f:3");
    EXPECT_EQ(read.why, "not this one");
    // Game 2 is not handed over once game 1 has been refused, and the callback is given line
    // numbers of the file, not a count of games.
    EXPECT_EQ(lines, (std::vector<std::uint32_t>{1, 3}));
}

}  // namespace
}  // namespace arena
