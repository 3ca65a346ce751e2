/*
 * Checks that the index page and the replay page carry their JSON data intact inside script
 * elements and refer to nothing outside. The tests feed records to arena::IndexPage or
 * arena::replayPage, then read the data back out of the HTML with embedded and compare it with
 * what was sent. A player name full of script and comment marks shows whether the data is escaped.
 * The index is written in steps: addGame for each game, then finish with the summary.
 */
#include "arena/pages/index_page.h"
#include "arena/pages/replay_page.h"
#include "tests/arena/pages/page_text.h"
#include "tests/arena/support/program_dir.h"
#include "tests/support/file_bytes.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using pages_test::embedded;
using tincta::readBytes;

// Builds a game record whose two teams are equal. Each has move_ms, which the page must leave out,
// so the comparison below has something to miss.
QJsonObject game(int number, const QString &player) {
    QJsonObject team;
    team["player"] = player;
    team["score"] = 5;
    team["move_ms"] = QJsonArray{1.5, 2.25};
    QJsonObject object;
    object["type"] = "game";
    object["game"] = number;
    object["teams"] = QJsonArray{team, team};
    return object;
}

// A name that would close the script element, or open a comment in it,
// if it went into the page as it is.
const QString kHostileName = "</script><!--<script>";

TEST(IndexPage, StreamsEveryGameAndTheSummaryIntoThePageWithoutMoveTimes) {
    arena_test::ProgramDir dir;
    {
        // The inner scope destroys the index before the page is read and the folder listed.
        arena::IndexPage index(dir.root());
        // Numbers out of order, so that a page sorted by game number would fail the order check
        // below.
        for (int number : {2, 0, 1})
            ASSERT_TRUE(index.addGame(game(number, number == 1 ? kHostileName : "a")));
        QJsonObject summary;
        summary["type"] = "summary";
        summary["players"] = QJsonArray{QJsonObject{{"player", kHostileName}}};
        ASSERT_TRUE(index.finish(summary, QJsonObject()));
    }
    const std::string page = readBytes(dir.path("index.html"));
    // The raw name may not occur anywhere in the page, yet the parsed data further down must give
    // back exactly this name: it is escaped, not dropped.
    EXPECT_EQ(page.find(kHostileName.toStdString()), std::string::npos);
    for (const char *outside : {"src=", "href=\"http", "@import", "url("})
        EXPECT_EQ(page.find(outside), std::string::npos) << outside;

    const QJsonArray games = embedded(page, "games-data").array();
    ASSERT_EQ(games.size(), 3);
    for (int k = 0; k < 3; ++k) {
        QJsonObject listed = games[k].toObject();
        const int number = listed["game"].toInt();
        QJsonObject sent = game(number, number == 1 ? kHostileName : "a");
        for (int team = 0; team < 2; ++team) {
            // Teams are compared without their times; once they are removed from both sides, the
            // rest of the record must match as a whole.
            QJsonObject expected = sent["teams"].toArray()[team].toObject();
            expected.remove("move_ms");
            expected.remove("cpu_ms");
            EXPECT_EQ(listed["teams"].toArray()[team].toObject(), expected);
        }
        listed.remove("teams");
        sent.remove("teams");
        EXPECT_EQ(listed, sent);
    }
    EXPECT_EQ(games[0].toObject()["game"].toInt(), 2);  // in the order they ended
    EXPECT_EQ(embedded(page, "summary").object()["players"].toArray()[0].toObject()["player"],
              kHostileName);
    // Nothing but the page is left behind.
    std::vector<std::string> files;
    for (const auto &entry : std::filesystem::directory_iterator(dir.root()))
        files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"index.html"});
}

TEST(IndexPage, ReportsAFolderItCannotWriteInAndLeavesNoPage) {
    arena_test::ProgramDir dir;
    const std::string missing = dir.path("missing");
    // This folder is never created, so both addGame and finish have to report failure.
    arena::IndexPage index(missing);
    EXPECT_FALSE(index.addGame(game(0, "a")));
    EXPECT_FALSE(index.finish(QJsonObject(), QJsonObject()));
    EXPECT_FALSE(std::filesystem::exists(missing + "/index.html"));
}

TEST(ReplayPage, CarriesTheReplayWholeAndSafeInsideItsScriptElement) {
    // The name can be pasted into the JSON text as it stands because it holds no quote or
    // backslash.
    const std::string replay = "{\"result\": {\"teams\": [{\"player\": \"" +
                               kHostileName.toStdString() + "\"}]}, \"turns\": []}";
    const std::string page = arena::replayPage(replay);
    EXPECT_EQ(page.find(kHostileName.toStdString()), std::string::npos);
    // Parsed documents are compared, not text, since escaping changes the bytes but not the value.
    EXPECT_EQ(embedded(page, "replay"), QJsonDocument::fromJson(QByteArray::fromStdString(replay)));
    // The page needs nothing from outside.
    for (const char *outside : {"src=", "href=\"http", "@import", "url("})
        EXPECT_EQ(page.find(outside), std::string::npos) << outside;
}

}  // namespace
