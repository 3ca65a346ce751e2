/*
 * Plays real arena runs and checks in a browser what their pages show. Each of the two fixtures
 * runs the arena program once for its whole suite and keeps the output folder in static members;
 * the tests then compare the pages with replay.json from the same run. BotWritersReplay loads a
 * fresh page for each look and searches the dumped DOM, while ReviewedReplay keeps a
 * BrowserSession open to click, measure and read canvas pixels. In both, the bot's seat equals the
 * game number, which is why game often serves as the team index.
 */
#include "tests/arena/pages/browser_session.h"
#include "tests/arena/pages/headless_browser.h"
#include "tests/arena/pages/page_text.h"
#include "tests/arena/support/program_dir.h"
#include "tests/arena/support/review_bot.h"
#include "tests/support/file_bytes.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

#include <cmath>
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

// One run of the crashing bot against the greedy player, shared by the tests below. They only read
// the records, so their order does not matter; screenshots go beside the output folder, not into
// it.
class BotWritersReplay : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        programs = std::make_unique<arena_test::ProgramDir>();
        programs->write("crash.py", kCrashingBot);
        out = programs->path("out");
        QProcess arena;
        // The bot's command names crash.py without a folder, so the arena is started where that
        // file lies.
        arena.setWorkingDirectory(QString::fromStdString(programs->root()));
        arena.start(ARENA_PROGRAM, {"--out", QString::fromStdString(out), "--jobs", "2",
                                    "bot=/usr/bin/python3 crash.py", "stupid"});
        arena.waitForFinished(120000);
        arenaError = arena.readAllStandardError().toStdString();
        finished = arena.exitStatus() == QProcess::NormalExit && arena.exitCode() == 0;
    }
    static void TearDownTestSuite() { programs.reset(); }

    // A fatal failure in SetUp keeps the test body from running, so a failed run shows the arena's
    // own error output instead of many missing files.
    void SetUp() override { ASSERT_TRUE(finished) << arenaError; }

    // The page of `game` after turn `turn`, as the browser shows it.
    static pages_test::PageView open(int game, int turn) {
        // The turn travels in the URL's fragment, and game and turn are both in the PNG's name, so
        // that two views in one test do not overwrite each other's picture.
        return pages_test::openPage(
            pages_test::fileUrl(gameDir(out, game) + "/replay.html",
                                "turn=" + std::to_string(turn)),
            programs->path("replay-" + std::to_string(game) + "-" + std::to_string(turn) + ".png"),
            1300, 1100);
    }

    // Text that is not a JSON object comes back as an empty object, so a broken record shows up as
    // missing values in the checks that use it.
    static QJsonObject replay(int game) {
        return parseObject(readBytes(gameDir(out, game) + "/replay.json"));
    }

    static inline std::unique_ptr<arena_test::ProgramDir> programs;
    static inline std::string out;
    static inline std::string arenaError;
    static inline bool finished = false;
};

// Tells from the class attribute whether the page marks `team` as the one to move. The attribute
// must match in full, closing quote included.
bool moving(const std::string &dom, int team) {
    return std::regex_search(dom,
                             std::regex("class=\"team team-" + std::to_string(team) + " moving\""));
}

TEST_F(BotWritersReplay, ShowsTheTracebackOfACrashedBotAtItsOutTurn) {
    // Game 0 has the bot in seat 0, game 1 in seat 1.
    for (int game = 0; game < 2; ++game) {
        SCOPED_TRACE("game " + std::to_string(game));
        const QJsonObject result = replay(game)["result"].toObject();
        // The bot sits in seat `game`, so the same index picks the game and the bot's entry.
        const QJsonObject bot = result["teams"].toArray()[game].toObject();
        ASSERT_EQ(bot["out_reason"].toString(), "no-answer");
        const int outTurn = bot["out_turn"].toInt();
        // Seats alternate, so move k of seat s is turn 2k + s. The bot counts from 0 and raises at
        // n == 3: turn 6 in game 0, turn 7 in game 1.
        EXPECT_EQ(outTurn, 6 + game) << "out in its fourth move";

        const pages_test::PageView page = open(game, outTurn);
        ASSERT_TRUE(page.ok) << page.error;
        EXPECT_EQ(page.scriptErrors, "");
        const std::string words =
            "no answer: its program exited with status 1 and wrote no tincta.out";
        // The status line and the sentence looked for next must give the same reason, so both are
        // built from `words`.
        EXPECT_EQ(elementText(page.dom, "status-" + std::to_string(game)),
                  "out at turn #" + std::to_string(outTurn) + ": " + words);
        EXPECT_NE(unescapeHtml(page.dom).find("went out: " + words + "."), std::string::npos);
        // The end of its standard error, escaped as text, the traceback's
        // last line last.
        const std::string tail = elementText(page.dom, "out-stderr");
        // The bot's own line must stand directly before the traceback, which shows that the end of
        // the output is kept in order.
        EXPECT_NE(tail.find("the <b>best</b> move & more\nTraceback (most recent call last):"),
                  std::string::npos)
            << tail;
        EXPECT_NE(tail.find("\nValueError: no idea what to play at move 3"), std::string::npos)
            << tail;
        // Searched in the raw DOM on purpose: unescapeHtml would turn an escaped tag back into
        // this very text.
        EXPECT_EQ(page.dom.find("<b>best</b>"), std::string::npos) << "not escaped";
    }
}

TEST_F(BotWritersReplay, ShowsTheMoversStandardErrorOfEachTurn) {
    // Turn #2 is the bot's second move in game 0, for which it counts n = 1. Its line has 21
    // characters and a newline, hence the 22 bytes in the title.
    const pages_test::PageView page = open(0, 2);
    ASSERT_TRUE(page.ok) << page.error;
    EXPECT_EQ(elementText(page.dom, "stderr"), "thinking about move 1\n");
    EXPECT_EQ(elementText(page.dom, "stderr-title"),
              "Standard error of team 0 (bot) in turn #2: 22 bytes");
    // The greedy player's turn has no standard error to show.
    const pages_test::PageView greedy = open(0, 3);
    ASSERT_TRUE(greedy.ok) << greedy.error;
    // The pattern cannot pass a ">", so `hidden` has to be an attribute of the box itself and not
    // of something after it.
    EXPECT_TRUE(std::regex_search(greedy.dom, std::regex("<details id=\"stderr-box\"[^>]* hidden")))
        << "the box is shown for the built-in player";
}

TEST_F(BotWritersReplay, ATeamThatIsOutIsNeverToMove) {
    const QJsonObject record = replay(0);
    // In game 0 this is turn 6, so the views below are those after turns 5, 6, 7 and 8.
    const int outTurn =
        record["result"].toObject()["teams"].toArray()[0].toObject()["out_turn"].toInt();
    // Before its last move the bot is to move; after it, only the greedy
    // player is, also where the bot's turn to pass comes next.
    const pages_test::PageView before = open(0, outTurn - 1);
    ASSERT_TRUE(before.ok) << before.error;
    EXPECT_TRUE(moving(before.dom, 0));
    // After turn 7 the next turn by number is 8, which would be the bot's. That is the case where
    // simple alternation would name the wrong team.
    for (int turn : {outTurn, outTurn + 1, outTurn + 2}) {
        SCOPED_TRACE("turn " + std::to_string(turn));
        const pages_test::PageView page = open(0, turn);
        ASSERT_TRUE(page.ok) << page.error;
        EXPECT_FALSE(moving(page.dom, 0));
        EXPECT_TRUE(moving(page.dom, 1));
    }
}

TEST_F(BotWritersReplay, CountsTheTurnsOnceAndLinksToTheRunAndTheRecords) {
    // The expected count comes from the record, so the test does not depend on how long the game
    // lasted.
    const QJsonArray turns = replay(1)["turns"].toArray();
    const int count = static_cast<int>(turns.size());
    const pages_test::PageView page = open(1, 5);
    ASSERT_TRUE(page.ok) << page.error;
    const std::string header = elementText(page.dom, "map");
    // Turns are numbered from 0: 80 turns would read "80 turns (#0 to #79)". The header must end
    // with this, whatever stands before it.
    const std::string counted =
        std::to_string(count) + " turns (#0 to #" + std::to_string(count - 1) + ")";
    EXPECT_EQ(header.substr(header.size() - counted.size()), counted) << header;
    // The label shows both ways of counting: the turn's number from 0, and its place from 1.
    EXPECT_EQ(elementText(page.dom, "turn-label"), "turn #5, 6 of " + std::to_string(count));

    // Every link leads to a file that is there; game 1 is the last game.
    std::vector<std::string> links;
    // Matches plain links whose only attribute is href and whose content is text without tags.
    const std::regex link("<a href=\"([^\"]*)\">([^<]*)</a>");
    for (std::sregex_iterator it(page.dom.begin(), page.dom.end(), link), end; it != end; ++it) {
        links.push_back((*it)[1]);
        // Links are relative to the page, so each is resolved against the game's own folder.
        EXPECT_TRUE(std::filesystem::exists(gameDir(out, 1) + "/" + (*it)[1].str())) << (*it)[1];
    }
    // The exact list in page order. The bot has seat 1 in this game, hence team1.stderr, and no
    // link leads to a following game.
    EXPECT_EQ(links, (std::vector<std::string>{"../index.html", "../game-000000/replay.html",
                                               "replay.json", "team1.stderr"}));
    EXPECT_NE(unescapeHtml(page.dom).find("no later game"), std::string::npos);
}

TEST_F(BotWritersReplay, ThePlayersPageListsItsFailuresWithTheirTurnsAndTraceback) {
    // The same index.html serves the whole run and each player; the fragment chooses the view, so
    // the run's view has to be hidden here.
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
    // One link for each game's failure, at turn 6 and turn 7 as worked out for the two seats. The
    // raw DOM is searched because the tags themselves are wanted.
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

// A reviewed run of a bot that is greedy but for one deliberate mistake,
// its move number 5, on a map where the greedy colour is the one that
// gains: game 0 has it in seat 0 (the mistake at turn #10), game 1 in seat
// 1 (at turn #11). It notes each move and marks cell (2, 5) of its view.
class ReviewedReplay : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        programs = std::make_unique<arena_test::ProgramDir>();
        std::filesystem::create_directory(programs->path("bot"));
        programs->write("bot/stripes.map", arena_test::stripesMap());
        programs->write("bot/blunder.py", arena_test::kBlunderBot);
        out = programs->path("out");
        QProcess arena;
        // The bot and the map are given by their paths in the program folder, so no working
        // directory is set here. The trailing 5 is the bot's argument that picks the move to
        // spoil.
        arena.start(ARENA_PROGRAM,
                    {"--review", "--out", QString::fromStdString(out), "--jobs", "2", "--map",
                     QString::fromStdString(programs->path("bot/stripes.map")),
                     QString::fromStdString("blunder=/usr/bin/python3 " +
                                            programs->path("bot/blunder.py") + " 5"),
                     "stupid"});
        arena.waitForFinished(120000);
        arenaError = arena.readAllStandardError().toStdString();
        finished = arena.exitStatus() == QProcess::NormalExit && arena.exitCode() == 0;
    }
    static void TearDownTestSuite() { programs.reset(); }

    void SetUp() override { ASSERT_TRUE(finished) << arenaError; }

    static QJsonObject replay(int game) {
        return parseObject(readBytes(gameDir(out, game) + "/replay.json"));
    }

    // The page of `game` in a browser that stays open, at `turn`.
    static std::unique_ptr<pages_test::BrowserSession> browse(int game, int turn) {
        // Returned by pointer so that the page outlives this helper. The check inside is an EXPECT
        // because gtest's ASSERT macros return no value and cannot be used in a function that
        // does; after a failure the caller still gets the session.
        auto browser = std::make_unique<pages_test::BrowserSession>(1300, 1100);
        std::string error;
        EXPECT_TRUE(browser->open(pages_test::fileUrl(gameDir(out, game) + "/replay.html",
                                                      "turn=" + std::to_string(turn)),
                                  &error))
            << error;
        return browser;
    }

    // For expressions that yield a string. Another type fails the test and gives an empty string
    // back, so numbers, booleans and null are read through evaluate directly.
    static std::string text(pages_test::BrowserSession &browser, const std::string &expression) {
        std::string error;
        const QJsonValue value = browser.evaluate(expression, &error);
        EXPECT_TRUE(value.isString()) << expression << ": " << error;
        return value.toString().toStdString();
    }

    // The colour of pixel (x, y) of a canvas, as "R,G,B".
    static std::string pixel(pages_test::BrowserSession &browser, const char *canvas, int x,
                             int y) {
        // The coordinates are those of the canvas's own pixels, not of the window. The slice drops
        // the fourth value, alpha, to match what rgb returns.
        return text(browser, std::string("Array.from(document.getElementById('") + canvas +
                                 "').getContext('2d').getImageData(" + std::to_string(x) + ", " +
                                 std::to_string(y) + ", 1, 1).data.slice(0, 3)).join(',')");
    }

    static inline std::unique_ptr<arena_test::ProgramDir> programs;
    static inline std::string out;
    static inline std::string arenaError;
    static inline bool finished = false;
};

// "#2f5fa8" as "47,95,168".
std::string rgb(const std::string &hex) {
    // Takes pairs of hex digits from positions 1, 3 and 5, here 2f = 47, 5f = 95 and a8 = 168. The
    // long "#rrggbb" form is required: with "#fff" the third substr would start past the end and
    // throw.
    std::string parts;
    for (int k = 0; k < 3; ++k)
        parts += (k ? "," : "") + std::to_string(std::stoi(hex.substr(1 + 2 * k, 2), nullptr, 16));
    return parts;
}

TEST_F(ReviewedReplay, MarksTheCostliestMoveOnTheSliderAndTheChartAndSaysWhatItCost) {
    for (int game = 0; game < 2; ++game) {
        SCOPED_TRACE("game " + std::to_string(game));
        const int team = game;
        const QJsonObject record = replay(game);
        const QJsonArray judged = record["review"]["teams"][team].toArray();
        ASSERT_FALSE(judged.isEmpty());
        const QJsonObject worst = judged[0].toObject();
        // Move number 5 counted from 0 is turn 2 * 5 + seat, so 10 or 11. The mistake must come
        // first in the team's list for the texts below to be about it.
        ASSERT_EQ(worst["turn"].toInt(), 10 + team) << "the deliberate mistake";
        // Built from the record's own review, so the slider mark, the line below the board and the
        // list are all held to the same numbers, with the loss rounded to whole cells.
        const std::string words = "played " + std::to_string(worst["played"].toInt()) + "; " +
                                  std::to_string(worst["best"].toInt()) + " was better by " +
                                  std::to_string(std::llround(worst["loss"].toDouble())) + " cells";

        // Starts at turn 0, so that reaching the mistake's turn can only come from the click on
        // its mark.
        auto browser = browse(game, 0);
        const std::string prefix =
            "document.getElementById('slider-mark-" + std::to_string(team) + "-1')";
        // Only the mistake cost a cell: one mark, of the bot's team.
        EXPECT_EQ(browser->evaluate("document.querySelectorAll('#slider-marks button').length"), 1);
        EXPECT_EQ(text(*browser, prefix + ".title"), "turn #" + std::to_string(10 + team) +
                                                         ", costliest move 1 of team " +
                                                         std::to_string(team) + ": " + words);
        // Under the slider's thumb at that turn.
        browser->evaluate(prefix + ".click()");
        // Compares only the start of the label; the rest depends on the length of the game.
        EXPECT_EQ(text(*browser, "document.getElementById('turn-label').textContent")
                      .rfind("turn #" + std::to_string(10 + team) + ", ", 0),
                  0u);
        EXPECT_EQ(text(*browser, "document.getElementById('judged').textContent"),
                  "The costliest move 1 of team " + std::to_string(team) + ": " + words + ".");
        EXPECT_EQ(text(*browser, "document.getElementById('costly-" + std::to_string(team) +
                                     "-1').textContent"),
                  "turn #" + std::to_string(10 + team) + ": " + words);
        // The thumb's centre, reckoned with a thumb 16 pixels wide that runs from 8 pixels inside
        // one end to 8 inside the other. Adding 1 to value and max treats the slider as starting
        // at -1, one step before turn #0. With a width of 1016, max 99 and value 10, the centre is
        // 8 + 1000 * 11 / 100 = 118 pixels from the left.
        const double thumb = browser
                                 ->evaluate("(() => { const s = document.getElementById("
                                            "'slider').getBoundingClientRect(); return s.left + "
                                            "8 + (s.width - 16) * (Number(document."
                                            "getElementById('slider').value) + 1) / (Number("
                                            "document.getElementById('slider').max) + 1); })()")
                                 .toDouble();
        const double mark =
            browser
                ->evaluate("(() => { const b = " + prefix +
                           ".getBoundingClientRect(); return b.left + b.width / 2; })()")
                .toDouble();
        // The tolerance leaves room for rounding to pixels, but not for a mark placed by a
        // different formula on a long slider.
        EXPECT_NEAR(mark, thumb, 1.5);

        // A disc on the team's line in the chart, which the line alone
        // would not fill 4 pixels above its score and left of the disc's
        // number.
        const QJsonArray turns = record["turns"].toArray();
        // The highest score of either team in the whole game, at least 10, so the scale below can
        // never be zero.
        int peak = 10;
        for (const QJsonValue &turn : turns)
            peak = std::max({peak, turn["scores"][0].toInt(), turn["scores"][1].toInt()});
        // Rounds up to a full hundred in integer arithmetic: 437 gives 536 / 100 * 100 = 500, and
        // 400 stays 400. The chart has to use the same scale for the pixel checks to hit.
        const int top = (peak + 99) / 100 * 100;
        const int position = 10 + team;
        // Repeats the chart's geometry, so it must change along with the page. The lines run from
        // x = 44 to 663, and the point for a turn stands at its end: turn 10 of 80 is at 44 + 619
        // * 11 / 80, about 129.
        const double x = 44 + (675 - 44 - 12) * (position + 1.0) / turns.size();
        // Canvas y grows downwards: a score of 0 lies at 194 and the top of the scale at 12.
        const double y =
            220 - 26 - (220 - 12 - 26) * turns[position]["scores"][team].toDouble() / top;
        // The colour is read from the page's style, so a new team colour needs no change here as
        // long as it is written with six hex digits.
        const std::string colour = rgb(
            text(*browser, "getComputedStyle(document.documentElement).getPropertyValue('--team-" +
                               std::to_string(team) + "').trim()"));
        const int px = static_cast<int>(std::lround(x)), py = static_cast<int>(std::lround(y));
        EXPECT_EQ(pixel(*browser, "chart", px - 4, py - 4), colour);
        // The same height 30 pixels to the right must have another colour; otherwise the match
        // before it could come from something wider than a disc.
        EXPECT_NE(pixel(*browser, "chart", px + 30, py - 4), colour) << "no disc beside it";

        // A move judged the best says so; the greedy player's none.
        browser->evaluate("document.getElementById('forward').click()");
        // The turns alternate, so two steps from the mistake reach the bot's next move, turn 12 or
        // 13.
        browser->evaluate("document.getElementById('forward').click()");
        EXPECT_EQ(text(*browser, "document.getElementById('judged').textContent")
                      .rfind("The review: played ", 0),
                  0u);
        // One step more is the greedy player's turn, for which the element must be absent:
        // getElementById gives null, which compares equal to a default QJsonValue.
        browser->evaluate("document.getElementById('forward').click()");
        EXPECT_EQ(browser->evaluate("document.getElementById('judged')"), QJsonValue());
        // Goes back to the mistake, so that the screenshot shows the mark, the disc and the
        // sentence together.
        browser->evaluate(prefix + ".click()");
        EXPECT_TRUE(
            browser->screenshot(programs->path("costliest-" + std::to_string(game) + ".png")));
    }
}

TEST_F(ReviewedReplay, ShowsATurnsNotesAsTextAndDrawsItsMarkWhereTheProgramSawIt) {
    for (int game = 0; game < 2; ++game) {
        SCOPED_TRACE("game " + std::to_string(game));
        const int team = game;
        const int turn = 2 + team;  // its second move
        const QJsonObject played = replay(game)["turns"][turn].toObject();
        // The record keeps the mark as the bot wrote it, in its own view, for either seat. Turning
        // it for display is left to the page.
        ASSERT_EQ(played["marks"].toArray(), (QJsonArray{QJsonArray{2, 5}}));
        const QJsonArray notes = played["notes"].toArray();
        ASSERT_EQ(notes.size(), 2);
        // The field's rows are 0 to 40, so row 41 is just past the end. Such a mark stays in the
        // notes as text and does not join the marks.
        EXPECT_EQ(notes[1].toString(), "mark 41 0") << "a mark off the field is a note";

        auto browser = browse(game, turn);
        EXPECT_EQ(text(*browser, "document.getElementById('notes-title').textContent"),
                  "Notes of team " + std::to_string(team) + " (blunder) in turn #" +
                      std::to_string(turn) + ":");
        EXPECT_EQ(text(*browser, "Array.from(document.querySelectorAll('#notes li'), (li) => "
                                 "li.textContent).join('|')"),
                  notes[0].toString().toStdString() + "|mark 41 0");
        // Makes sure the first note really holds markup, without which finding no b element next
        // would prove nothing.
        EXPECT_NE(notes[0].toString().toStdString().find("<b>&"), std::string::npos);
        EXPECT_EQ(browser->evaluate("document.querySelectorAll('#notes b').length"), 0)
            << "a note is text";
        EXPECT_EQ(text(*browser, "document.getElementById('marks-list').textContent"),
                  std::string("marked (2, 5)") + (team == 1 ? " in its turned view" : ""));

        // A ring of black and white on the marked cell of the page's view:
        // team 1's (2, 5) is (38, 39) here. The other cell is not ringed.
        const int row = team == 1 ? 38 : 2, column = team == 1 ? 39 : 5;
        const int other = team == 1 ? 2 : 38, otherColumn = team == 1 ? 5 : 39;
        // Cells are 15 pixels wide and high. For team 0 this is pixel (76, 37), at the left edge
        // of the cell and half way down; the white part lies two pixels further in.
        EXPECT_EQ(pixel(*browser, "field", 15 * column + 1, 15 * row + 7), "0,0,0");
        EXPECT_EQ(pixel(*browser, "field", 15 * column + 3, 15 * row + 7), "255,255,255");
        // The cell opposite would carry the ring if the page had turned the mark for the wrong
        // team, or failed to turn it.
        EXPECT_NE(pixel(*browser, "field", 15 * otherColumn + 1, 15 * other + 7), "0,0,0");
        EXPECT_TRUE(browser->screenshot(programs->path("notes-" + std::to_string(game) + ".png")));

        // The greedy player's turn notes nothing.
        browser->evaluate("document.getElementById('forward').click()");
        EXPECT_EQ(browser->evaluate("document.getElementById('notes-box').hidden"), true);
        // The ring must go with the turn it belongs to, so the same pixel is no longer black one
        // turn later.
        EXPECT_EQ(pixel(*browser, "field", 15 * column + 1, 15 * row + 7) == "0,0,0", false);
    }
}

}  // namespace
