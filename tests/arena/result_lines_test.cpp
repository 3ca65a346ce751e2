/*
 * Checks how ResultLines sorts the lines of a results stream into games, summaries, a cut last
 * line and foreign text, and where it says a line lies. The helpers build real lines with gameLine
 * and summaryLine, which the tests join, shorten or leave without a line end. readAll then drives
 * one reader over the text and records what the calls to next gave, for comparison with the
 * expected list.
 */
#include "result_lines.h"

#include "summary_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace arena {
namespace {

using Read = ResultLines::Read;

// The index also serves as the seed, so two games differ in both. The text has no line end;
// callers add one where a case wants it.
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
        // number and start speak of the line just read, so they are taken before the next call.
        all.lines.push_back({read, reader.number(), reader.start()});
        // A foreign or cut line is recorded first and then stops the loop, so it stands last in
        // the list.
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
    // The same 30 characters of a game are cut or foreign depending on the line end after them.
    // lacksLineEnd is true just where the last line is whole but unended; a cut one gives false.
    // Blank lines, even one with a carriage return, yield no entry.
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
    // One cut line is short, the other still over 2 MiB; both must give the same place.
    for (const std::string &cut : {gameText(1).substr(0, 30), along.substr(0, along.size() - 5)}) {
        const Lines all = readAll(game0 + "\n\n" + cut);
        ASSERT_EQ(all.lines.size(), 2u);
        EXPECT_EQ(all.lines[1].read, Read::Cut);
        EXPECT_EQ(all.lines[1].number, 3u);
        EXPECT_EQ(all.lines[1].start, game0.size() + 2);
    }
    std::istringstream in(gameText(1) + "\nnot json\n");
    ResultLines reader(in, "results.jsonl");
    ASSERT_EQ(reader.next(), Read::Game);
    ASSERT_EQ(reader.next(), Read::Foreign);
    // The place joins the name given to the constructor and the line number, counted from 1.
    EXPECT_EQ(reader.place(), "results.jsonl:2");
    EXPECT_EQ(reader.why(), "not a JSON object");
}

}  // namespace
}  // namespace arena
