/*
 * Pins down how text from other programs is made fit for a terminal. printable replaces what a
 * terminal could act on, byte for byte; terminalSafeJson escapes it instead, so that a parser
 * still recovers the text; lastLines picks the end of a longer output. The expectations are exact
 * strings, since one character too many or too few hidden is a failure either way.
 */
#include "arena/results/terminal_text.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace arena {
namespace {

// What a program may write to reach the organiser's terminal, and the
// characters next to them that must come through.
TEST(TerminalText, EveryControlAndEveryBadSequenceBecomesOneQuestionMarkEachByte) {
    // The text is a std::string because one case holds a NUL, which needs the explicit length of
    // 9. Literals are split after some hex escapes because an escape takes in as many hex digits
    // as follow: "\x9b" written together with "31m" would be read as one number too large for a
    // char.
    const struct {
        const char *what;
        std::string text;
        std::string shown;
    } cases[] = {
        {"an escape sequence", "red \x1b[31mtext", "red ?[31mtext"},
        {"C0 controls, a tab and DEL", std::string("a\0b\a\b\t\r\n\x7f", 9) + "z", "a?b??????z"},
        {"the one-character CSI, in UTF-8",
         "\xc2\x9b"
         "31mred",
         "??31mred"},
        {"an OSC that sets the title, to its ST",
         "\xc2\x9d"
         "0;owned\xc2\x9c",
         "??0;owned??"},
        {"the first and last C1 controls", "\xc2\x80|\xc2\x9f", "??|??"},
        {"a raw C1 byte, no UTF-8",
         "\x9b"
         "31m",
         "?31m"},
        {"a right-to-left override and its end",
         "ab\xe2\x80\xae"
         "cd\xe2\x80\xac",
         "ab???cd???"},
        {"the other embeddings and overrides", "\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xad", "?????????"},
        {"the isolates", "\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9", "????????????"},
        {"the direction marks", "\xe2\x80\x8e\xe2\x80\x8f\xd8\x9c", "????????"},
        {"an overlong escape",
         "\xc0\x9b"
         "\xe0\x80\x9b",
         "?????"},
        {"a surrogate", "\xed\xa0\x80", "???"},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", "????"},
        {"bytes that no UTF-8 holds",
         "\xff\xfe"
         "x",
         "??x"},
        {"a sequence cut short at the end", "x\xe2\x80", "x??"},
        {"a sequence cut short by ASCII",
         "\xe2\x80"
         "x",
         "??x"},
        {"a stray continuation byte", "x\x80y", "x?y"},
        // Next to the hidden ranges, and on either side of each.
        {"letters, signs and emoji", "bj\xc3\xb8rn \xe2\x82\xac \xf0\x9f\x99\x82",
         "bj\xc3\xb8rn \xe2\x82\xac \xf0\x9f\x99\x82"},
        {"the neighbours of the hidden ranges",
         "~\xc2\xa0\xd8\x9b\xd8\x9d\xe2\x80\x8d\xe2\x80\x90\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5"
         "\xe2\x81\xaa",
         "~\xc2\xa0\xd8\x9b\xd8\x9d\xe2\x80\x8d\xe2\x80\x90\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5"
         "\xe2\x81\xaa"},
        {"the highest code point", "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(printable(c.text), c.shown) << c.what;
        EXPECT_EQ(printable(c.text).size(), c.text.size()) << c.what;
    }
    // A table keeps its line ends, and nothing else.
    EXPECT_EQ(printable("one\n\xc2\x9btwo\r\n", TextLines::Many), "one\n??two?\n");
}

TEST(TerminalText, JsonKeepsItsTextAndShowsNoControlOnATerminal) {
    // The text mixes an escape, a one-character CSI, a direction override and DEL with an é, which
    // is harmless and must stay as it is.
    const QString held = QString::fromUtf8("x\x1b[31m\xc2\x9b"
                                           "1m\xe2\x80\xae\x7f\xc3\xa9");
    const std::string json =
        QJsonDocument(QJsonObject{{"text", held}}).toJson(QJsonDocument::Compact).toStdString();
    const std::string safe = terminalSafeJson(json);
    EXPECT_EQ(safe, "{\"text\":\"x\\u001b[31m\\u009b1m\\u202e\\u007f\xc3\xa9\"}");
    // Parsing the result must give the held text back unchanged, which question marks in place of
    // the escapes would not allow.
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(safe))["text"].toString(), held);
}

// The two numbers limit the lines and then the bytes. With 9 bytes, "long last line" loses its
// front and leaves "last line"; a line of blanks counts as empty and takes no place among the two
// lines asked for.
TEST(TerminalText, TheLastLinesSkipBlankOnesAndKeepTheEnd) {
    EXPECT_EQ(lastLines("one\ntwo\n\n  \nthree\n", 2, 100), "two\nthree");
    EXPECT_EQ(lastLines("only", 5, 100), "only");
    EXPECT_EQ(lastLines("\n\n", 5, 100), "");
    EXPECT_EQ(lastLines("a\nlong last line", 5, 9), "last line");
}

}  // namespace
}  // namespace arena
