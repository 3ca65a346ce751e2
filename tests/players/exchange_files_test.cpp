/*
 * Pins down the text form in which a field is handed to a player program and the rules for reading
 * the program's integer answer back. The conversion test works in memory, while the file tests run
 * in the fixture's temporary folder, so bare names such as tincta.in resolve there.
 */
#include "referee/players/exchange_files.h"

#include "tests/players/program_fixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace tincta {
namespace {

TEST(FieldToText, OneLineOfDigitsPerRow) {
    EXPECT_EQ(fieldToText({{3, 3, 2, 1}, {3, 4, 2, 1}, {5, 4, 4, 6}}), "3321\n3421\n5446\n");
    EXPECT_EQ(fieldToText({{3, 1, 1, 6}}), "3116\n");
    // Values are not checked; each takes the characters of its decimal form.
    EXPECT_EQ(fieldToText({{10, -1, 3}, {0}}), "10-13\n0\n");

    const Field field = sampleField(8);
    const std::string text = fieldToText(field);
    // 41 rows of 45 digits plus a line feed give 41 * 46 = 1886 bytes, so the cell in row 2,
    // column 3 is at 2 * 46 + 3 = 95.
    ASSERT_EQ(text.size(), 1886u);
    for (int row = 0; row < kRows; ++row) {
        EXPECT_EQ(text[row * 46 + 45], '\n');
        for (int column = 0; column < kColumns; ++column)
            ASSERT_EQ(text[row * 46 + column], '0' + field[row][column]);
    }
}

using ExchangeFileTest = ProgramFixture;

TEST_F(ExchangeFileTest, TheFieldFileHoldsExactlyTheText) {
    // The old content is longer than the 1886 bytes written next, so a write without truncation
    // would leave a tail of x characters.
    writeFile("tincta.in", std::string(5000, 'x'));
    const std::string text = fieldToText(sampleField(2));
    writeFieldFile("tincta.in", text);
    EXPECT_EQ(readFile("tincta.in"), text) << "an older, longer file is emptied first";

    // A file that cannot be created is not reported.
    writeFieldFile(path("missing/tincta.in"), text);
    EXPECT_FALSE(exists("missing"));
}

TEST_F(ExchangeFileTest, TheAnswerIsTheFirstIntegerOfTheFile) {
    struct Case {
        const char *text;
        std::optional<int> answer;
    };
    // Leading whitespace is skipped and whatever follows the number is ignored, but a number
    // outside the range of int is no answer at all. 4294967300 is 2^32 + 4 and would turn into 4
    // if it were cut down to 32 bits.
    const Case cases[] = {
        {"4\r\n", 4},
        {"4", 4},
        {" \t\n\r\v\f4", 4},
        {"+4", 4},
        {"4 5", 4},
        {"4x", 4},
        {" 4 x", 4},
        {"4.9", 4},
        {"-1", -1},
        {"0", 0},
        {"007", 7},
        {"7", 7},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"", std::nullopt},
        {"   \r\n", std::nullopt},
        {"word", std::nullopt},
        {"x4", std::nullopt},
        {"+", std::nullopt},
        {"- 4", std::nullopt},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"4294967300", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "\"" << c.text << "\"");
        writeFile("tincta.out", c.text);
        EXPECT_EQ(readAnswerFile("tincta.out"), c.answer);
    }
    EXPECT_EQ(readAnswerFile("no-such-file"), std::nullopt);
    // A folder has a name that exists but no bytes to parse, and must give the same result as a
    // missing file.
    ASSERT_EQ(::mkdir("a-folder", 0755), 0);
    EXPECT_EQ(readAnswerFile("a-folder"), std::nullopt);
}

}  // namespace
}  // namespace tincta
