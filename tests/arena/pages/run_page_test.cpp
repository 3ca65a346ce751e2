/*
 * Checks the index page of an arena run as a reader sees it. Some tests start the real arena
 * program on small scripted players and wait for it; others feed made-up games and summaries
 * straight to IndexPage, so that times, counts and statistics are known exactly. Either way the
 * written HTML is then loaded in a browser, and the assertions read the resulting DOM, not the
 * source file. The small helpers pick one settings row or the list of games out of that DOM. Each
 * test works in a ProgramDir of its own, which also receives the screenshots, so no state passes
 * between tests.
 */
#include "arena/pages/index_page.h"
#include "arena/pages/run_page.h"
#include "tests/arena/pages/browser_session.h"
#include "tests/arena/pages/headless_browser.h"
#include "tests/arena/pages/page_text.h"
#include "tests/arena/support/program_dir.h"
#include "tests/support/file_bytes.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <set>
#include <thread>

namespace {

using pages_test::elementText;
using pages_test::embedded;
using pages_test::unescapeHtml;
using tincta::readBytes;

// The text of the settings table's row with this label.
std::string setting(const std::string &dom, const std::string &label) {
    // The label goes into the pattern as it is, so it must hold no regex metacharacters, and the
    // cell must be plain text, since [^<]* stops at the first tag. A missing row gives a text that
    // equals no expected value, so a failed comparison names the label; the check of "started"
    // looks for that very text.
    std::smatch match;
    if (!std::regex_search(dom, match,
                           std::regex("<tr><th>" + label + "</th><td>([^<]*)</td></tr>")))
        return "(no row " + label + ")";
    return unescapeHtml(match[1]);
}

// The page is a full path, while the screenshot is a bare name that is placed in the test's
// folder.
pages_test::PageView openIndex(const arena_test::ProgramDir &dir, const std::string &page,
                               const std::string &png, int height = 1600) {
    return pages_test::openPage(pages_test::fileUrl(page), dir.path(png), 1300, height);
}

// The game numbers that the page's list shows, and whether each links to
// its game page.
std::map<int, bool> listedGames(const std::string &dom) {
    // The second group takes part in the match just when the row's first cell begins with a link,
    // so its matched flag is the answer. A row for game 3 that starts with <a href gives {3,
    // true}; one with the bare number gives {3, false}.
    std::map<int, bool> listed;
    const std::regex row("<tr data-game=\"(\\d+)\"><td[^>]*>(<a href)?");
    for (std::sregex_iterator it(dom.begin(), dom.end(), row), end; it != end; ++it)
        listed[std::stoi((*it)[1])] = (*it)[2].matched;
    return listed;
}

// Watches a real run from outside: it polls the page's embedded data while the arena plays, keeps
// a copy of one page from the middle of the run, and renders that copy and later the final page.
// The slow player stretches each game enough for the polling to catch the states in between.
TEST(RunPage, SaysWhatWasRunAndCanBeReadWhileTheRunGoesOn) {
    arena_test::ProgramDir dir;
    // Four slow legal moves (about a second), then a colour outside 1..6.
    const std::string slow =
        dir.script("slow", "n=$(cat moves 2>/dev/null || echo 0); echo $((n + 1)) > moves\n"
                           "sleep 0.25\nif [ \"$n\" -ge 4 ]; then echo 9 > tincta.out; exit; fi\n" +
                               arena_test::neighbourScript());
    const std::string out = dir.path("out");
    QProcess arena;
    // The title carries markup to show that it is escaped. No start limit, shard or sandbox option
    // is given, so the rows checked for those below show the defaults.
    arena.start(ARENA_PROGRAM, {"--out", QString::fromStdString(out), "--jobs", "2", "--games", "8",
                                "--move-limit", "2000", "--title", "Spring cup <b>&</b>",
                                "slow=" + QString::fromStdString(slow), "stupid"});
    ASSERT_TRUE(arena.waitForStarted());

    // The page is there before the first game ends, and again, rewritten,
    // while later games are played.
    const std::string page = out + "/index.html";
    QJsonObject first, later;
    // The deadline keeps the test from hanging if the page never reaches the wanted state; the
    // assertions after the loop then say which page was not seen.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (arena.state() != QProcess::NotRunning && std::chrono::steady_clock::now() < deadline) {
        const std::string text = readBytes(page);
        const QJsonObject run = embedded(text, "run").object();
        const int games = embedded(text, "summary").object()["games"].toInt();
        if (run["state"] == QLatin1String("running")) {
            // A count of 0 proves that the page was written before any game ended. The first such
            // page is kept, and later ones do not replace it.
            if (first.isEmpty() && games == 0)
                first = run;
            // Both bounds matter: 0 games would not show a rewrite, and 8 would be a page with
            // nothing left to play. The title line checked below accepts the same range, 1 to 7.
            if (games > 0 && games < 8) {
                later = run;
                // A copy, so that the next rewrite cannot come between.
                std::filesystem::copy_file(page, dir.path("mid-run.html"),
                                           std::filesystem::copy_options::overwrite_existing);
                break;
            }
        }
        // Far shorter than a slow game's second or so, so a page that stands between two games is
        // not easily missed.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_FALSE(first.isEmpty()) << "no page before the first game ended";
    // Fatal, unlike the check before it, because mid-run.html exists only if the loop found such a
    // page.
    ASSERT_FALSE(later.isEmpty()) << "no page written while the run went on";

    const pages_test::PageView midRun = openIndex(dir, dir.path("mid-run.html"), "mid-run.png");
    ASSERT_TRUE(midRun.ok) << midRun.error;
    EXPECT_EQ(midRun.scriptErrors, "");
    // The text comes back exactly as it was given on the command line; had the page taken it as
    // markup, the tags would be gone from the text.
    EXPECT_EQ(elementText(midRun.dom, "title"), "Spring cup <b>&</b>");
    const std::string state = elementText(midRun.dom, "state");
    // How many games were done and how long the rest takes depend on the machine, so the pattern
    // fixes the wording and the range, not the numbers.
    EXPECT_TRUE(std::regex_search(state, std::regex("^Running: [1-7] of 8 planned games played, "
                                                    "about [0-9]+:[0-9][0-9] left\\.")))
        << state;
    // The settings in words, the players with their commands.
    EXPECT_NE(midRun.dom.find("<code>" + slow + "</code>"), std::string::npos);
    EXPECT_NE(midRun.dom.find("<code>stupid</code>"), std::string::npos);
    EXPECT_EQ(setting(midRun.dom, "games per pair"), "8");
    EXPECT_EQ(setting(midRun.dom, "move limit"), "2000 ms");
    EXPECT_EQ(setting(midRun.dom, "start limit"), "30000 ms");
    EXPECT_EQ(setting(midRun.dom, "jobs"), "2");
    EXPECT_EQ(setting(midRun.dom, "shard"), "the whole schedule (1/1)");
    // The sandbox, which is the default, and its limits.
    EXPECT_EQ(setting(midRun.dom, "sandbox"),
              "yes: 2048 MiB of memory, 10 s of CPU, files up to 64 MiB, 128 processes");
    // A search backwards from position 0 can match only at the start, so this tests for a prefix
    // and leaves the rest of the sentence free. The same idiom is used for the state texts further
    // down.
    EXPECT_EQ(setting(midRun.dom, "maps")
                  .rfind("drawn by the referee's generator: map k seeded "
                         "with 1 + k",
                         0),
              0u);
    // The value changes between builds, so a dot is all that is asked for. The text for a missing
    // row has none, so an absent row fails here too.
    EXPECT_NE(setting(midRun.dom, "version").find('.'), std::string::npos);
    // The time differs from run to run; it is enough that the row is there.
    EXPECT_EQ(setting(midRun.dom, "started").find("(no row"), std::string::npos);
    EXPECT_FALSE(listedGames(midRun.dom).empty());

    // The exit code means something only once the process has ended, and from then on the page at
    // its real path is no longer being rewritten, so it can be opened without a copy.
    ASSERT_TRUE(arena.waitForFinished(60000));
    EXPECT_EQ(arena.exitCode(), 0) << arena.readAllStandardError().toStdString();
    const pages_test::PageView end = openIndex(dir, page, "end.png");
    ASSERT_TRUE(end.ok) << end.error;
    EXPECT_EQ(elementText(end.dom, "state"), "Finished: 8 of 8 planned games played.");
    EXPECT_EQ(listedGames(end.dom).size(), 8u);
}

// The run's page as a run writes it while it goes on: `games` games of ann
// against bob, the page written `age` ago, to be written again within
// `within` seconds, or in `state`.
void writeRunPage(const std::string &dir, int games, const char *state = "running",
                  std::chrono::seconds age = std::chrono::seconds(0), double within = 2) {
    // The object gathers the games one by one, and finish() then writes the page with the summary
    // and the state of the run. A second call of this helper for the same folder replaces the
    // page, which is how the tests play the part of a run that goes on.
    arena::IndexPage index(dir);
    // Two games in a row share a map and its seed: games 6 and 7 both get map 3 and seed 4. Turns
    // and scores vary with the number, so that sorting the list has something to sort.
    for (int number = 0; number < games; ++number) {
        QJsonArray teams;
        for (const char *player : {"ann", "bob"})
            teams.append(QJsonObject{{"player", player},
                                     {"score", 900 + number % 50},
                                     {"out_reason", "equal-pairs"},
                                     {"out_turn", 100 + number % 80}});
        // The id is the game number padded with zeros to 32 digits, unique for each game. The null
        // winners make every game a draw.
        index.addGame(QJsonObject{{"type", "game"},
                                  {"game", number},
                                  {"id", QString("%1").arg(number, 32, 10, QChar('0'))},
                                  {"map", number / 2},
                                  {"seed", 1 + number / 2},
                                  {"turns", 100 + number % 80},
                                  {"scores", QJsonArray{900, 900}},
                                  {"winner_team", QJsonValue()},
                                  {"winner", QJsonValue()},
                                  {"teams", teams}});
    }
    // The planned number is fixed at 2000, so a call with fewer games describes an unfinished run,
    // and one with 2000 a complete one.
    const QJsonObject summary{{"type", "summary"},
                              {"games", games},
                              {"planned", 2000},
                              {"players", QJsonArray{QJsonObject{{"rank", 1}, {"player", "ann"}},
                                                     QJsonObject{{"rank", 2}, {"player", "bob"}}}}};
    const bool running = std::string(state) == "running";
    // The time left and the time until the next write are given for a running page alone; in other
    // states both are absent. The 61 seconds are what the page shows as "1:01".
    QJsonObject run = arena::runObject("A season", state, "2024-05-01T14:03:07+02:00",
                                       running ? std::optional<double>(61) : std::nullopt,
                                       running ? std::optional<double>(within) : std::nullopt);
    // Sets the time of writing by hand, so that a page can be made to look old: an age of three
    // hours puts the stamp three hours before now, without any waiting.
    run["written"] = QString::fromStdString(arena::isoTime(std::chrono::system_clock::now() - age));
    // A fatal assertion needs a function that returns void, and it leaves this helper but not the
    // test that called it.
    ASSERT_TRUE(index.finish(summary, run));
}

// A reader keeps a running run's page open, from a file with no server:
// it reloads itself as the run writes it anew, the reader's place kept,
// says when it was written, and that the run is not running once it is
// not written again in time; a finished run's page stays as it is.
TEST(RunPage, ALivePageReloadsKeepingTheReadersPlaceAndTellsARunThatStopped) {
    arena_test::ProgramDir dir;
    writeRunPage(dir.root(), 1200);
    // One session stays open to the end of the test, because what is tested is how a page already
    // loaded behaves while its file changes underneath.
    pages_test::BrowserSession browser(1300, 900);
    std::string error;
    ASSERT_TRUE(browser.open(pages_test::fileUrl(dir.path("index.html")), &error)) << error;
    // Runs an expression in the page as it is at that moment, so two calls may see different loads
    // of the page.
    const auto text = [&](const std::string &expression) {
        return browser.evaluate(expression).toString().toStdString();
    };
    EXPECT_EQ(text("document.getElementById('state').className"), "running");
    EXPECT_TRUE(std::regex_search(
        text("document.getElementById('state').textContent"),
        std::regex("^Running: 1200 of 2000 planned games played, about 1:01 left\\. This page "
                   "reloads itself as the run goes on; it was written .* \\([0-9]+ s ago\\)\\.$")))
        << text("document.getElementById('state').textContent");

    // The run writes more games while the reader filters, sorts, turns to
    // the list's second page and scrolls down.
    writeRunPage(dir.root(), 1300);
    // Done in one evaluation, so that a reload cannot come between the steps. A value set by
    // script fires no event, hence the input event sent by hand. The second click on the heading
    // turns the order to "down". The property put on window lives as long as the loaded document,
    // so its disappearance later proves a reload.
    const std::string place = R"(
        (() => {
          const filter = document.getElementById("filter");
          filter.value = "bob";
          filter.dispatchEvent(new Event("input"));
          const turns = document.querySelectorAll("#games th")[8];
          turns.click();
          turns.click();
          document.getElementById("next").click();
          window.scrollTo(0, 1234);
          window.readerMark = 1;
          return document.getElementById("shown").textContent + " " + window.scrollY;
        })())";
    // The file already has 1300 games, but the browser still shows the load with 1200. The scroll
    // position is returned as well, to make sure that the page was tall enough to reach 1234.
    EXPECT_EQ(text(place), "games 501 to 1000 of 1200 1234");
    // A new document starts without the mark. Waiting for "complete" as well keeps the checks
    // below from reading a page that is still loading.
    ASSERT_TRUE(browser.waitFor("window.readerMark === undefined && document.readyState === "
                                "'complete'",
                                20))
        << "the page did not reload";
    // The new total shows that the fresh file was read, and the unchanged range that the list is
    // still on its second page.
    EXPECT_EQ(text("document.getElementById('shown').textContent"), "games 501 to 1000 of 1300");
    EXPECT_EQ(text("document.getElementById('filter').value"), "bob");
    EXPECT_EQ(text("document.querySelectorAll('#games th')[8].dataset.order"), "down");
    EXPECT_EQ(browser.evaluate("window.scrollY").toInt(), 1234);
    ASSERT_TRUE(browser.screenshot(dir.path("reloaded.png")));

    // A player's own view, sorted, scrolled: the same after the reload.
    writeRunPage(dir.root(), 1400);
    // The trailing "true" gives the evaluation a known result to check. Changing the hash does not
    // load the document anew; the page reacts to it a little later, which is why the next line
    // waits for the view to appear.
    EXPECT_TRUE(browser.evaluate("location.hash = '#player=ann'; true").toBool());
    ASSERT_TRUE(browser.waitFor("!document.getElementById('player-view').hidden", 10));
    // The earlier mark went with the reload, so it is set again. One click is enough here, which
    // leaves the column sorted "up", the opposite of the order tested before.
    EXPECT_EQ(text(R"((() => {
          document.querySelectorAll("#player-games th")[4].click();
          window.scrollTo(0, 800);
          window.readerMark = 1;
          return document.getElementById("player-title").textContent;
        })())"),
              "Player ann");
    ASSERT_TRUE(browser.waitFor("window.readerMark === undefined && document.readyState === "
                                "'complete'",
                                20))
        << "the page did not reload";
    EXPECT_EQ(text("document.getElementById('player-title').textContent"), "Player ann");
    EXPECT_FALSE(browser.evaluate("document.getElementById('player-view').hidden").toBool());
    EXPECT_EQ(text("document.querySelectorAll('#player-games th')[4].dataset.order"), "up");
    EXPECT_EQ(browser.evaluate("window.scrollY").toInt(), 800);
    // The count of 1400 ties the restored view to the latest file; without it, an old page left as
    // it was would look the same.
    EXPECT_NE(text("document.getElementById('overview').textContent").find("1400 games listed"),
              std::string::npos);

    // The run is killed: its page is never written again. Reloaded as
    // before, it says so once it is overdue by the reader's own clock.
    EXPECT_TRUE(browser.evaluate("location.hash = ''; true").toBool());
    // Nothing writes the page from here on, so its stamp ages past the two seconds that
    // writeRunPage promised by default. The long limit leaves room for the page to notice on its
    // own.
    ASSERT_TRUE(browser.waitFor("document.getElementById('state').className === 'halted'", 40))
        << text("document.getElementById('state').textContent");
    const std::string halted = text("document.getElementById('state').textContent");
    EXPECT_EQ(halted.rfind("Not running: 1400 of 2000 planned games played when this page was "
                           "written, ",
                           0),
              0u)
        << halted;
    // An estimate of the time left makes no sense for a run that has stopped, so the word must be
    // gone from the text.
    EXPECT_EQ(halted.find("left"), std::string::npos) << halted;
    ASSERT_TRUE(browser.screenshot(dir.path("halted.png")));

    // Taken up again and finished: the page shows the end, and stays.
    writeRunPage(dir.root(), 2000, "finished");
    // The test does nothing to the browser here, so this also shows that a page that calls its run
    // halted goes on looking for a newer one.
    ASSERT_TRUE(browser.waitFor("document.getElementById('state').className === 'finished'", 40));
    // The mark is used the other way round: it must survive. Six seconds are three times the span
    // in which a running page was due to be written again, and a reload in that time would have
    // wiped it.
    EXPECT_TRUE(browser.evaluate("window.readerMark = 1; true").toBool());
    std::this_thread::sleep_for(std::chrono::seconds(6));
    EXPECT_EQ(browser.evaluate("window.readerMark").toInt(), 1) << "a finished page reloaded";
}

// A running page opened long after its run was killed says at once that
// the run is not running, and gives no time left.
TEST(RunPage, APageOpenedLongAfterItsRunWasKilledSaysItIsNotRunning) {
    arena_test::ProgramDir dir;
    // Three hours against the promised 11 seconds: overdue by far on the first load, so no reload
    // is needed to find out.
    writeRunPage(dir.root(), 40, "running", std::chrono::hours(3), 11);
    const pages_test::PageView page = openIndex(dir, dir.path("index.html"), "killed.png", 700);
    ASSERT_TRUE(page.ok) << page.error;
    EXPECT_EQ(page.scriptErrors, "");
    const std::string state = elementText(page.dom, "state");
    EXPECT_EQ(state.rfind("Not running: 40 of 2000 planned games played when this page was "
                          "written, ",
                          0),
              0u)
        << state;
    // Both figures come from the call above, the age as "3 hours" and the promised interval as "11
    // s".
    EXPECT_NE(
        state.find("(3 hours ago). A running arena writes it again within 11 s, so its run was "
                   "stopped without finishing"),
        std::string::npos)
        << state;
}

// A record that goes while the run goes on is found missing at its end:
// the page lists that game without a link and names it, and so does the
// terminal. A program removes it, as only one without the sandbox can.
TEST(RunPage, AGameWhoseRecordWentIsListedWithoutALinkAndNamed) {
    arena_test::ProgramDir dir;
    const std::string out = dir.path("out");
    // The script deletes the folder of game 0 once that of game 1 exists, and then plays on as
    // usual. With a single job the games follow one another, so by then game 0 has been played and
    // its result counted; just the record on disk is gone.
    const std::string remover =
        dir.script("remover", "[ -d '" + out + "/game-000001' ] && rm -rf '" + out +
                                  "/game-000000'\n" + arena_test::neighbourScript());
    QProcess arena;
    arena.start(ARENA_PROGRAM, {"--no-sandbox", "--out", QString::fromStdString(out), "--jobs", "1",
                                QString::fromStdString(remover), "stupid"});
    ASSERT_TRUE(arena.waitForFinished(60000));
    // A lost record is reported, but it does not make the run fail.
    EXPECT_EQ(arena.exitCode(), 0);
    const std::string err = arena.readAllStandardError().toStdString();
    EXPECT_NE(err.find("arena: 1 game on the page has no whole record in '" + out +
                       "': game 0; the page lists it without a link\n"),
              std::string::npos)
        << err;
    const pages_test::PageView page = openIndex(dir, out + "/index.html", "lacking.png", 900);
    ASSERT_TRUE(page.ok) << page.error;
    EXPECT_EQ(page.scriptErrors, "");
    // Game 0 keeps its row and loses its link, while game 1, whose record is whole, has one.
    EXPECT_EQ(listedGames(page.dom), (std::map<int, bool>{{0, false}, {1, true}}));
    EXPECT_EQ(elementText(page.dom, "no-records"),
              "1 game has no record here, so no page of it can be shown: game 0. It is listed "
              "without a link; the results count it all the same.");
}

TEST(RunPage, ControlsAndDirectionMarksThatAPlayerGaveShowAsTheirCodes) {
    // A program whose file name turns the text after it around, and whose
    // standard error, after its trial turn, does so too, with an escape;
    // and a title that the organiser copied from it.
    arena_test::ProgramDir dir;
    const std::string override = "\xe2\x80\xae";  // U+202E
    // On the trial field the script makes a move, so the player is admitted; in a real game it
    // prints its error and exits with 1. The shell's printf turns the octal escapes into the bytes
    // of U+202E and of the escape character, so the script itself stays readable.
    const std::string bot =
        dir.script("bot" + override + "yp.kcah",
                   arena_test::onTrialField() +
                       " && { echo 3 > tincta.out; exit; }\n"
                       "printf 'Error: \\342\\200\\256desrever \\033[31m\\n' >&2\nexit 1");
    const std::string out = dir.path("out");
    QProcess arena;
    arena.start(ARENA_PROGRAM, {"--out", QString::fromStdString(out), "--title",
                                QString::fromStdString("Cup " + override + "puc"),
                                QString::fromStdString(bot), "stupid"});
    ASSERT_TRUE(arena.waitForFinished(60000));
    ASSERT_EQ(arena.exitCode(), 0) << arena.readAllStandardError().toStdString();
    // The player was given without a name of its own, so it goes by its command, the whole path.
    // The rest of the path stays as it is and the mark alone is replaced by its code.
    const std::string shown = dir.path("bot<U+202E>yp.kcah");

    // What the pages show, their data left out, holds neither.
    const auto shownText = [](std::string dom) {
        // Cuts out each script element and searches on from the same place, since the text after
        // it has moved up. The 9 is the length of the closing tag: a script from 10 whose closing
        // tag starts at 50 loses 49 characters. One that is not closed is cut to the end of the
        // text.
        for (std::size_t at = dom.find("<script"); at != std::string::npos;
             at = dom.find("<script", at)) {
            const std::size_t end = dom.find("</script>", at);
            dom.erase(at, end == std::string::npos ? std::string::npos : end + 9 - at);
        }
        return dom;
    };
    const pages_test::PageView index = openIndex(dir, out + "/index.html", "inert.png", 900);
    ASSERT_TRUE(index.ok) << index.error;
    EXPECT_EQ(index.scriptErrors, "");
    EXPECT_EQ(elementText(index.dom, "title"), "Cup <U+202E>puc");
    // In the DOM the angle brackets of <U+202E> are themselves escaped, so the text is unescaped
    // before the search.
    EXPECT_NE(unescapeHtml(index.dom).find(shown), std::string::npos);
    // The replay is opened at turn 0, the turn whose standard error is checked below.
    const pages_test::PageView game =
        pages_test::openPage(pages_test::fileUrl(out + "/game-000000/replay.html", "turn=0"),
                             dir.path("inert-game.png"), 1300, 1000);
    ASSERT_TRUE(game.ok) << game.error;
    EXPECT_EQ(game.scriptErrors, "");
    EXPECT_EQ(elementText(game.dom, "name-0"), shown);
    // The line feed is kept, and of the colour sequence just the escape character becomes a code;
    // the "[31m" after it is ordinary text.
    EXPECT_EQ(elementText(game.dom, "stderr"), "Error: <U+202E>desrever <U+001B>[31m\n");
    for (const std::string &dom : {index.dom, game.dom})
        for (const std::string &control : {override, std::string("\x1b")})
            EXPECT_EQ(shownText(dom).find(control), std::string::npos);
}

TEST(RunPage, AMergedRunsPageListsEveryGameOnceAndLinksTheGamesItHolds) {
    arena_test::ProgramDir dir;
    const std::string shared = dir.path("shared");
    // Runs the arena to its end and returns its exit code. With a name for the results, its
    // standard output goes to that file in the test's folder; an empty name leaves it alone.
    const auto arena = [&](const QStringList &args, const std::string &results) {
        QProcess process;
        if (!results.empty())
            process.setStandardOutputFile(QString::fromStdString(dir.path(results)));
        process.start(ARENA_PROGRAM, args);
        process.waitForFinished(60000);
        return process.exitCode();
    };
    // Two slices into one folder; the first slice's file twice over.
    for (const char *shard : {"1/2", "2/2"})
        ASSERT_EQ(arena({"--json", "--shard", shard, "--out", QString::fromStdString(shared),
                         "stupid", "stupid", "stupid"},
                        std::string("slice-") + shard[0] + ".jsonl"),
                  0);
    // The file names follow from the first character of each shard, so "1/2" wrote slice-1.jsonl.
    // Giving that file twice must not count its games twice.
    const QStringList files = {QString::fromStdString(dir.path("slice-1.jsonl")),
                               QString::fromStdString(dir.path("slice-2.jsonl")),
                               QString::fromStdString(dir.path("slice-1.jsonl"))};
    ASSERT_EQ(arena(QStringList{"--merge", "--out", QString::fromStdString(shared)} + files, ""),
              0);
    const pages_test::PageView merged = openIndex(dir, shared + "/index.html", "merged.png");
    ASSERT_TRUE(merged.ok) << merged.error;
    EXPECT_EQ(merged.scriptErrors, "");
    // Three players make three pairs, and two games for each pair make six games, numbered 0 to 5
    // over both slices.
    std::map<int, bool> all;
    for (int game = 0; game < 6; ++game)
        all[game] = true;
    EXPECT_EQ(listedGames(merged.dom), all);
    // The repeated file counts among the files, but adds no games.
    EXPECT_EQ(elementText(merged.dom, "state"), "Merged: 6 games from 3 files of results.");
    // Named by its players, as the standings have them, and the date.
    EXPECT_TRUE(std::regex_match(elementText(merged.dom, "title"),
                                 std::regex("merged: stupid.*, stupid.* and stupid.*, "
                                            "[0-9]{4}-[0-9]{2}-[0-9]{2}")))
        << elementText(merged.dom, "title");
    EXPECT_EQ(setting(merged.dom, "games per pair"), "2") << "the runs' shared settings";
    // The replay pages' link to the run's page leads to the merged one.
    const std::string replay = readBytes(shared + "/game-000003/replay.html");
    // The slices wrote this replay before the merge. Its link is relative, so it leads to
    // whichever index.html now lies in the shared folder, and the merge has put its own there.
    EXPECT_NE(replay.find("\"index\":\"../index.html\""), std::string::npos);

    // Into a folder that holds no game pages: the games are listed, not
    // linked.
    const std::string elsewhere = dir.path("elsewhere");
    // The same three files again, with a title given, which takes the place of the one made from
    // players and date.
    ASSERT_EQ(arena(QStringList{"--merge", "--title", "Both slices", "--out",
                                QString::fromStdString(elsewhere)} +
                        files,
                    ""),
              0);
    const pages_test::PageView apart = openIndex(dir, elsewhere + "/index.html", "apart.png");
    ASSERT_TRUE(apart.ok) << apart.error;
    std::map<int, bool> unlinked;
    for (int game = 0; game < 6; ++game)
        unlinked[game] = false;
    EXPECT_EQ(listedGames(apart.dom), unlinked);
    EXPECT_EQ(elementText(apart.dom, "title"), "Both slices");
}

TEST(RunPage, ShowsThePairedStatisticsAndTheSequentialTestWhenTheSummaryHasThem) {
    arena_test::ProgramDir dir;
    // The figures agree with one another: 12 wins, 2 draws and 6 losses are 20 games, and 1 + 2 +
    // 3 + 0 + 4 are the 10 pairs they form.
    const QJsonObject pair{{"player", "new"},
                           {"opponent", "old"},
                           {"games", 20},
                           {"wins", 12},
                           {"draws", 2},
                           {"losses", 6},
                           {"pairs", QJsonArray{1, 2, 3, 0, 4}},
                           {"pair_elo", 87.5},
                           {"pair_elo_low", -12.3},
                           {"pair_elo_high", 190.1}};
    // The same meeting from the other side, with the five counts reversed and the sign of the
    // difference turned. The page must recognise it as the pair above and show one row.
    const QJsonObject back{{"player", "old"},
                           {"opponent", "new"},
                           {"games", 20},
                           {"pairs", QJsonArray{4, 0, 3, 2, 1}},
                           {"pair_elo", -87.5}};
    // The ratio of 1.25 lies between the bounds of -2.94 and 2.94, hence no decision. The history
    // has one entry for each of the 10 pairs and ends at that same ratio.
    const QJsonObject sprt{
        {"player", "new"},
        {"opponent", "old"},
        {"elo0", 0},
        {"elo1", 10},
        {"alpha", 0.05},
        {"beta", 0.05},
        {"llr", 1.25},
        {"lower", -2.94},
        {"upper", 2.94},
        {"decision", "none"},
        {"pairs", 10},
        {"llr_history", QJsonArray{0.1, -0.3, 0.2, 0.5, 0.4, 0.9, 0.7, 1.0, 1.3, 1.25}}};
    // The plan among the settings is an object, where the others are plain values, to see how the
    // page shows a key that it has no words for.
    const QJsonObject summary{
        {"type", "summary"},
        {"games", 20},
        {"planned", 40},
        {"players", QJsonArray{QJsonObject{{"rank", 1}, {"player", "new"}, {"rating", 43.7}},
                               QJsonObject{{"rank", 2}, {"player", "old"}, {"rating", -43.7}}}},
        {"head_to_head", QJsonArray{pair, back}},
        {"first_seat_wins", 0.57},
        {"sprt", sprt},
        {"settings", QJsonObject{{"games", 40}, {"plan", QJsonObject{{"kind", "sprt"}}}}}};
    {
        // The run object has a title and a state and nothing else, so the page must also manage
        // without times; the check for script errors below covers that.
        arena::IndexPage index(dir.root());
        ASSERT_TRUE(index.finish(summary, QJsonObject{{"title", "SPRT"}, {"state", "running"}}));
    }
    const pages_test::PageView page =
        openIndex(dir, dir.path("index.html"), "statistics.png", 2000);
    ASSERT_TRUE(page.ok) << page.error;
    EXPECT_EQ(page.scriptErrors, "");
    // The block is in the page in any case and is hidden when there is nothing to show, so the
    // test is that its tag lacks the hidden attribute.
    EXPECT_FALSE(std::regex_search(page.dom, std::regex("id=\"pairs-block\"[^>]* hidden")));
    // One row, from the side of the player ranked higher: five bars, the
    // counts, the Elo difference with its interval.
    const std::regex row(
        "<tr><td class=\"text\"><a href=\"#player=new\">new</a></td>"
        "<td class=\"text\"><a href=\"#player=old\">old</a></td><td>10</td>"
        "<td class=\"text\"><span class=\"pentanomial\">((?:<span[^>]*></span>)+)</span></td>"
        "<td>1 · 2 · 3 · 0 · 4</td><td>\\+87\\.5</td><td>\\[-12\\.3, \\+190\\.1\\]</td></tr>");
    // The captured group holds the bars without the span around them, so that the count below
    // finds the bars alone.
    std::smatch match;
    ASSERT_TRUE(std::regex_search(page.dom, match, row)) << "no row for the pair new-old";
    const std::string bars = match[1];
    const std::regex bar("<span");
    EXPECT_EQ(
        std::distance(std::sregex_iterator(bars.begin(), bars.end(), bar), std::sregex_iterator()),
        5);
    // Heights are relative to the largest count: the 4 gets the full 40 pixels, and the 0 in
    // fourth place is marked by a class instead.
    EXPECT_NE(bars.find("height: 40px"), std::string::npos) << "the most common outcome fills it";
    EXPECT_NE(bars.find("class=\"none\""), std::string::npos) << "an outcome that never came";
    // Looks for the start of the mirrored row, old before new, which the second head-to-head entry
    // would give if it were shown too.
    EXPECT_EQ(page.dom.find("#player=old\">old</a></td><td class=\"text\"><a href=\"#player=new"),
              std::string::npos)
        << "the pair shown twice";
    // The share of 0.57 in the summary is shown as a percentage with one decimal.
    EXPECT_NE(
        unescapeHtml(page.dom).find("team 0, the first to move, won 57.0% of the decisive games"),
        std::string::npos);
    const std::string test = elementText(page.dom, "sprt-text");
    // Elo values are written with one decimal, the error rates and the ratio with three, so 0.05
    // reads 0.050 and 1.25 reads 1.250.
    EXPECT_EQ(test, "new against old: H0 elo 0.0, H1 elo 10.0, α 0.050, β 0.050. The "
                    "log-likelihood ratio is 1.250 after 10 pairs, between the bounds -2.940 "
                    "and 2.940: no decision yet.");
    // A setting without a wording of its own still gets a row, under its key and with its value as
    // compact JSON, so it is not silently dropped.
    EXPECT_EQ(setting(page.dom, "plan"), "{\"kind\":\"sprt\"}") << "a key it does not know";
}

}  // namespace
