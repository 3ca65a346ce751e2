// Map paths and command texts whose bytes are not valid UTF-8, the locale's
// encoding in these tests: they must reach the file system as they were
// given, from main's argument vector on.

#include "referee/players/exchange_files.h"
#include "referee/players/tincta_logic_team01.h"
#include "referee/window/command_line.h"
#include "referee/window/main_window.h"
#include "tests/window/window_test_support.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char **environ;

namespace {

using tincta::Field;

Field stripes() {
    Field field = tincta::emptyField();
    for (int row = 0; row < tincta::kRows; ++row)
        for (int column = 0; column < tincta::kColumns; ++column)
            field[row][column] = (row * 2 + column / 3) % tincta::kColours + 1;
    return field;
}

class RawArgumentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        // "\xff" and "\xfe" never occur in UTF-8; "\xc3(" is a lead byte
        // without its continuation.
        mapPath = QFile::encodeName(folder.path()).toStdString() + "/map\xff\xfe-\xc3(.txt";
        std::ofstream(mapPath) << tincta::fieldToText(stripes());
        ASSERT_TRUE(std::ifstream(mapPath).good());
    }

    // The folder's own clean-up reads names as text and cannot find this one.
    void TearDown() override { std::remove(mapPath.c_str()); }

    QTemporaryDir folder;
    std::string mapPath;
};

TEST_F(RawArgumentsTest, TheWindowHandsTheBytesOfMainsArgumentsOn) {
    StreamCapture out{std::cout};
    StreamCapture err{std::cerr};
    const std::string program = "./bot\xff\xfe --level \xe9";
    std::string arguments[] = {"referee", "--map", mapPath, "--first", program};
    char *argv[] = {arguments[0].data(), arguments[1].data(), arguments[2].data(),
                    arguments[3].data(), arguments[4].data()};

    const main_window window(commandLine(5, argv));

    EXPECT_EQ(window.manager.field, stripes());
    EXPECT_EQ(err.text(), "loading map...\n" + tincta::fieldToText(stripes()));
    auto *player = dynamic_cast<const tincta::TinctaLogicTeam01 *>(window.manager.teams[0]);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->programPath, program);
}

// The referee program itself, on the offscreen platform, with the map path
// in its argument vector: it echoes the map on standard error as it loads it.
TEST_F(RawArgumentsTest, TheRefereeLoadsAMapWhoseNameIsNotValidText) {
    const std::string errorPath = QFile::encodeName(folder.path()).toStdString() + "/stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    std::string arguments[] = {REFEREE_PROGRAM, "--map", mapPath, "-platform", "offscreen"};
    char *argv[] = {arguments[0].data(), arguments[1].data(), arguments[2].data(),
                    arguments[3].data(), arguments[4].data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, REFEREE_PROGRAM, &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);

    // The window waits for a press of "start" for ever; the test ends it as
    // soon as the echo is complete, or after a generous wait.
    const std::string expected = "loading map...\n" + tincta::fieldToText(stripes());
    std::string echoed;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        std::ostringstream text;
        text << std::ifstream(errorPath).rdbuf();
        echoed = text.str();
        if (echoed.find(expected) != std::string::npos)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    // Qt may warn about the machine's set-up before the window is made.
    EXPECT_NE(echoed.find(expected), std::string::npos) << echoed;
}

}  // namespace
