#include "arena/pages/index_page.h"
#include "referee/core/field.h"
#include "referee/core/verdict.h"
#include "referee/window/q_field_painter.h"
#include "referee/window/tincta_gui_qt_impl.h"
#include "tests/arena/pages/headless_browser.h"
#include "tests/arena/pages/page_text.h"
#include "tests/arena/support/program_dir.h"
#include "tests/support/file_bytes.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPoint>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>

namespace {

using pages_test::elementText;
using pages_test::gameDir;
using pages_test::parseObject;
using pages_test::unescapeHtml;
using tincta::Field;
using tincta::readBytes;

// The browser window: wide and tall enough for the whole field and its side.
constexpr int kWindowWidth = 1300;
constexpr int kWindowHeight = 1150;

// Players that go out of their own accord after a few legal moves: one
// names a colour outside 1..6, the other the opponent's corner colour,
// which would join the two regions if it were played. The
// count of moves is kept in the game's own directory.
std::string quitterScript(int legalMoves, const std::string &lastAnswer) {
    return "n=$(cat moves 2>/dev/null || echo 0); echo $((n + 1)) > moves\n"
           "if [ \"$n\" -ge " +
           std::to_string(legalMoves) + " ]; then " + lastAnswer + " > tincta.out; exit 0; fi\n" +
           arena_test::neighbourScript();
}

// One arena run with --out, shared by the tests: three players, so that
// each quitter meets the greedy player from both seats.
struct ArenaRun {
    arena_test::ProgramDir programs;
    std::string out;
    std::vector<std::string> gameLines;
    std::vector<QJsonObject> games;
    QJsonObject summary;
    std::string failure;
};

std::unique_ptr<ArenaRun> playRun() {
    auto run = std::make_unique<ArenaRun>();
    run->out = run->programs.path("out");
    const std::string badColour = run->programs.script("bad.sh", quitterScript(6, "echo 9"));
    const std::string cornerColour = run->programs.script(
        "corner.sh", quitterScript(5, "tail -n 1 tincta.in | tail -c 2 | head -c 1"));
    QProcess arena;
    arena.setWorkingDirectory(QString::fromStdString(run->programs.root()));
    // The second quitter's name carries what would end a script element,
    // and must still come out whole on the pages.
    arena.start(ARENA_PROGRAM,
                {"--json", "--jobs", "2", "--out", QString::fromStdString(run->out),
                 QString::fromStdString(badColour),
                 QString::fromStdString(cornerColour) + " '</script><!--'", "stupid"});
    if (!arena.waitForFinished(300000) || arena.exitCode() != 0) {
        run->failure = "the arena failed: " + arena.readAllStandardError().toStdString();
        return run;
    }
    std::istringstream lines(arena.readAllStandardOutput().toStdString());
    for (std::string line; std::getline(lines, line);) {
        const QJsonObject object = parseObject(line);
        if (object["type"] == QLatin1String("game")) {
            run->gameLines.push_back(line);
            run->games.push_back(object);
        } else {
            run->summary = object;
        }
    }
    return run;
}

class BrowsedPages : public ::testing::Test {
protected:
    static void SetUpTestSuite() { run = playRun(); }
    static void TearDownTestSuite() { run.reset(); }

    void SetUp() override {
        ASSERT_EQ(run->failure, "");
        ASSERT_EQ(run->games.size(), 6u);
    }

    // The first game in which team 1, after the greedy player's opening,
    // went out for `reason`.
    static const QJsonObject *gameWhereTeam1WentOut(const char *reason) {
        for (const QJsonObject &game : run->games) {
            const QJsonArray teams = game["teams"].toArray();
            if (teams[0].toObject()["player"] == QLatin1String("stupid") &&
                teams[1].toObject()["out_reason"] == QLatin1String(reason))
                return &game;
        }
        return nullptr;
    }

    static inline std::unique_ptr<ArenaRun> run;
};

// The field after turns[0..last], by the referee's own rules: the team
// names its colour on the field as it sees it, team 1 on the field turned;
// a colour outside 1..6 or of a corner changes nothing.
Field fieldAfter(const QJsonObject &replay, int last) {
    Field field = tincta::emptyField();
    const QJsonArray rows = replay["field"].toArray();
    for (int row = 0; row < tincta::kRows; ++row)
        for (int column = 0; column < tincta::kColumns; ++column)
            field[row][column] = rows[row].toString().at(column).digitValue();
    const QJsonArray turns = replay["turns"].toArray();
    for (int k = 0; k <= last; ++k) {
        const QJsonObject turn = turns[k].toObject();
        const int colour = turn["colour"].toInt(-1);
        if (!turn["played"].toBool() || colour < 1 || colour > tincta::kColours)
            continue;
        const bool turned = turn["team"].toInt() == 1;
        if (turned)
            tincta::rotateField(field);
        if (colour != field[0][0] && colour != field[tincta::kRows - 1][tincta::kColumns - 1])
            tincta::recolour(field, colour, -1, 0, 0);
        if (turned)
            tincta::rotateField(field);
    }
    return field;
}

// Each cell is looked at in its first pixel, its middle and its last pixel,
// so that a field drawn a pixel off, or with squares of another size, shows.
constexpr int kSpots[] = {0, 7, 14};
constexpr int kSpotsPerCell = 3;

QPoint spot(int sample) {
    const int cell = sample / kSpotsPerCell, at = kSpots[sample % kSpotsPerCell];
    return QPoint((cell % tincta::kColumns) * tincta::kCellPixels + at,
                  (cell / tincta::kColumns) * tincta::kCellPixels + at);
}

// What the window shows at those places, drawn by its own renderer with
// its own colour table.
std::vector<QColor> windowColours(const Field &field) {
    tincta::TinctaGuiQtImpl bridge;
    bridge.setView(nullptr);
    tincta::QFieldPainter renderer(&field);
    renderer.paint(bridge.colours);
    const QImage picture = renderer.pixmap.toImage();
    std::vector<QColor> colours;
    for (int sample = 0; sample < tincta::kCells * kSpotsPerCell; ++sample)
        colours.push_back(picture.pixelColor(spot(sample)));
    return colours;
}

// The browser's and Qt's blending of the half-transparent colours may round
// apart by a step; the six colours lie far further apart than this.
bool near(const QColor &a, const QColor &b) {
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
           std::abs(a.blue() - b.blue()) <= 2;
}

// Finds where on the screenshot the field lies, as the place where the most
// samples in reading order match, and names every cell that differs there.
std::string fieldMismatch(const QImage &shot, const std::vector<QColor> &expected) {
    const int width = tincta::kColumns * tincta::kCellPixels;
    const int height = tincta::kRows * tincta::kCellPixels;
    const int samples = static_cast<int>(expected.size());
    int best = -1;
    QPoint origin;
    for (int y = 0; y + height <= shot.height() && y < 300; ++y)
        for (int x = 0; x + width <= shot.width() && x < 300; ++x) {
            int matched = 0;
            while (matched < samples &&
                   near(shot.pixelColor(QPoint(x, y) + spot(matched)), expected[matched]))
                ++matched;
            if (matched > best)
                best = matched, origin = QPoint(x, y);
        }
    if (best < 0)
        return "the screenshot is smaller than the field";
    std::ostringstream report;
    int wrong = 0;
    for (int sample = 0; sample < samples; ++sample) {
        const QColor seen = shot.pixelColor(origin + spot(sample));
        const int cell = sample / kSpotsPerCell;
        if (!near(seen, expected[sample]) && ++wrong <= 10)
            report << "(" << cell / tincta::kColumns << ", " << cell % tincta::kColumns
                   << ") shows " << seen.name().toStdString() << " instead of "
                   << expected[sample].name().toStdString() << "; ";
    }
    if (wrong)
        report << wrong << " samples differ, the field taken to lie at (" << origin.x() << ", "
               << origin.y() << ")";
    return report.str();
}

TEST_F(BrowsedPages, GamePageAtATurnShowsTheRulesFieldAndTheRecordedScores) {
    for (const char *reason : {"bad-colour", "corner-colour"}) {
        const QJsonObject *game = gameWhereTeam1WentOut(reason);
        ASSERT_NE(game, nullptr) << "no game in which team 1 went out for " << reason;
        const std::string dir = gameDir(run->out, (*game)["game"].toInt());
        const QJsonObject replay = parseObject(readBytes(dir + "/replay.json"));
        const QJsonArray turns = replay["turns"].toArray();
        const QJsonObject team1 = (*game)["teams"].toArray()[1].toObject();
        const int outTurn = team1["out_turn"].toInt();
        ASSERT_GT(outTurn, 2);
        // Team 1's first move (made on the turned field), the move that took
        // it out (which must change nothing), and the last turn.
        for (const int turn : {1, outTurn, static_cast<int>(turns.size()) - 1}) {
            SCOPED_TRACE(std::string(reason) + " game, turn " + std::to_string(turn));
            const Field expected = fieldAfter(replay, turn);
            const QJsonArray scores = turns[turn].toObject()["scores"].toArray();
            // The rules' field must give the arena's own scores, or the
            // comparison below would prove nothing.
            ASSERT_EQ(tincta::territories(expected),
                      tincta::ScorePair(scores[0].toInt(), scores[1].toInt()));

            const std::string png = run->programs.path("turn.png");
            const pages_test::PageView page = pages_test::openPage(
                pages_test::fileUrl(dir + "/replay.html", "turn=" + std::to_string(turn)), png,
                kWindowWidth, kWindowHeight);
            ASSERT_TRUE(page.ok) << page.error;
            EXPECT_EQ(page.scriptErrors, "");
            const QImage shot(QString::fromStdString(png));
            ASSERT_FALSE(shot.isNull());
            EXPECT_EQ(fieldMismatch(shot, windowColours(expected)), "");

            EXPECT_EQ(elementText(page.dom, "score-0"), std::to_string(scores[0].toInt()));
            EXPECT_EQ(elementText(page.dom, "score-1"), std::to_string(scores[1].toInt()));
            EXPECT_EQ(elementText(page.dom, "name-1"), team1["player"].toString().toStdString());
            const std::string status = elementText(page.dom, "status-1");
            if (turn >= outTurn) {
                // In the window's own words: team 1's corner is the last cell.
                const int value = team1["out_value"].toInt();
                const bool ownCorner = fieldAfter(replay, outTurn)[40][44] == value;
                EXPECT_EQ(status, "out at turn #" + std::to_string(outTurn) + ": " +
                                      tincta::verdictWords(*tincta::verdictFromName(reason), value,
                                                           ownCorner));
            } else
                EXPECT_EQ(status, "in the game");
        }
    }
}

// The cells of the page's standings, by the header of their column.
struct PageStandings {
    std::vector<std::string> headers;
    struct Row {
        std::string playerIndex;
        std::vector<std::string> texts;
        std::vector<std::string> keys;   // the summary keys that each cell shows
        std::vector<QJsonArray> values;  // their values, as the page read them
    };
    std::vector<Row> rows;
};

PageStandings pageStandings(const std::string &dom) {
    PageStandings standings;
    const std::size_t start = dom.find("<table id=\"standings\">");
    const std::string table = dom.substr(start, dom.find("</table>", start) - start);
    const std::regex header("<th[^>]*>([^<]*)</th>");
    for (std::sregex_iterator it(table.begin(), table.end(), header), end; it != end; ++it)
        standings.headers.push_back(unescapeHtml((*it)[1]));
    const std::regex row("<tr data-player-index=\"([^\"]*)\">(.*?)</tr>");
    // A cell's text, without the link that a player's name is.
    const std::regex cell("<td([^>]*)>(?:<a [^>]*>)?([^<]*)(?:</a>)?</td>");
    const std::regex keys("data-keys=\"([^\"]*)\"");
    const std::regex values("data-values=\"([^\"]*)\"");
    for (std::sregex_iterator it(table.begin(), table.end(), row), end; it != end; ++it) {
        PageStandings::Row line;
        line.playerIndex = (*it)[1];
        const std::string cells = (*it)[2];
        for (std::sregex_iterator c(cells.begin(), cells.end(), cell); c != end; ++c) {
            const std::string attributes = (*c)[1];
            std::smatch match;
            line.texts.push_back(unescapeHtml((*c)[2]));
            line.keys.push_back(std::regex_search(attributes, match, keys) ? match[1].str() : "");
            const std::string json =
                std::regex_search(attributes, match, values) ? unescapeHtml(match[1]) : "";
            line.values.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(json)).array());
        }
        standings.rows.push_back(line);
    }
    return standings;
}

// The arena's own table, from its JSON lines, split into cells.
std::vector<std::vector<std::string>> arenaTable(const ArenaRun &run) {
    const std::string lines = run.programs.path("lines.jsonl");
    {
        std::ofstream file(lines);
        for (const std::string &line : run.gameLines)
            file << line << "\n";
    }
    QProcess merge;
    // Game lines without their summary say nothing of their plan.
    merge.start(ARENA_PROGRAM, {"--allow-incomplete", "--merge", QString::fromStdString(lines)});
    merge.waitForFinished(60000);
    std::vector<std::vector<std::string>> table;
    std::istringstream text(merge.readAllStandardOutput().toStdString());
    std::string line;
    std::getline(text, line);  // "6 games"
    // The standings end at the blank line before the head-to-head table.
    while (std::getline(text, line) && !line.empty()) {
        std::vector<std::string> cells;
        const std::regex gap(" {2,}");
        for (std::sregex_token_iterator it(line.begin(), line.end(), gap, -1), end; it != end; ++it)
            if (!it->str().empty())
                cells.push_back(*it);
        table.push_back(cells);
    }
    return table;
}

// The numbers of a cell of text, and the text around them.
struct Reading {
    std::string words;
    std::vector<std::pair<double, double>> numbers;  // each with the unit of its last digit
};

Reading reading(const std::string &text) {
    Reading result;
    const std::regex number("[-+]?[0-9]+(\\.[0-9]+)?");
    std::size_t from = 0;
    for (std::sregex_iterator it(text.begin(), text.end(), number), end; it != end; ++it) {
        result.words += text.substr(from, it->position() - from) + "#";
        from = it->position() + it->length();
        const std::size_t decimals = (*it)[1].length() ? (*it)[1].length() - 1 : 0;
        result.numbers.push_back({std::stod(it->str()), std::pow(10.0, -double(decimals))});
    }
    result.words += text.substr(from);
    return result;
}

// The page shows the summary's values, which the arena rounded before it
// wrote them (ratings to a tenth, times to a microsecond), while its table
// rounds the unrounded values: the two may part by half the last digit of
// each. Whole numbers on both sides are counts, and must be equal.
bool sameReading(const std::string &page, const std::string &arena) {
    const Reading a = reading(page), b = reading(arena);
    if (a.words != b.words || a.numbers.size() != b.numbers.size())
        return false;
    for (std::size_t k = 0; k < a.numbers.size(); ++k) {
        const auto [shown, shownUnit] = a.numbers[k];
        const auto [printed, printedUnit] = b.numbers[k];
        const double slack =
            shownUnit == 1.0 && printedUnit == 1.0 ? 0.0 : (shownUnit + printedUnit) / 2 + 1e-9;
        if (std::abs(shown - printed) > slack)
            return false;
    }
    return true;
}

TEST_F(BrowsedPages, IndexListsEveryGameAndShowsTheArenasStandings) {
    const std::string index = run->out + "/index.html";
    const pages_test::PageView page = pages_test::openPage(
        pages_test::fileUrl(index), run->programs.path("index.png"), kWindowWidth, 3000);
    ASSERT_TRUE(page.ok) << page.error;
    EXPECT_EQ(page.scriptErrors, "");
    for (const auto &entry : std::filesystem::directory_iterator(run->out))
        EXPECT_EQ(entry.path().filename().string().rfind(".index-games", 0), std::string::npos)
            << "the games' file is left behind";

    // Every game played, once, each linking to its own page.
    std::multiset<int> listed;
    const std::regex row("<tr data-game=\"(\\d+)\"><td[^>]*><a href=\"([^\"]*)\">");
    for (std::sregex_iterator it(page.dom.begin(), page.dom.end(), row), end; it != end; ++it) {
        listed.insert(std::stoi((*it)[1]));
        EXPECT_TRUE(std::filesystem::exists(run->out + "/" + (*it)[2].str())) << (*it)[2];
    }
    std::multiset<int> played;
    for (const QJsonObject &game : run->games)
        played.insert(game["game"].toInt());
    EXPECT_EQ(listed, played);
    EXPECT_EQ(static_cast<int>(listed.size()), run->summary["games"].toInt());

    // Each row shows every key of the summary's row, with its value.
    const PageStandings standings = pageStandings(page.dom);
    const QJsonArray players = run->summary["players"].toArray();
    ASSERT_EQ(standings.rows.size(), static_cast<std::size_t>(players.size()));
    for (int k = 0; k < players.size(); ++k) {
        const QJsonObject player = players[k].toObject();
        const PageStandings::Row &line = standings.rows[k];
        EXPECT_EQ(line.playerIndex, std::to_string(player["player_index"].toInt()));
        for (const QString &key : player.keys()) {
            // The page leaves out the index and the two sums of its columns.
            if (key == QLatin1String("player_index") || key == QLatin1String("failures"))
                continue;
            bool found = false;
            for (std::size_t c = 0; c < line.keys.size() && !found; ++c) {
                const QStringList keys = QString::fromStdString(line.keys[c]).split(' ');
                const qsizetype at = keys.indexOf(key);
                if (at < 0)
                    continue;
                found = true;
                EXPECT_EQ(line.values[c].at(at), player[key])
                    << "row " << k << ", key " << key.toStdString();
            }
            EXPECT_TRUE(found) << "row " << k << " has no cell for " << key.toStdString();
        }
    }

    // And every column of the arena's table, in the very words it prints.
    const std::vector<std::vector<std::string>> table = arenaTable(*run);
    ASSERT_EQ(table.size(), standings.rows.size() + 1);
    for (std::size_t column = 0; column < table[0].size(); ++column) {
        const std::string &name = table[0][column];
        std::size_t at = 0;
        while (at < standings.headers.size() && standings.headers[at] != name)
            ++at;
        ASSERT_LT(at, standings.headers.size()) << "the page has no column " << name;
        for (std::size_t k = 0; k < standings.rows.size(); ++k) {
            ASSERT_LT(column, table[k + 1].size());
            EXPECT_TRUE(sameReading(standings.rows[k].texts.at(at), table[k + 1][column]))
                << "row " << k << ", column " << name << ": the page shows \""
                << standings.rows[k].texts.at(at) << "\", the arena \"" << table[k + 1][column]
                << "\"";
        }
    }
}

TEST(IndexPageOfAnOlderRun, ShowsItsVerdictColumnsUnderTodaysNames) {
    // A summary as earlier versions wrote it: the verdicts' keys with "_",
    // and the time-outs twice.
    arena_test::ProgramDir dir;
    {
        arena::IndexPage index(dir.root());
        QJsonObject row{{"rank", 1},        {"player", "old"}, {"player_index", 0},
                        {"games", 2},       {"wins", 1},       {"draws", 0},
                        {"losses", 1},      {"bad_colour", 3}, {"corner_colour", 4},
                        {"not_started", 5}, {"timed_out", 6},  {"timeouts", 6},
                        {"no_answer", 7},   {"failures", 19}};
        QJsonObject summary{{"type", "summary"}, {"games", 2}, {"players", QJsonArray{row}}};
        ASSERT_TRUE(index.finish(summary, QJsonObject()));
    }
    const pages_test::PageView page = pages_test::openPage(
        pages_test::fileUrl(dir.path("index.html")), dir.path("older.png"), kWindowWidth, 1200);
    ASSERT_TRUE(page.ok) << page.error;
    EXPECT_EQ(page.scriptErrors, "");
    const PageStandings standings = pageStandings(page.dom);
    ASSERT_EQ(standings.rows.size(), 1u);
    const std::pair<const char *, const char *> columns[] = {{"bad-colour", "3"},
                                                             {"corner-colour", "4"},
                                                             {"not-started", "5"},
                                                             {"timed-out", "6"},
                                                             {"no-answer", "7"}};
    for (const auto &[name, value] : columns) {
        const auto at = std::find(standings.headers.begin(), standings.headers.end(), name);
        ASSERT_NE(at, standings.headers.end()) << "no column " << name;
        EXPECT_EQ(standings.rows[0].texts.at(at - standings.headers.begin()), value) << name;
    }
    for (const char *old : {"timeouts", "bad colour", "timed out", "bad_colour"})
        EXPECT_EQ(std::find(standings.headers.begin(), standings.headers.end(), old),
                  standings.headers.end())
            << "a column " << old;
}

}  // namespace
