// The review of a run's moves, as a bot writer asks for it: with the run
// (--review --out), and afterwards on its records (--review DIR).
#include "tests/arena/support/arena_run.h"
#include "tests/arena/support/program_dir.h"
#include "tests/arena/support/review_bot.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

using arena_test::arena;
using arena_test::Outcome;
using arena_test::ProgramDir;
using arena_test::readBytes;

// Text that does not parse gives an empty object, in which every later lookup reads as zero or
// empty.
QJsonObject replayOf(const std::string &path) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(readBytes(path))).object();
}

// The replay that a game page carries inside itself.
QJsonObject pageReplay(const std::string &path) {
    const std::string page = readBytes(path);
    const std::string open = "<script type=\"application/json\" id=\"replay\">\n";
    // Adding the marker's length moves from its start to the first byte after it. The marker ends
    // in a newline and the search below stops at the newline before the closing tag, so neither
    // newline is in the slice.
    const std::size_t from = page.find(open) + open.size();
    return QJsonDocument::fromJson(
               QByteArray::fromStdString(page.substr(from, page.find("\n</script>", from) - from)))
        .object();
}

class Review : public ::testing::Test {
protected:
    // This runs before each test, so every test has its own map and bot, and records of the same
    // name cannot meet.
    Review() {
        // In a folder of its own, which its sandbox shows.
        fs::create_directory(dir.path("bot"));
        dir.write("bot/stripes.map", arena_test::stripesMap());
        dir.write("bot/blunder.py", arena_test::kBlunderBot);
    }
    // One map and two players make two games with the seats swapped. The result is handed back
    // unchecked, so each caller has to look at the status. The text before the equals sign is the
    // player's name, which the review's lines show, and the last argument, 5, goes to the bot
    // itself.
    Outcome play(const std::string &out, bool review) {
        std::vector<std::string> args = {"--map",
                                         dir.path("bot/stripes.map"),
                                         "--out",
                                         dir.path(out),
                                         "--jobs",
                                         "2",
                                         "blunder=/usr/bin/python3 " + dir.path("bot/blunder.py") +
                                             " 5",
                                         "stupid"};
        // In front of --map the option has no directory after it, which asks for a review along
        // with the run. With a directory after it, as in the tests below, it reviews records that
        // exist.
        if (review)
            args.insert(args.begin(), "--review");
        return arena(args);
    }

    ProgramDir dir;
};

// The mistake is its move number 5: turn #10 from the first seat, #11 from
// the second. Only the program's moves are judged, the greedy player's not.
TEST_F(Review, TheDeliberateMistakeIsTheCostliestMoveOfItsGame) {
    const Outcome run = play("records", true);
    ASSERT_EQ(run.status, 0) << run.err;
    for (int game = 0; game < 2; ++game) {
        SCOPED_TRACE("game " + std::to_string(game));
        const std::string folder = dir.path("records/game-00000" + std::to_string(game));
        const QJsonObject replay = replayOf(folder + "/replay.json");
        const QJsonObject review = replay["review"].toObject();
        EXPECT_EQ(review["depth"].toInt(), 8);
        const int seat = game;  // the bot plays team 0 first, then team 1
        const QJsonArray moves = review["teams"].toArray()[seat].toArray();
        // The list of the built-in player is there but empty, so the index of a team in this array
        // is its seat in both games.
        EXPECT_TRUE(review["teams"].toArray()[1 - seat].toArray().isEmpty());
        ASSERT_GT(moves.size(), 20);
        const QJsonObject worst = moves[0].toObject();
        // Moves are counted from 0 and the teams take turns, so move n of a seat falls on turn 2n
        // + seat: 2 * 5 + 0 = 10 and 2 * 5 + 1 = 11.
        EXPECT_EQ(worst["turn"].toInt(), 10 + seat);
        EXPECT_NE(worst["played"].toInt(), worst["best"].toInt());
        // The list starts with the greatest loss. A strict comparison with the second entry also
        // rules out a tie that merely happened to put the mistake first.
        EXPECT_GT(worst["loss"].toDouble(), moves[1].toObject()["loss"].toDouble());
        // The page carries its own copy of the replay, so a review written to replay.json alone
        // would fail here.
        EXPECT_EQ(pageReplay(folder + "/replay.html")["review"].toObject(), review);
    }
}

// Reviewed afterwards, the records get the same review; a second review
// changes nothing, and a record without its replay is named and left.
TEST_F(Review, RecordsReviewedAfterwardsGetTheSameReviewOnce) {
    // This run is the measure: the same games, reviewed while they are played.
    ASSERT_EQ(play("reviewed", true).status, 0);
    ASSERT_EQ(play("records", false).status, 0);
    // Makes sure that the second run left no review behind; otherwise the comparison below would
    // prove nothing about reviewing afterwards.
    EXPECT_FALSE(replayOf(dir.path("records/game-000000/replay.json")).contains("review"));

    const Outcome first = arena({"--review", dir.path("records")});
    ASSERT_EQ(first.status, 0) << first.err;
    // rfind from position 0 can match only at the very start, so the first line of the output has
    // to be this one.
    EXPECT_EQ(first.out.rfind("game-000000, team 0 (blunder), turn #10: played ", 0), 0u)
        << first.out;
    // The leading newline ties the match to the start of a line.
    EXPECT_NE(first.out.find("\ngame-000001, team 1 (blunder), turn #11: played "),
              std::string::npos)
        << first.out;
    EXPECT_NE(first.err.find("reviewed 2 of 2 records"), std::string::npos) << first.err;
    for (const char *game : {"game-000000", "game-000001"}) {
        const std::string folder = dir.path("records/") + game;
        EXPECT_EQ(replayOf(folder + "/replay.json")["review"],
                  replayOf(dir.path("reviewed/") + game + "/replay.json")["review"])
            << game;
        // Here the whole replay is compared, not just the review, so adding the review may not
        // disturb the rest of the page's copy.
        EXPECT_EQ(pageReplay(folder + "/replay.html"), replayOf(folder + "/replay.json")) << game;
    }

    // The raw bytes are kept, because equal JSON could still hide a file that was written anew in
    // another layout.
    const std::string json = readBytes(dir.path("records/game-000001/replay.json"));
    const std::string page = readBytes(dir.path("records/game-000001/replay.html"));
    const Outcome again = arena({"--review", dir.path("records")});
    EXPECT_EQ(again.status, 0);
    // The moves are listed again in full even though the reviews are already in the records.
    EXPECT_EQ(again.out, first.out);
    EXPECT_NE(again.err.find("(2 held the review already)"), std::string::npos) << again.err;
    EXPECT_EQ(readBytes(dir.path("records/game-000001/replay.json")), json);
    EXPECT_EQ(readBytes(dir.path("records/game-000001/replay.html")), page);

    // Only the JSON goes; replay.html stays in the folder and still holds a copy, but that does
    // not stand in for it.
    fs::remove(dir.path("records/game-000000/replay.json"));
    const Outcome lost = arena({"--review", dir.path("records")});
    // A part that cannot be reviewed gives status 1, while the other record is still counted as
    // reviewed.
    EXPECT_EQ(lost.status, 1);
    EXPECT_NE(lost.err.find("game-000000 has no whole replay.json to review"), std::string::npos)
        << lost.err;
    EXPECT_NE(lost.err.find("reviewed 1 of 2 records"), std::string::npos) << lost.err;
}

TEST_F(Review, ADirectoryWithoutRecordsIsBadUsage) {
    fs::create_directory(dir.path("empty"));
    // A directory that is there but empty and one that is not there at all are the same mistake to
    // the caller, with the same message and status 2.
    for (const std::string &where : {dir.path("empty"), dir.path("missing")}) {
        const Outcome run = arena({"--review", where});
        EXPECT_EQ(run.status, 2) << where;
        EXPECT_NE(run.err.find("give --review the --out directory of a run"), std::string::npos)
            << run.err;
    }
}

}  // namespace
