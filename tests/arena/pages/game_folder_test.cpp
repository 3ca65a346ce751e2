/*
 * Checks the folder that one game leaves behind: what is written into it, and how it is repaired,
 * renumbered and reviewed later. A single game is played for the whole suite, and its map, record
 * and trace are the source of every folder written here. The tests that need another identity or
 * number change a copy of the record, and those that damage or alter files work in folders of
 * their own, so the shared game stays as it was played. The repair and review tests call the same
 * function again on its own result and expect it to find nothing more to do.
 */
#include "arena/pages/game_folder.h"
#include "arena/results/replay.h"
#include "tests/arena/support/program_dir.h"
#include "tests/arena/support/test_game.h"

#include "referee/core/tincta_manager.h"
#include "referee/players/exchange_files.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace arena {
namespace {

// One game of the greedy player against a program, played once for all.
class GameFolder : public ::testing::Test {
protected:
    // The order matters: the folder has to exist before the neighbour's script is written into it,
    // and the setup holds pointers to the map and both players, so these are in place before
    // playGame reads them.
    static void SetUpTestSuite() {
        dir = new arena_test::ProgramDir;
        std::filesystem::create_directory(dir->path("work"));
        std::filesystem::create_directory(dir->path("records"));
        map = new GameMap(seededMap(3));
        neighbour = {"neighbour", tincta::kProgramPlayer,
                     dir->script("neighbour", arena_test::neighbourScript())};
        GameSetup setup;
        setup.gameMap = map;
        setup.seats[0] = &stupid;
        setup.seats[1] = &neighbour;
        setup.workDir = dir->path("work");
        setup.recordDir = dir->path("records");
        ProgramLimits limits;
        limits.stderrLimit = 1000;
        game = new PlayedGame(arena_test::playGame(setup, limits));
    }
    static void TearDownTestSuite() {
        delete game;
        delete map;
        delete dir;
    }

    static arena_test::ProgramDir *dir;
    static GameMap *map;
    static PlayerSpec stupid;
    static PlayerSpec neighbour;
    static PlayedGame *game;
};

arena_test::ProgramDir *GameFolder::dir = nullptr;
GameMap *GameFolder::map = nullptr;
PlayerSpec GameFolder::stupid = {"stupid", tincta::kBuiltInPlayer, ""};
// Filled in by SetUpTestSuite, because its command is a script in a folder that does not exist
// before then.
PlayerSpec GameFolder::neighbour;
PlayedGame *GameFolder::game = nullptr;

TEST_F(GameFolder, TheMapFileLoadsAsTheStartingField) {
    std::string error;
    ASSERT_TRUE(
        writeGameFolder(dir->path("records"), map->field, game->record, game->trace, {}, &error))
        << error;
    // The map goes back in through the referee's own loader, so the test fails if the writer and
    // the loader disagree on the format, not just if the file is missing.
    std::ostringstream trace;
    tincta::TinctaManager referee(trace, trace);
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
    // Joined again with a line end after each row, the rows have to give the very text that
    // fieldToText makes, which checks their order and their content at once.
    for (const QJsonValue &row : rows)
        text += row.toString().toStdString() + "\n";
    EXPECT_EQ(text, tincta::fieldToText(map->field));

    const QJsonArray turns = replay["turns"].toArray();
    ASSERT_EQ(turns.size(), game->record.result.turns);
    // The loop below indexes the record's turns by the replay's count, so the two must agree
    // before it starts; ASSERT ends the test here if they do not.
    ASSERT_EQ(turns.size(), static_cast<qsizetype>(game->record.turns.size()));
    int outs = 0;
    for (qsizetype i = 0; i < turns.size(); ++i) {
        const QJsonObject turn = turns[i].toObject();
        const tincta::TurnReport &expected = game->record.turns[i];
        EXPECT_EQ(turn["turn"].toInt(), expected.turn);
        EXPECT_EQ(turn["team"].toInt(), expected.team);
        EXPECT_EQ(turn["played"].toBool(), expected.played);
        // A turn that was not played has no colour in the replay at all, rather than a zero or a
        // null. For a played one the record must hold a time, as value() throws on an empty
        // optional.
        if (expected.played) {
            EXPECT_EQ(turn["colour"].toInt(), expected.move.colour);
            EXPECT_DOUBLE_EQ(turn["ms"].toDouble(), expected.move.wallMs.value());
        } else {
            EXPECT_FALSE(turn.contains("colour"));
        }
        EXPECT_EQ(turn["scores"].toArray(),
                  (QJsonArray{expected.scores.first, expected.scores.second}));
        // This loop only checks the exits that the replay lists, so a replay that left them out
        // would pass it. The count in outs closes that gap: two teams, one exit each, make 2 over
        // the whole game.
        for (const QJsonValue &out : turn["out"].toArray()) {
            const int team = out["team"].toInt();
            EXPECT_EQ(out["reason"].toString().toStdString(),
                      tincta::verdictName(expected.out[team]));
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
    // rfind with position 0 can only match at the very start, so this tests that the trace begins
    // with the referee's greeting.
    EXPECT_EQ(dir->read("records/trace.txt").rfind("TinctaManager initialized...\n\n", 0), 0u);
}

TEST_F(GameFolder, AFileThatCannotBeWrittenIsReported) {
    std::string error;
    // The folder is not created on the way: the call fails, and its message has to name the path
    // so that a user can tell which one was meant.
    EXPECT_FALSE(
        writeGameFolder(dir->path("no-such-folder"), map->field, game->record, "", {}, &error));
    EXPECT_NE(error.find("no-such-folder"), std::string::npos) << error;
}

// A record that a full disk, a kill or a power cut left short, taken up
// again by a run that goes on: each way of damage, on a whole record of
// the fixture's game as game 7 of the run.
TEST_F(GameFolder, ARecordLeftShortIsRebuiltFromItsReplayOrMarked) {
    std::string error;
    const std::string whole = dir->path("whole");
    std::filesystem::create_directory(whole);
    // The log is copied in before writeGameFolder runs, so that the record is written with it in
    // place; the case of a cut log below needs one to shorten.
    std::filesystem::copy_file(dir->path("records/team1.stderr"), whole + "/team1.stderr");
    GameRecord record = game->record;
    record.result.id = "0123456789abcdef0123456789abcdef";
    record.result.index = 7;
    // The numbers of the games before and after this one, to which the page links; -1 stands for
    // none.
    const GameLinks links{6, 8};
    ASSERT_TRUE(writeGameFolder(whole, map->field, record, game->trace, links, &error)) << error;
    const std::string id = record.result.id;
    ASSERT_TRUE(isWholeRecord(whole, id, 7, links));
    const std::string json = dir->read("whole/replay.json");
    const std::string page = dir->read("whole/replay.html");
    const std::string log = dir->read("whole/team1.stderr");
    ASSERT_FALSE(log.empty());

    const auto cut = [](const std::string &text) { return text.substr(0, text.size() / 2); };
    // The colours of a turn changed: its scores no longer follow by the rules.
    std::string forged = json;
    const std::size_t colour = forged.find("\"colour\": ");
    ASSERT_NE(colour, std::string::npos);
    // The key with its quotes, colon and space is 10 characters long, so colour + 10 is the first
    // digit of the first colour. Swapping one digit for another keeps the file valid JSON of the
    // same length, which leaves only the rules of the game to tell that it is wrong.
    forged[colour + 10] = forged[colour + 10] == '1' ? '2' : '1';

    // One way of damage and what repairRecord has to make of it. An empty string in files leaves
    // an empty file, while "-" removes it. rewritten lists files made anew, and marked lists those
    // that cannot be made again and get a note about the loss instead.
    struct Case {
        std::string what;
        std::vector<std::pair<std::string, std::string>> files;  // written over; "-" removes
        RecordRepair::Outcome outcome;
        std::vector<std::string> rewritten;
        std::vector<std::string> marked;
    };
    // Either replay file can be restored from the other, so a record is lost only when both fail.
    // The trace and the log have no second copy: they are marked, and replay.json is rewritten
    // along with them.
    const std::vector<Case> cases = {
        {"nothing amiss", {}, RecordRepair::Whole, {}, {}},
        {"replay.json empty", {{"replay.json", ""}}, RecordRepair::Repaired, {"replay.json"}, {}},
        {"replay.json cut",
         {{"replay.json", cut(json)}},
         RecordRepair::Repaired,
         {"replay.json"},
         {}},
        {"replay.html cut",
         {{"replay.html", cut(page)}},
         RecordRepair::Repaired,
         {"replay.html"},
         {}},
        {"replay.html missing",
         {{"replay.html", "-"}},
         RecordRepair::Repaired,
         {"replay.html"},
         {}},
        {"map.txt cut", {{"map.txt", "12345"}}, RecordRepair::Repaired, {"map.txt"}, {}},
        {"a stray temporary file",
         {{".replay.json.part-abcdef", "{"}},
         RecordRepair::Whole,
         {},
         {}},
        {"team1.stderr cut",
         {{"team1.stderr", cut(log)}},
         RecordRepair::Repaired,
         {"replay.json"},
         {"team1.stderr"}},
        {"trace.txt missing",
         {{"trace.txt", "-"}},
         RecordRepair::Repaired,
         {"replay.json"},
         {"trace.txt"}},
        {"both replays cut",
         {{"replay.json", cut(json)}, {"replay.html", cut(page)}},
         RecordRepair::Lost,
         {},
         {}},
        // Whole to its end, but its scores do not follow from its colours.
        {"replay.json forged, replay.html cut",
         {{"replay.json", forged}, {"replay.html", cut(page)}},
         RecordRepair::Lost,
         {},
         {}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        const std::string folder = dir->path("case");
        // Each case starts from a fresh copy; files left by the case before, such as a marked log,
        // would otherwise change its outcome.
        std::filesystem::remove_all(folder);
        std::filesystem::copy(whole, folder);
        for (const auto &[name, bytes] : test.files) {
            if (bytes == "-")
                std::filesystem::remove(folder + "/" + name);
            else
                dir->write("case/" + name, bytes);
        }
        // The callback can stop a repair between its steps; here it always agrees, so each repair
        // runs to its end.
        const RecordRepair repair = repairRecord(folder, id, 7, links, [] { return true; });
        EXPECT_EQ(repair.outcome, test.outcome) << repair.error;
        EXPECT_EQ(repair.damaged, test.outcome != RecordRepair::Whole);
        // The page is taken out of both lists, so a case need not say whether it was rewritten
        // too. For "replay.html cut" this compares two empty lists, and it is isWholeRecord below
        // that shows the page to be back.
        std::vector<std::string> rewritten = repair.rewritten;
        rewritten.erase(std::remove(rewritten.begin(), rewritten.end(), "replay.html"),
                        rewritten.end());
        std::vector<std::string> expected = test.rewritten;
        expected.erase(std::remove(expected.begin(), expected.end(), "replay.html"),
                       expected.end());
        // The page carries the replay, so it is written again with it.
        EXPECT_EQ(rewritten, expected);
        EXPECT_EQ(repair.marked, test.marked);
        EXPECT_FALSE(std::filesystem::exists(folder + "/.replay.json.part-abcdef"));
        if (test.outcome == RecordRepair::Lost) {
            // No cut page is left for the others to link to.
            EXPECT_FALSE(std::filesystem::exists(folder + "/replay.html"));
            EXPECT_FALSE(std::filesystem::exists(folder + "/replay.json"));
            // An empty id is how a folder without a readable record shows itself, so a lost game
            // is not mistaken for one that is still there.
            EXPECT_EQ(readRecordHead(folder).id, "");
            continue;
        }
        EXPECT_TRUE(isWholeRecord(folder, id, 7, links));
        // A rebuilt replay.json has to match the original byte for byte, unless a file was marked:
        // then it must differ from it.
        EXPECT_EQ(dir->read("case/replay.json") == json, test.marked.empty());
        // The note tells the two cases apart: a trace that was gone altogether, and a log that is
        // still there but shorter than the game left it.
        for (const std::string &name : test.marked) {
            const std::string text = dir->read("case/" + name);
            EXPECT_NE(text.find(name == "trace.txt" ? "--- this file was lost after its game"
                                                    : "--- this file is not as its game left it"),
                      std::string::npos)
                << text;
        }
        // Taken up again, it is whole as it is.
        EXPECT_EQ(repairRecord(folder, id, 7, links, [] { return true; }).outcome,
                  RecordRepair::Whole);
    }
}

// A record that moves to another number is renumbered in both replays and
// linked to its new neighbours.
TEST_F(GameFolder, ARecordTakesTheNumberAndLinksItIsGiven) {
    std::string error;
    const std::string folder = dir->path("moved");
    std::filesystem::create_directory(folder);
    GameRecord record = game->record;
    record.result.id = "fedcba9876543210fedcba9876543210";
    record.result.index = 70;
    ASSERT_TRUE(writeGameFolder(folder, map->field, record, game->trace, {69, 71}, &error));
    // The record is sound but holds number 70, so it does not count as whole when asked for as
    // game 90.
    EXPECT_FALSE(isWholeRecord(folder, record.result.id, 90, {89, 91}));
    const RecordRepair repair =
        repairRecord(folder, record.result.id, 90, {89, -1}, [] { return true; });
    EXPECT_EQ(repair.outcome, RecordRepair::Repaired);
    // Moving to a new number is a repair but not damage, unlike in the cases above, where the two
    // went together. This lets a caller report damaged records apart from renumbered ones.
    EXPECT_FALSE(repair.damaged);
    EXPECT_TRUE(isWholeRecord(folder, record.result.id, 90, {89, -1}));
    EXPECT_EQ(readRecordHead(folder).number, 90);
    const std::string page = dir->read("moved/replay.html");
    EXPECT_NE(page.find("\"previous\":\"../game-000089/replay.html\""), std::string::npos);
    // The old neighbours must be gone as well as the new one present: a link to game 69 would now
    // lead to some other game or to none.
    EXPECT_EQ(page.find("game-000069"), std::string::npos);
    EXPECT_EQ(page.find("\"next\""), std::string::npos) << "the run's last game";
    const QJsonObject replay =
        QJsonDocument::fromJson(QByteArray::fromStdString(dir->read("moved/replay.json"))).object();
    EXPECT_EQ(replay["result"]["game"].toInt(), 90);
}

// A review of a record writes its page first: stopped there, the next one
// reviews it again and completes it, and one more changes nothing. The
// page keeps its links, and a page that is lost is made again.
TEST_F(GameFolder, AReviewStoppedBetweenItsFilesIsCompletedByTheNext) {
    std::string error;
    const std::string folder = dir->path("reviewed");
    std::filesystem::create_directory(folder);
    ASSERT_TRUE(writeGameFolder(folder, map->field, game->record, game->trace, {4, 6}, &error));
    const std::string plain = dir->read("reviewed/replay.json");
    const auto pageReviewed = [&] {
        return dir->read("reviewed/replay.html").find("\"best_value\"") != std::string::npos;
    };
    // The callback is asked whether to go on and refuses as soon as the page contains
    // "best_value", which a reviewed page has. That stops the review exactly between its two
    // files, as a kill there would.
    const RecordReview stopped = reviewRecord(folder, [&] { return !pageReviewed(); });
    EXPECT_EQ(stopped.outcome, RecordReview::Stopped);
    EXPECT_TRUE(pageReviewed());
    // The untouched replay.json is what tells the next review that this one was not finished; were
    // it written first, a stop here would leave a page without its review and nothing to show it.
    EXPECT_EQ(dir->read("reviewed/replay.json"), plain);

    // An empty function in place of the callback means that nothing stops the review.
    const RecordReview done = reviewRecord(folder, {});
    EXPECT_EQ(done.outcome, RecordReview::Reviewed);
    const QJsonObject replay =
        QJsonDocument::fromJson(QByteArray::fromStdString(dir->read("reviewed/replay.json")))
            .object();
    EXPECT_EQ(replay["review"], done.replay["review"]);
    EXPECT_FALSE(replay["review"]["teams"][1].toArray().isEmpty()) << "the program's moves";
    EXPECT_TRUE(replay["review"]["teams"][0].toArray().isEmpty()) << "the greedy player's";
    const std::string page = dir->read("reviewed/replay.html");
    EXPECT_NE(page.find("\"previous\":\"../game-000004/replay.html\""), std::string::npos);
    // The review changes the replay and the page, yet the record must still pass as whole, with
    // the links it was written with; reviewRecord is given no links, so they have to survive from
    // the page itself.
    EXPECT_TRUE(isWholeRecord(folder, game->record.result.id, game->record.result.index, {4, 6}));

    // Kept means that both files already hold the review; the page is compared as well, since a
    // needless rewrite could change it unnoticed.
    EXPECT_EQ(reviewRecord(folder, {}).outcome, RecordReview::Kept);
    EXPECT_EQ(dir->read("reviewed/replay.html"), page);
    std::filesystem::remove(folder + "/replay.html");
    EXPECT_EQ(reviewRecord(folder, {}).outcome, RecordReview::Reviewed);
    EXPECT_NE(dir->read("reviewed/replay.html").find("\"best_value\""), std::string::npos);
    // The reviewed page is still there, but a review starts from replay.json and reports NoReplay
    // without it; restoring that file from the page is left to repairRecord.
    std::filesystem::remove(folder + "/replay.json");
    EXPECT_EQ(reviewRecord(folder, {}).outcome, RecordReview::NoReplay);
}

}  // namespace
}  // namespace arena
