/*
 * Checks how absoluteCommand rewrites a player's command against a folder: words that name files
 * there become absolute and the rest stays. Results are compared as split words where a path
 * changes, so the quoting may differ as long as the words agree. Where nothing needs changing, the
 * text itself is compared.
 */
#include "player_command.h"
#include "program_dir.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <filesystem>

namespace arena {
namespace {

// Splits as QProcess does: double quotes group a word, single quotes are ordinary characters.
std::vector<std::string> words(const std::string &command) {
    std::vector<std::string> list;
    for (const QString &word : QProcess::splitCommand(QString::fromStdString(command)))
        list.push_back(word.toStdString());
    return list;
}

TEST(PlayerCommand, MakesWordsThatNameFilesHereAbsolute) {
    arena_test::ProgramDir dir;
    std::filesystem::create_directories(dir.path("bots/deep"));
    dir.write("bots/bot.py", "");
    dir.write("bots/deep/bot one", "");
    dir.write("weights", "");
    const std::string root = dir.root();

    struct Case {
        std::string command;
        std::vector<std::string> expected;
    };
    // The last case names a directory, not a file, so its word stays as it is.
    const std::vector<Case> cases = {
        {"python3 bots/bot.py", {"python3", root + "/bots/bot.py"}},
        {"./bots/bot.py --weights weights",
         {root + "/bots/bot.py", "--weights", root + "/weights"}},
        {"\"bots/deep/bot one\" -v", {root + "/bots/deep/bot one", "-v"}},
        // A bare program name is looked up on the PATH, not here.
        {"weights", {"weights"}},
        {"python3 bots/missing.py", {"python3", "bots/missing.py"}},
        {"cat /etc/hostname", {"cat", "/etc/hostname"}},
        {"bots/bot.py .", {root + "/bots/bot.py", "."}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(words(absoluteCommand(c.command, root)), c.expected) << c.command;
}

TEST(PlayerCommand, LeavesATextThatNeedsNoChangeAsItIs) {
    arena_test::ProgramDir dir;
    // The doubled blanks must survive, which splitting the command and joining it again would not
    // manage.
    for (const std::string command : {"stupid", "lookahead  --depth  6", "/bin/true \"a  b\""})
        EXPECT_EQ(absoluteCommand(command, dir.root()), command);
}

TEST(PlayerCommand, KeepsQuotesInsideWords) {
    arena_test::ProgramDir dir;
    dir.write("bot", "");
    // Three quotes in a row stand for one inside a quoted word.
    const std::string command = R"(./bot "say """hi"""" 'x')";
    // Just the first word may change; the last one keeps its single quotes as part of the word.
    std::vector<std::string> expected = words(command);
    ASSERT_EQ(expected.size(), 3u);
    ASSERT_EQ(expected[1], "say \"hi\"");
    expected[0] = dir.root() + "/bot";
    EXPECT_EQ(words(absoluteCommand(command, dir.root())), expected);
}

}  // namespace
}  // namespace arena
