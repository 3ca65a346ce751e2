/*
 * Plays one game between a built-in player and a script, then checks what is written down about
 * it. The suite's set-up makes the folder, the map and the finished game, and the tests share
 * these as static state without playing again. One test builds the replay in memory and compares
 * it turn by turn with the game's record; the others hand the start field, record and trace to
 * writeGameFolder and look at the files or at the error. A test that reads files writes them
 * first, so the tests can run alone or in any order.
 */
#include "game_folder.h"
#include "program_dir.h"
#include "replay.h"
#include "test_game.h"

#include "exchange_files.h"
#include "tincta_manager.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace arena {
namespace {

// One game of the greedy player against a program, played once for all.
class GameFolder : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new arena_test::ProgramDir;
        std::filesystem::create_directory(dir->path("work"));
        std::filesystem::create_directory(dir->path("records"));
        // The map must outlive the set-up: the game is played on it, and the tests later compare
        // its field with what was written.
        map = new GameMap(seededMap(3));
        // This player is filled in here and not at its definition, because its command is the path
        // of a script that needs dir to exist.
        neighbour = {"neighbour", tincta::kProgramPlayer,
                     dir->script("neighbour", arena_test::neighbourScript())};
        GameSetup setup;
        // The setup holds only pointers to the map and the players, so these have to stay alive
        // while the game is played.
        setup.gameMap = map;
        setup.seats[0] = &stupid;
        setup.seats[1] = &neighbour;
        setup.workDir = dir->path("work");
        setup.recordDir = dir->path("records");
        setup.stderrLimit = 1000;
        game = new PlayedGame(arena_test::playGame(setup));
    }
    // Runs once after the last test of the suite. The map and game are freed before the folder
    // object that their files lived under.
    static void TearDownTestSuite() {
        delete game;
        delete map;
        delete dir;
    }

    // Every test sees the same objects, so a test that changed the map or the game would change
    // what the later ones compare with.
    static arena_test::ProgramDir *dir;
    static GameMap *map;
    static PlayerSpec stupid;
    static PlayerSpec neighbour;
    static PlayedGame *game;
};

arena_test::ProgramDir *GameFolder::dir = nullptr;
GameMap *GameFolder::map = nullptr;
PlayerSpec GameFolder::stupid = {"stupid", tincta::kBuiltInPlayer, ""};
PlayerSpec GameFolder::neighbour;
PlayedGame *GameFolder::game = nullptr;

TEST_F(GameFolder, TheMapFileLoadsAsTheStartingField) {
    std::string error;
    ASSERT_TRUE(
        writeGameFolder(dir->path("records"), map->field, game->record, game->trace, {}, &error))
        << error;
    std::ostringstream trace;
    tincta::TinctaManager referee(trace, trace);
    // The file is read back by the referee's own loader, so the test covers the format as it is
    // used and not just the text.
    referee.loadMap(dir->path("records/map.txt"));
    EXPECT_EQ(referee.field, map->field);
}

TEST_F(GameFolder, TheReplayHoldsTheStartAndEveryTurn) {
    const QJsonObject replay =
        QJsonDocument::fromJson(QByteArray::fromStdString(replayJson(map->field, game->record)))
            .object();
    EXPECT_EQ(replay["format"].toString(), "arena-replay");
    EXPECT_EQ(replay["version"].toInt(), 1);

    const QJsonArray rows = replay["field"].toArray();
    ASSERT_EQ(rows.size(), tincta::kRows);
    std::string text;
    for (const QJsonValue &row : rows)
        text += row.toString().toStdString() + "\n";
    // Each row gets its newline back, which gives the layout of fieldToText and lets one
    // comparison cover the whole field.
    EXPECT_EQ(text, tincta::fieldToText(map->field));

    const QJsonArray turns = replay["turns"].toArray();
    ASSERT_EQ(turns.size(), game->record.result.turns);
    // The loop below uses one index for both lists, so their lengths have to agree before it
    // starts.
    ASSERT_EQ(turns.size(), static_cast<qsizetype>(game->record.turns.size()));
    int outs = 0;
    for (qsizetype i = 0; i < turns.size(); ++i) {
        const QJsonObject turn = turns[i].toObject();
        const tincta::TurnReport &expected = game->record.turns[i];
        EXPECT_EQ(turn["turn"].toInt(), expected.turn);
        EXPECT_EQ(turn["team"].toInt(), expected.team);
        EXPECT_EQ(turn["played"].toBool(), expected.played);
        if (expected.played) {
            EXPECT_EQ(turn["colour"].toInt(), expected.move.colour);
            // value() insists on a stored time, so a played turn without a wall time ends the
            // test.
            EXPECT_DOUBLE_EQ(turn["ms"].toDouble(), expected.move.wallMs.value());
        } else {
            // The key has to be absent: a colour of 0 in its place could be mistaken for a move.
            EXPECT_FALSE(turn.contains("colour"));
        }
        EXPECT_EQ(turn["scores"].toArray(),
                  (QJsonArray{expected.scores.first, expected.scores.second}));
        for (const QJsonValue &out : turn["out"].toArray()) {
            const int team = out["team"].toInt();
            EXPECT_EQ(out["reason"].toString().toStdString(),
                      tincta::verdictName(expected.out[team]));
            // A team has a single outTurn, so a team listed as going out at two different turns
            // would fail here on one of them.
            EXPECT_EQ(game->record.result.teams[team].outTurn, expected.turn);
            ++outs;
        }
    }
    EXPECT_EQ(outs, 2) << "each team goes out once";

    const QJsonObject result = replay["result"].toObject();
    EXPECT_EQ(result["type"].toString(), "game");
    EXPECT_EQ(result["scores"].toArray(),
              (QJsonArray{game->record.result.teams[0].score, game->record.result.teams[1].score}));
}

TEST_F(GameFolder, AGameDirectoryHoldsEveryRecord) {
    std::string error;
    ASSERT_TRUE(
        writeGameFolder(dir->path("records"), map->field, game->record, game->trace, {}, &error))
        << error;
    for (const char *name : {"map.txt", "replay.json", "replay.html", "trace.txt", "team1.stderr"})
        EXPECT_TRUE(std::filesystem::exists(dir->path("records/") + name)) << name;
    // The greedy player has no standard error of its own.
    EXPECT_FALSE(std::filesystem::exists(dir->path("records/team0.stderr")));
    // Checks the beginning of the trace only; what follows depends on the game.
    EXPECT_EQ(dir->read("records/trace.txt").rfind("TinctaManager initialized...\n\n", 0), 0u);
}

TEST_F(GameFolder, AFileThatCannotBeWrittenIsReported) {
    std::string error;
    // The set-up makes work and records but not this folder, and the writer is expected to fail
    // and not to create it. The path in the message tells the user where it failed.
    EXPECT_FALSE(
        writeGameFolder(dir->path("no-such-folder"), map->field, game->record, "", {}, &error));
    EXPECT_NE(error.find("no-such-folder"), std::string::npos) << error;
}

}  // namespace
}  // namespace arena
