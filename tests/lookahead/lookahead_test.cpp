// The lookahead player's routines, driven in-process: reading the field file,
// making and undoing moves, counting regions, and the search as a whole
// against the reference search.
#include "lookahead/lookahead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/lookahead/field_grid.h"
#include "tests/lookahead/game.h"
#include "tests/lookahead/reference_search.h"

namespace lookahead_test {
namespace {

using lookahead::at;
using lookahead::board;

Grid boardField() {
    Grid grid;
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            grid[row][column] = board[at(row + 1, column + 1)];
        }
    }
    return grid;
}

// Hands `bytes` to readField as the content of "tincta.in".
void readBytes(const std::string &bytes) {
    std::FILE *file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::rewind(file);
    lookahead::readField(file);
    std::fclose(file);
}

std::string line(const Grid &grid, int row) {
    std::string text;
    for (int colour : grid[row])
        text += static_cast<char>('0' + colour);
    return text;
}

bool borderUntouched() {
    for (int row = 0; row < lookahead::kBoardRows; ++row) {
        for (int column = 0; column < lookahead::kBoardColumns; ++column) {
            const bool inside = row >= 1 && row <= kRows && column >= 1 && column <= kColumns;
            if (!inside && board[at(row, column)] != 0)
                return false;
        }
    }
    return true;
}

Grid filled(int value) {
    Grid grid;
    for (auto &row : grid)
        row.fill(value);
    return grid;
}

constexpr int kEnd = 26 - 48;  // what every read past the end gives
constexpr int kCr = 13 - 48;
constexpr int kLf = 10 - 48;

TEST(LookaheadReadField, StoresEachCharacterAsItsCodeMinus48) {
    const Grid sample = randomField(3, 6);
    const std::string lf = fieldText(sample, "\n");

    struct Case {
        const char *name;
        std::string bytes;
        Grid expected;
    };
    std::vector<Case> cases = {
        {"LF line ends", lf, sample},
        {"CR LF line ends", fieldText(sample, "\r\n"), sample},
        {"a 42nd line is not read", lf + "1234\n", sample},
        {"an empty file reads as all end-of-file", "", filled(kEnd)},
    };

    {  // Lines longer than 45 characters: the rest, lone CRs included, is skipped.
        std::string bytes;
        for (int row = 0; row < kRows; ++row)
            bytes += line(sample, row) + "6\r7\r8\r\n";
        cases.push_back({"the rest of a long line is skipped", bytes, sample});
    }
    {  // The file ends after 20 lines.
        Grid expected = sample;
        for (int row = 20; row < kRows; ++row)
            expected[row].fill(kEnd);
        cases.push_back({"a file that ends early", lf.substr(0, 20 * 46), expected});
    }
    {  // A Ctrl-Z ends the file as if nothing followed it.
        std::string bytes = lf;
        bytes[3 * 46 + 10] = 26;
        Grid expected = sample;
        for (int column = 10; column < kColumns; ++column)
            expected[3][column] = kEnd;
        for (int row = 4; row < kRows; ++row)
            expected[row].fill(kEnd);
        cases.push_back({"a Ctrl-Z ends the file", bytes, expected});
    }
    {  // A first line of 40 characters: its CR and LF become cells 41 and 42,
       // the first three characters of line 2 fill the row, and the rest of
       // line 2 is skipped; every later row comes one line late.
        std::string bytes = line(sample, 0).substr(0, 40) + "\r\n";
        for (int row = 1; row < kRows; ++row)
            bytes += line(sample, row) + "\r\n";
        Grid expected;
        for (int column = 0; column < 40; ++column)
            expected[0][column] = sample[0][column];
        expected[0][40] = kCr;
        expected[0][41] = kLf;
        for (int column = 42; column < kColumns; ++column)
            expected[0][column] = sample[1][column - 42];
        for (int row = 1; row < kRows - 1; ++row)
            expected[row] = sample[row + 1];
        expected[kRows - 1].fill(kEnd);
        cases.push_back({"a short line puts its line end into cells", bytes, expected});
    }
    {  // A first line of 44 characters: its LF is the 45th character and ends
       // the line, so row 2 starts with line 2.
        std::string bytes = line(sample, 0).substr(0, 44) + "\n";
        for (int row = 1; row < kRows; ++row)
            bytes += line(sample, row) + "\n";
        Grid expected = sample;
        expected[0][44] = kLf;
        cases.push_back({"an LF as 45th character ends its line", bytes, expected});
    }
    {  // Any byte counts at face value, also those beyond 127.
        std::string bytes = lf;
        bytes[0] = '0';
        bytes[1] = 'A';
        bytes[2] = static_cast<char>(255);
        Grid expected = sample;
        expected[0][0] = 0;
        expected[0][1] = 'A' - 48;
        expected[0][2] = 255 - 48;
        cases.push_back({"other characters are not checked", bytes, expected});
    }

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        readBytes(c.bytes);
        EXPECT_EQ(boardField(), c.expected);
    }
}

TEST(LookaheadReadField, MissingFileReadsAsAllEndOfFile) {
    lookahead::readField(nullptr);
    EXPECT_EQ(boardField(), filled(kEnd));
}

// A corner region of three cells of colour 1 on a field of 5, with two
// cells of 2 beside it (absorbed), a 1 beyond them and a 2 that touches the
// region only diagonally (both left alone).
Grid absorptionField() {
    Grid grid = uniformField(5);
    grid[0] = {1, 1, 2, 2, 1};
    grid[1][0] = 1;
    grid[1][3] = 2;
    grid[2][1] = 2;
    for (int column = 5; column < kColumns; ++column)
        grid[0][column] = 5;
    return grid;
}

TEST(LookaheadMove, RecoloursTheRegionAndAbsorbsOnlyTouchingCells) {
    const Grid before = absorptionField();
    loadBoard(before);
    lookahead::depth = 1;
    lookahead::applyMove(2, 1);

    Grid expected = before;
    expected[0][0] = expected[0][1] = expected[1][0] = 2;
    EXPECT_EQ(boardField(), expected);
    lookahead::evaluate();
    EXPECT_EQ(lookahead::ownCount, 6);

    lookahead::undoMove();
    EXPECT_EQ(boardField(), before);
}

TEST(LookaheadMove, NegativeCornerValueDoesNotSpread) {
    // Values from a damaged file: 0 ('0') joins like a colour, -1 ('/') not.
    for (const int value : {0, -1}) {
        SCOPED_TRACE(value);
        Grid before = uniformField(5);
        before[0][0] = before[0][1] = before[1][0] = value;
        loadBoard(before);
        lookahead::depth = 1;
        lookahead::applyMove(1, 1);

        Grid expected = before;
        expected[0][0] = 1;
        if (value >= 0)
            expected[0][1] = expected[1][0] = 1;
        EXPECT_EQ(boardField(), expected);
        // The region touches the border, whose cells hold 0 too: the fill must
        // not walk onto it.
        EXPECT_TRUE(borderUntouched());
        lookahead::undoMove();
        EXPECT_EQ(boardField(), before);
    }
}

// Every candidate move of both players, on fields of every kind, gives the
// reference's field; moves stacked over two plies undo in turn.
TEST(LookaheadMove, MatchesReferenceMoveAndUndoesExactly) {
    const Grid fields[] = {loadDataField("start.txt"), loadDataField("middle.txt"),
                           loadDataField("end.txt"),   randomField(11, 2),
                           randomField(12, 3),         uniformField(4)};
    for (const Grid &field : fields) {
        for (int first = 1; first <= 4; ++first) {
            for (int reply = 1; reply <= 4; ++reply) {
                SCOPED_TRACE(testing::Message() << "first " << first << " reply " << reply);
                loadBoard(field);
                lookahead::depth = 1;
                const int colour = lookahead::allowedColour(first);
                lookahead::applyMove(colour, 1);
                const Grid afterFirst = referenceMove(field, 0, colour);
                ASSERT_EQ(boardField(), afterFirst);

                lookahead::depth = 2;
                const int replyColour = lookahead::allowedColour(reply);
                EXPECT_EQ(replyColour, referenceCandidates(afterFirst)[reply - 1]);
                lookahead::applyMove(replyColour, 2);
                ASSERT_EQ(boardField(), referenceMove(afterFirst, 1, replyColour));

                lookahead::undoMove();
                ASSERT_EQ(boardField(), afterFirst);
                lookahead::depth = 1;
                lookahead::undoMove();
                ASSERT_EQ(boardField(), field);
            }
        }
    }
}

TEST(LookaheadAllowedColour, SkipsBothCornerColours) {
    struct Case {
        int own, opponent;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {1, 2, {3, 4, 5, 6}}, {6, 5, {1, 2, 3, 4}}, {3, 3, {1, 2, 4, 5}}, {2, 5, {1, 3, 4, 6}}};
    for (const Case &c : cases) {
        Grid grid = uniformField(4);
        grid[0][0] = c.own;
        grid[kRows - 1][kColumns - 1] = c.opponent;
        loadBoard(grid);
        std::vector<int> colours;
        for (int index = 1; index <= 4; ++index)
            colours.push_back(lookahead::allowedColour(index));
        EXPECT_EQ(colours, c.expected) << "corners " << c.own << " and " << c.opponent;
    }
}

TEST(LookaheadEvaluate, CountsBothCornerRegions) {
    Grid halves = uniformField(2);
    for (auto &row : halves)
        std::fill(row.begin(), row.begin() + 22, 1);
    Grid joined = uniformField(2);  // the top row and the right column join the corners
    joined[0].fill(3);
    for (auto &row : joined)
        row[kColumns - 1] = 3;
    Grid lonely = uniformField(2);
    lonely[0][0] = 1;

    struct Case {
        const char *name;
        Grid grid;
        int own, opponent;
    };
    const Case cases[] = {
        {"two halves", halves, 41 * 22, 41 * 23},
        {"one colour: the opponent's start cell still counts", uniformField(4), 1845, 1},
        {"corners joined by a path", joined, 45 + 40, 1},
        {"a corner cell alone", lonely, 1, 1844},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        loadBoard(c.grid);
        lookahead::evaluate();
        EXPECT_EQ(lookahead::ownCount, c.own);
        EXPECT_EQ(lookahead::opponentCount, c.opponent);
    }
}

// Runs the search on `field`: it must answer an allowed colour and leave the
// board exactly as it was read, border included.
void expectSoundSearch(const Grid &field) {
    loadBoard(field);
    const std::vector<std::int32_t> before(std::begin(board), std::end(board));
    lookahead::search(nullptr);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), std::begin(board)))
        << "the search left the board changed";
    EXPECT_GE(lookahead::bestMove, 1);
    EXPECT_LE(lookahead::bestMove, 6);
    EXPECT_NE(lookahead::bestMove, field[0][0]);
    EXPECT_NE(lookahead::bestMove, field[kRows - 1][kColumns - 1]);
}

// ... and give the reference search's answer and best difference.
void expectSearchAgrees(const Grid &field) {
    expectSoundSearch(field);
    const ReferenceResult expected = referenceSearch(field);
    EXPECT_EQ(lookahead::bestMove, expected.move);
    EXPECT_EQ(lookahead::bestDiff, expected.diff);
}

// The top-left corner holds 1, inside rings of 6, 3, 4 and 5 that can be
// taken one by one, on a field of 2 whose bottom-right corner is 1 as well.
Grid ringsField() {
    Grid grid = uniformField(2);
    const int rings[] = {6, 3, 4, 5};
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            const int ring = (row + column - 1) / 5;
            if (row + column > 0 && ring < 4)
                grid[row][column] = rings[ring];
        }
    }
    grid[0][0] = 1;
    grid[kRows - 1][kColumns - 1] = 1;
    return grid;
}

TEST(LookaheadSearch, AgreesWithReferenceSearch) {
    Grid sharedCornerColour = randomField(24, 6);
    sharedCornerColour[0][0] = sharedCornerColour[kRows - 1][kColumns - 1] = 4;
    Grid oneRegion = randomField(25, 3);
    for (auto &row : oneRegion)
        row[0] = 2;
    oneRegion[kRows - 1].fill(2);

    // Our corner lies behind ten layers of other colours, too deep for either
    // side to break through in three moves: every difference is negative.
    Grid walled = uniformField(2);
    for (int row = 0; row <= 10; ++row) {
        for (int column = 0; row + column <= 10; ++column) {
            walled[row][column] = row + column == 0 ? 1 : 3 + (row + column - 1) % 4;
        }
    }

    const std::pair<const char *, Grid> fields[] = {
        {"start of a game", loadDataField("start.txt")},
        {"middle of a game", loadDataField("middle.txt")},
        {"end of a game", loadDataField("end.txt")},
        {"six colours", randomField(21, 6)},
        {"three colours", randomField(22, 3)},
        {"two colours", randomField(23, 2)},
        {"one colour", uniformField(3)},
        {"corners of one colour", sharedCornerColour},
        {"corners in one region", oneRegion},
        {"rings", ringsField()},
        {"walled corner, losing", walled},
    };
    for (const auto &[name, field] : fields) {
        SCOPED_TRACE(name);
        expectSearchAgrees(field);
    }
    EXPECT_LT(lookahead::bestDiff, 0) << "the walled corner must make every sequence lose";
}

TEST(LookaheadSearch, TiesGoToTheSmallerColour) {
    // Colours 3 and 4 stand beside the corner on a field of 2 in mirror
    // places, so first moves 3 and 4 can reach the same best.
    Grid field = uniformField(2);
    field[0][0] = 1;
    field[0][1] = 3;
    field[1][0] = 4;
    const ReferenceResult expected = referenceSearch(field);
    std::vector<int> tied;
    for (const auto &[colour, diff] : expected.firstMoves) {
        if (diff == expected.diff)
            tied.push_back(colour);
    }
    ASSERT_GE(tied.size(), 2u) << "the fixture must offer a tie";

    EXPECT_EQ(lookaheadAnswer(field), tied.front());
}

TEST(LookaheadSearch, CornersOfOneColourTryOnlyTheFourSmallestColours) {
    // Both corners hold 1, so 2..6 are allowed; taking the rings from 6
    // inwards would be best, but 6 is the fifth allowed colour.
    const Grid field = ringsField();
    const ReferenceResult expected = referenceSearch(field);
    ASSERT_GT(referenceBestFrom(referenceMove(field, 0, 6), 1), expected.diff)
        << "the fixture must make the untried colour the best";

    const int answer = lookaheadAnswer(field);
    EXPECT_EQ(answer, expected.move);
    EXPECT_NE(answer, 6);
}

TEST(LookaheadSearch, MissingFileAnswers1) {
    lookahead::readField(nullptr);
    lookahead::search(nullptr);
    EXPECT_EQ(lookahead::bestMove, 1);
    EXPECT_EQ(lookahead::bestDiff, 0);
    EXPECT_EQ(boardField(), filled(kEnd));
}

// Every field the player meets in a whole game against the greedy player;
// the reference, slow on the large regions of a late game, checks every
// fourth of them.
TEST(LookaheadSearch, PlaysSoundlyThroughAWholeGame) {
    const std::vector<Grid> turns = lookaheadTurns(2);
    ASSERT_GT(turns.size(), 20u);
    for (std::size_t turn = 0; turn < turns.size(); ++turn) {
        SCOPED_TRACE(testing::Message() << "turn " << turn);
        if (turn % 4 == 0) {
            expectSearchAgrees(turns[turn]);
        } else {
            expectSoundSearch(turns[turn]);
        }
    }
}

}  // namespace
}  // namespace lookahead_test
