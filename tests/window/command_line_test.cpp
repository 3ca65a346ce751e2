#include "referee/players/tincta_logic_team01.h"
#include "referee/players/tincta_logic_team02.h"
#include "referee/window/main_window.h"
#include "referee/window/tincta_gui_qt_impl.h"
#include "tests/window/window_test_support.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {

using tincta::Field;

Field patternField(int rowStep, int columnStep) {
    Field field = tincta::emptyField();
    for (int row = 0; row < tincta::kRows; ++row)
        for (int column = 0; column < tincta::kColumns; ++column)
            field[row][column] = (rowStep * row + columnStep * column) % tincta::kColours + 1;
    return field;
}

// What a team's slot holds after the scan: "default" for the built-in player
// that the window made first, "stupid" for a newer built-in player, and
// "program:" with the command text for a program player.
std::string describe(const main_window &window, int team) {
    const tincta::ITinctaLogic *player = window.manager.teams[team];
    if (player == window.players[team].get())
        return "default";
    if (auto *program = dynamic_cast<const tincta::TinctaLogicTeam01 *>(player))
        return "program:" + program->programPath;
    if (dynamic_cast<const tincta::TinctaLogicTeam02 *>(player))
        return "stupid";
    return "unknown";
}

enum class FieldFrom { FirstRandom, SecondRandom, MapM, MapN };

struct Case {
    QStringList options;  // after the program's name
    std::string team0;
    std::string team1;
    std::size_t playersMade;
    FieldFrom field;
    int mapEchoes;
};

TEST(CommandLine, EachArgumentListLeavesItsPlayersAndField) {
    // M lies in a folder and has a name with non-ASCII letters: such a path
    // must reach the file system in the bytes that name it there.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Felder_été")));
    const QString m = dir.path() + QStringLiteral("/Felder_été/grün.map");
    const QString n = dir.path() + QStringLiteral("/n.map");
    const QString missing = dir.path() + QStringLiteral("/missing.map");
    const Field mapM = patternField(1, 1);
    const Field mapN = patternField(5, 2);
    writeMap(m, mapM);
    writeMap(n, mapN);

    // An unseeded generator draws the same sequence as one seeded with 1.
    std::srand(1);
    const Field firstRandom = tincta::randomField();
    const Field secondRandom = tincta::randomField();

    const QString bot = QStringLiteral("./bot --fast");
    const QString otherBot = QStringLiteral("./other");
    const QString accentedBot = QStringLiteral("./bötli -x");
    const std::vector<Case> cases = {
        {{}, "default", "default", 2, FieldFrom::FirstRandom, 0},
        {{"--first", bot, "--second", "stupid"},
         "program:./bot --fast",
         "stupid",
         4,
         FieldFrom::FirstRandom,
         0},
        {{"--first", "human", "--second", "human"},
         "default",
         "default",
         2,
         FieldFrom::FirstRandom,
         0},
        {{"--first", bot, "--first", "human"},
         "program:./bot --fast",
         "default",
         3,
         FieldFrom::FirstRandom,
         0},
        {{"--first", bot, "--first", otherBot},
         "program:./other",
         "default",
         4,
         FieldFrom::FirstRandom,
         0},
        {{"--second", accentedBot}, "default", "program:./bötli -x", 3, FieldFrom::FirstRandom, 0},
        // The value after an option is taken whatever it holds.
        {{"--first", "--map", m}, "program:--map", "default", 3, FieldFrom::FirstRandom, 0},
        {{"--first", "--second", "stupid"},
         "program:--second",
         "default",
         3,
         FieldFrom::FirstRandom,
         0},
        {{"--map"}, "default", "default", 2, FieldFrom::FirstRandom, 0},
        {{"--second", "stupid", "--first"}, "default", "stupid", 3, FieldFrom::FirstRandom, 0},
        // A map that does not open still costs a second set of random colours.
        {{"--map", missing}, "default", "default", 2, FieldFrom::SecondRandom, 0},
        {{"--map", m}, "default", "default", 2, FieldFrom::MapM, 1},
        {{"--map", m, "--map", n}, "default", "default", 2, FieldFrom::MapN, 2},
        // Only whole arguments in their own case are options; the argument
        // after one that is not is examined on its own.
        {{"--First", "--map", m}, "default", "default", 2, FieldFrom::MapM, 1},
        {{"-first", "stupid", "--first=stupid", "--MAP", n, "first", "--map=" + n},
         "default",
         "default",
         2,
         FieldFrom::FirstRandom,
         0},
    };

    for (const Case &c : cases) {
        SCOPED_TRACE(c.options.join(QLatin1Char(' ')).toStdString());
        std::srand(1);
        StreamCapture out(std::cout);
        StreamCapture err(std::cerr);
        const main_window window(QStringList{QStringLiteral("referee")} + c.options);

        EXPECT_EQ(describe(window, 0), c.team0);
        EXPECT_EQ(describe(window, 1), c.team1);
        EXPECT_EQ(window.players.size(), c.playersMade);
        EXPECT_EQ(occurrences(err.text(), "loading map...\n"), c.mapEchoes);

        const Field *expected = nullptr;
        switch (c.field) {
        case FieldFrom::FirstRandom:
            expected = &firstRandom;
            break;
        case FieldFrom::SecondRandom:
            expected = &secondRandom;
            break;
        case FieldFrom::MapM:
            expected = &mapM;
            break;
        case FieldFrom::MapN:
            expected = &mapN;
            break;
        }
        EXPECT_TRUE(window.manager.field == *expected);
        // The command line never touches the display, which comes after it.
        EXPECT_EQ(window.manager.gui, static_cast<tincta::ITinctaGui *>(window.gui));
    }
}

}  // namespace
