#include "tests/arena/pages/headless_browser.h"
#include "tests/arena/pages/page_text.h"
#include "tests/arena/support/program_dir.h"
#include "tests/support/file_bytes.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <regex>

namespace {

using pages_test::elementText;
using pages_test::gameDir;
using pages_test::parseObject;
using pages_test::unescapeHtml;
using tincta::readBytes;

// A Python bot as a beginner writes one: it plays the first colour that
// is allowed, talks on standard error, and raises an exception in its
// fourth move.
const char *const kCrashingBot = R"(import os, sys
n = int(open("moves").read()) if os.path.exists("moves") else 0
open("moves", "w").write(str(n + 1))
print("thinking about move", n, file=sys.stderr)
rows = open("tincta.in").read().split()
if n == 3:
    print("the <b>best</b> move & more", file=sys.stderr)
    raise ValueError("no idea what to play at move %d" % n)
own, other = rows[0][0], rows[-1][-1]
open("tincta.out", "w").write(next(c for c in "123456" if c not in (own, other)))
)";

class BotWritersReplay : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        programs = std::make_unique<arena_test::ProgramDir>();
        programs->write("crash.py", kCrashingBot);
        out = programs->path("out");
        QProcess arena;
        arena.setWorkingDirectory(QString::fromStdString(programs->root()));
        arena.start(ARENA_PROGRAM, {"--out", QString::fromStdString(out), "--jobs", "2",
                                    "bot=/usr/bin/python3 crash.py", "stupid"});
        arena.waitForFinished(120000);
        arenaError = arena.readAllStandardError().toStdString();
        finished = arena.exitStatus() == QProcess::NormalExit && arena.exitCode() == 0;
    }
    static void TearDownTestSuite() { programs.reset(); }

    void SetUp() override { ASSERT_TRUE(finished) << arenaError; }

    // The page of `game` after turn `turn`, as the browser shows it.
    static pages_test::PageView open(int game, int turn) {
        return pages_test::openPage(
            pages_test::fileUrl(gameDir(out, game) + "/replay.html",
                                "turn=" + std::to_string(turn)),
            programs->path("replay-" + std::to_string(game) + "-" + std::to_string(turn) + ".png"),
            1300, 1100);
    }

    static QJsonObject replay(int game) {
        return parseObject(readBytes(gameDir(out, game) + "/replay.json"));
    }

    static inline std::unique_ptr<arena_test::ProgramDir> programs;
    static inline std::string out;
    static inline std::string arenaError;
    static inline bool finished = false;
};

bool moving(const std::string &dom, int team) {
    return std::regex_search(dom,
                             std::regex("class=\"team team-" + std::to_string(team) + " moving\""));
}

TEST_F(BotWritersReplay, ShowsTheTracebackOfACrashedBotAtItsOutTurn) {
    // Game 0 has the bot in seat 0, game 1 in seat 1.
    for (int game = 0; game < 2; ++game) {
        SCOPED_TRACE("game " + std::to_string(game));
        const QJsonObject result = replay(game)["result"].toObject();
        const QJsonObject bot = result["teams"].toArray()[game].toObject();
        ASSERT_EQ(bot["out_reason"].toString(), "no-answer");
        const int outTurn = bot["out_turn"].toInt();
        EXPECT_EQ(outTurn, 6 + game) << "out in its fourth move";

        const pages_test::PageView page = open(game, outTurn);
        ASSERT_TRUE(page.ok) << page.error;
        EXPECT_EQ(page.scriptErrors, "");
        const std::string words =
            "no answer: its program exited with status 1 and wrote no tincta.out";
        EXPECT_EQ(elementText(page.dom, "status-" + std::to_string(game)),
                  "out at turn #" + std::to_string(outTurn) + ": " + words);
        EXPECT_NE(unescapeHtml(page.dom).find("went out: " + words + "."), std::string::npos);
        // The end of its standard error, escaped as text, the traceback's
        // last line last.
        const std::string tail = elementText(page.dom, "out-stderr");
        EXPECT_NE(tail.find("the <b>best</b> move & more\nTraceback (most recent call last):"),
                  std::string::npos)
            << tail;
        EXPECT_NE(tail.find("\nValueError: no idea what to play at move 3"), std::string::npos)
            << tail;
        EXPECT_EQ(page.dom.find("<b>best</b>"), std::string::npos) << "not escaped";
    }
}

TEST_F(BotWritersReplay, ShowsTheMoversStandardErrorOfEachTurn) {
    const pages_test::PageView page = open(0, 2);
    ASSERT_TRUE(page.ok) << page.error;
    EXPECT_EQ(elementText(page.dom, "stderr"), "thinking about move 1\n");
    EXPECT_EQ(elementText(page.dom, "stderr-title"),
              "Standard error of team 0 (bot) in turn #2: 22 bytes");
    // The greedy player's turn has no standard error to show.
    const pages_test::PageView greedy = open(0, 3);
    ASSERT_TRUE(greedy.ok) << greedy.error;
    EXPECT_TRUE(std::regex_search(greedy.dom, std::regex("<details id=\"stderr-box\"[^>]* hidden")))
        << "the box is shown for the built-in player";
}

TEST_F(BotWritersReplay, ATeamThatIsOutIsNeverToMove) {
    const QJsonObject record = replay(0);
    const int outTurn =
        record["result"].toObject()["teams"].toArray()[0].toObject()["out_turn"].toInt();
    // Before its last move the bot is to move; after it, only the greedy
    // player is, also where the bot's turn to pass comes next.
    const pages_test::PageView before = open(0, outTurn - 1);
    ASSERT_TRUE(before.ok) << before.error;
    EXPECT_TRUE(moving(before.dom, 0));
    for (int turn : {outTurn, outTurn + 1, outTurn + 2}) {
        SCOPED_TRACE("turn " + std::to_string(turn));
        const pages_test::PageView page = open(0, turn);
        ASSERT_TRUE(page.ok) << page.error;
        EXPECT_FALSE(moving(page.dom, 0));
        EXPECT_TRUE(moving(page.dom, 1));
    }
}

TEST_F(BotWritersReplay, CountsTheTurnsOnceAndLinksToTheRunAndTheRecords) {
    const QJsonArray turns = replay(1)["turns"].toArray();
    const int count = static_cast<int>(turns.size());
    const pages_test::PageView page = open(1, 5);
    ASSERT_TRUE(page.ok) << page.error;
    const std::string header = elementText(page.dom, "map");
    const std::string counted =
        std::to_string(count) + " turns (#0 to #" + std::to_string(count - 1) + ")";
    EXPECT_EQ(header.substr(header.size() - counted.size()), counted) << header;
    EXPECT_EQ(elementText(page.dom, "turn-label"), "turn #5, 6 of " + std::to_string(count));

    // Every link leads to a file that is there; game 1 is the last game.
    std::vector<std::string> links;
    const std::regex link("<a href=\"([^\"]*)\">([^<]*)</a>");
    for (std::sregex_iterator it(page.dom.begin(), page.dom.end(), link), end; it != end; ++it) {
        links.push_back((*it)[1]);
        EXPECT_TRUE(std::filesystem::exists(gameDir(out, 1) + "/" + (*it)[1].str())) << (*it)[1];
    }
    EXPECT_EQ(links, (std::vector<std::string>{"../index.html", "../game-000000/replay.html",
                                               "replay.json", "team1.stderr"}));
    EXPECT_NE(unescapeHtml(page.dom).find("no later game"), std::string::npos);
}

TEST_F(BotWritersReplay, ThePlayersPageListsItsFailuresWithTheirTurnsAndTraceback) {
    const pages_test::PageView page =
        pages_test::openPage(pages_test::fileUrl(out + "/index.html", "player=bot"),
                             programs->path("player.png"), 1300, 1100);
    ASSERT_TRUE(page.ok) << page.error;
    EXPECT_EQ(page.scriptErrors, "");
    EXPECT_TRUE(std::regex_search(page.dom, std::regex("<div id=\"run-view\"[^>]* hidden")));
    EXPECT_EQ(elementText(page.dom, "player-title"), "Player bot");
    const std::string dom = unescapeHtml(page.dom);
    // Both failures were alike: one entry, a link to each turn.
    EXPECT_NE(dom.find("no answer: its program exited with status 1 and wrote no tincta.out (2 "
                       "times): "),
              std::string::npos);
    for (const char *turn : {"game-000000/replay.html#turn=6", "game-000001/replay.html#turn=7"})
        EXPECT_NE(page.dom.find(std::string("<a href=\"") + turn + "\">"), std::string::npos)
            << turn;
    EXPECT_NE(dom.find("ValueError: no idea what to play at move 3</pre>"), std::string::npos);
    // Its results against its one opponent.
    EXPECT_TRUE(std::regex_search(
        page.dom,
        std::regex("<td class=\"text\"><a href=\"#player=stupid\">stupid</a></td><td>2</td>")))
        << "no row for the opponent";
}

}  // namespace
