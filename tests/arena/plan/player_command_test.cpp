#include "arena/plan/player_command.h"
#include "tests/arena/support/program_dir.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

namespace arena {
namespace {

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
    for (const std::string command : {"stupid", "lookahead  --depth  6", "/bin/true \"a  b\""})
        EXPECT_EQ(absoluteCommand(command, dir.root()), command);
}

TEST(PlayerCommand, KeepsQuotesInsideWords) {
    arena_test::ProgramDir dir;
    dir.write("bot", "");
    // Three quotes in a row stand for one inside a quoted word.
    const std::string command = R"(./bot "say """hi"""" 'x')";
    std::vector<std::string> expected = words(command);
    ASSERT_EQ(expected.size(), 3u);
    ASSERT_EQ(expected[1], "say \"hi\"");
    expected[0] = dir.root() + "/bot";
    EXPECT_EQ(words(absoluteCommand(command, dir.root())), expected);
}

// A command is bytes: one that is no text in the locale's encoding (a
// Latin-1 byte under UTF-8) is split, made absolute and checked as typed,
// and a UTF-8 letter whose second byte is a Latin-1 blank (U+00E0, "\xc3\xa0")
// stays within its word.
TEST(PlayerCommand, KeepsTheBytesOfACommand) {
    arena_test::ProgramDir dir;
    const std::string bot = dir.script("bot\xe9.sh", "exit 0");
    const std::string root = dir.root();
    EXPECT_EQ(commandWords("./bot\xe9.sh \"a\xe9 b\" x\xc3\xa0y\xc2\x85z"),
              (std::vector<std::string>{"./bot\xe9.sh", "a\xe9 b", "x\xc3\xa0y\xc2\x85z"}));
    EXPECT_EQ(commandWords(absoluteCommand("./bot\xe9.sh -v", root)),
              (std::vector<std::string>{bot, "-v"}));
    EXPECT_EQ(commandWords(absoluteCommand("sh ./bot\xe9.sh", root)),
              (std::vector<std::string>{"sh", bot}));
    std::string problem;
    EXPECT_TRUE(programCanRun(absoluteCommand("./bot\xe9.sh", root), &problem)) << problem;
    EXPECT_FALSE(programCanRun(root + "/bot\xe8.sh", &problem));
    EXPECT_EQ(problem,
              "program '" + root + "/bot\xe8.sh' does not exist; name a program that can run");
    EXPECT_EQ(splitPlayerName("b\xe9=./bot\xe9.sh", root).name, "");  // no name: a byte
    EXPECT_EQ(splitPlayerName("b=./bot\xe9.sh", root).text, "./bot\xe9.sh");
}

TEST(PlayerCommand, ANameComesBeforeTheFirstEquals) {
    arena_test::ProgramDir dir;
    dir.write("a=b", "");
    struct Case {
        std::string word;
        std::string name;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"mine=./bots/mine --deep", "mine", "./bots/mine --deep"},
        {"Greedy-2.v_1=stupid", "Greedy-2.v_1", "stupid"},
        {"x=VAR=1 prog", "x", "VAR=1 prog"},
        {"stupid", "", "stupid"},
        {"=./bot", "", "=./bot"},              // no name
        {"mine=", "", "mine="},                // nothing to run
        {"my bot=./bot", "", "my bot=./bot"},  // a blank is no part of a name
        {"./bot --depth=3", "", "./bot --depth=3"},
        {"a=b", "", "a=b"},  // an existing file here
    };
    for (const Case &c : cases) {
        const NamedPlayer named = splitPlayerName(c.word, dir.root());
        EXPECT_EQ(named.name, c.name) << c.word;
        EXPECT_EQ(named.text, c.text) << c.word;
    }
}

// "arena python3 bot.py stupid" would play three players, the first an
// interpreter reading its script from nothing.
TEST(PlayerCommand, FindsAnInterpreterSplitFromItsScript) {
    arena_test::ProgramDir dir;
    for (const char *file : {"bot.py", "my bot.sh", "node", "a", "b"})
        dir.write(file, "");
    struct Case {
        std::vector<std::string> words;
        std::string together;  // the hint's quoted player; empty when nothing is refused
    };
    const std::vector<Case> cases = {
        {{"python3", "bot.py", "stupid"}, "\"python3 bot.py\""},
        {{"stupid", "/usr/bin/python3.11", "bot.py"}, "\"/usr/bin/python3.11 bot.py\""},
        {{"venv/bin/python", "bot.py"}, "\"venv/bin/python bot.py\""},
        {{"py=perl", "./bot.py"}, "\"py=perl ./bot.py\""},
        {{"java", dir.path("bot.py")}, "\"java " + dir.path("bot.py") + "\""},
        {{"sh", "my bot.sh"}, "'sh \"my bot.sh\"'"},
        // None of these is refused.
        {{"./a", "./b"}, ""},
        {{"a=./a", "b=./b", "stupid"}, ""},
        {{"python3 bot.py", "stupid"}, ""},
        {{"python3", "missing.py"}, ""},  // no file: not a script
        {{"./node", "bot.py"}, ""},       // a bot of one's own, not the interpreter
        {{"pythonic", "bot.py"}, ""},
        {{"bot.py", "python3"}, ""},
    };
    for (const Case &c : cases) {
        std::string line;
        for (const std::string &word : c.words)
            line += "[" + word + "] ";
        const std::string error = forgottenQuotes(c.words, dir.root());
        if (c.together.empty()) {
            EXPECT_EQ(error, "") << line;
            continue;
        }
        EXPECT_NE(error.find("quote them as one player, " + c.together), std::string::npos)
            << line << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << line;
    }
}

TEST(PlayerCommand, AProgramMustBeAnExecutableFile) {
    arena_test::ProgramDir dir;
    const std::string runs = dir.script("runs", "exit 0");
    // Windows line ends: the system looks for "/bin/sh\r", and env for
    // "sh\r". An interpreter given an argument may cope with its "\r"
    // (env -S does), or not (sh with "-e\r"): its start tells.
    const auto windows = [&dir](const std::string &name, const std::string &line) {
        dir.write(name, "#!" + line + "\r\nexit 0\r\n");
        std::filesystem::permissions(dir.path(name), std::filesystem::perms::owner_all);
        return dir.path(name);
    };
    const std::string lost = windows("lost", "/bin/sh");
    const std::string lostByEnv = windows("lost-by-env", "/usr/bin/env  sh");
    const std::string withArgument = windows("with-argument", "/bin/sh -e");
    const std::string split = windows("split", "/usr/bin/env -S sh");
    dir.write("plain", "");
    std::filesystem::create_directories(dir.path("folder"));
    std::filesystem::permissions(dir.path("folder"), std::filesystem::perms::owner_all);
    struct Case {
        std::string command;
        std::string problem;  // a part of it; empty when the program can run
    };
    const std::vector<Case> cases = {
        {runs + " --flag", ""},
        {"sh -c true", ""},  // on the PATH
        {"no-such-program-here", "is not found on the PATH"},
        {dir.path("missing") + " x", "does not exist"},
        {dir.path("plain"), "is not an executable file"},
        {dir.path("folder"), "is not an executable file"},
        {"", "the command is empty"},
        {lost, "cannot start: its #! line ends with a carriage return (Windows line ends)"},
        {lostByEnv + " -v", "cannot start: its #! line ends with a carriage return"},
        {withArgument, ""},
        {split, ""},
    };
    for (const Case &c : cases) {
        std::string problem;
        const bool runs = programCanRun(c.command, &problem);
        if (c.problem.empty()) {
            EXPECT_TRUE(runs) << c.command << ": " << problem;
        } else {
            ASSERT_FALSE(runs) << c.command;
            EXPECT_NE(problem.find(c.problem), std::string::npos) << c.command << ": " << problem;
        }
    }
}

TEST(PlayerCommand, TellsAScriptWithWindowsLineEnds) {
    arena_test::ProgramDir dir;
    dir.write("windows", "#!/bin/sh -e\r\nexit 0\r\n");
    dir.write("unix", "#!/bin/sh\nexit 0\r\n");  // only its #! line counts
    dir.write("binary", "\x7f"
                        "ELF\r\n");
    ASSERT_EQ(::mkfifo(dir.path("fifo").c_str(), 0600), 0);
    EXPECT_TRUE(windowsLineEnds(dir.path("windows")));
    EXPECT_FALSE(windowsLineEnds(dir.path("unix")));
    EXPECT_FALSE(windowsLineEnds(dir.path("binary")));
    // Put in a program's place, a FIFO would hold up a reader that waits
    // for a writer.
    EXPECT_FALSE(windowsLineEnds(dir.path("fifo")));
    EXPECT_FALSE(windowsLineEnds(dir.path("missing")));
}

}  // namespace
}  // namespace arena
