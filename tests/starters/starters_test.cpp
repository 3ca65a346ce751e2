#include "referee/core/field.h"
#include "referee/players/exchange_files.h"
#include "referee/players/tincta_logic_team02.h"
#include "tests/support/field_fixtures.h"
#include "tests/support/file_bytes.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using tincta::Field;

struct Starter {
    std::string name;
    std::string command;  // as a user gives it to --first or to the arena
};

// Names the case in the test's output instead of dumping its bytes.
void PrintTo(const Starter &starter, std::ostream *out) {
    *out << starter.name;
}

std::vector<Starter> starters() {
    return {
        {"c", STARTER_C},
        {"cpp", STARTER_CPP},
        {"python", std::string("\"") + PYTHON3 + "\" \"" + STARTER_PYTHON_SCRIPT + "\""},
    };
}

// Runs the command text as the referee does, split into words without a
// shell, in `dir`; false when it did not start or end within 30 s.
bool runIn(const QTemporaryDir &dir, const std::string &command) {
    QProcess process;
    process.setWorkingDirectory(dir.path());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.startCommand(QString::fromStdString(command));
    if (process.waitForStarted(30000) && process.waitForFinished(30000))
        return process.exitStatus() == QProcess::NormalExit;
    process.kill();
    process.waitForFinished();
    return false;
}

// The answer file that the command leaves for the field file `fieldText`.
std::string answerFor(const std::string &command, const std::string &fieldText) {
    QTemporaryDir dir;
    EXPECT_TRUE(dir.isValid());
    const std::string root = dir.path().toStdString() + "/";
    EXPECT_TRUE(tincta::writeBytes(root + tincta::kFieldFile, fieldText));
    if (!runIn(dir, command))
        return "(the program did not run to its end)";
    return tincta::readBytes(root + tincta::kAnswerFile);
}

std::string withCrLf(const std::string &text) {
    std::string crlf;
    for (char c : text) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    return crlf;
}

// A field after `turns` turns of greedy play from `start`, for the team
// that moves next, as that team sees it.
Field midGame(Field field, int turns) {
    tincta::TinctaLogicTeam02 greedy;
    for (int turn = 0; turn < turns; ++turn) {
        if (turn % 2 == 1)
            tincta::rotateField(field);
        tincta::recolour(field, greedy.chooseColour(field), -1, 0, 0);
        if (turn % 2 == 1)
            tincta::rotateField(field);
    }
    if (turns % 2 == 1)
        tincta::rotateField(field);
    return field;
}

Field filled(int colour) {
    Field field = tincta::emptyField();
    for (auto &row : field)
        for (int &cell : row)
            cell = colour;
    return field;
}

struct FieldCase {
    std::string name;
    Field field;
};

std::vector<FieldCase> fieldCases() {
    // Games from several starts, for both teams: the own region grows from
    // one cell to a large shape with a long border, the floods' hard case.
    std::vector<FieldCase> cases;
    for (unsigned seed = 1; seed <= 4; ++seed)
        for (int turns : {0, 15, 30, 45})
            cases.push_back(
                {"seed " + std::to_string(seed) + " after " + std::to_string(turns) + " turns",
                 midGame(tincta::seededField(seed), turns)});
    cases.push_back({"three colours, large regions", tincta::seededField(5, 3)});
    cases.push_back({"three colours, mid-game", midGame(tincta::seededField(5, 3), 11)});

    // Only the opponent's region touches the own one: nothing gains, and the
    // opponent's colour, which would take the whole field, is forbidden.
    Field walled = filled(1);
    walled[0][0] = 4;
    cases.push_back({"only the opponent's colour touches", walled});

    // The own region is a hook whose lower arm is reached only by steps to
    // the left; below that arm lies a region of colour 3, and one of colour
    // 4 fills the hook's gap: both gain 4 cells, and the tie goes to the
    // lower colour. A block of colour 2 touches the hook only diagonally and
    // gains nothing. The rest is the opponent's colour, 6.
    Field hook = filled(6);
    const char *hookRows[] = {"11111", "44441", "11111", "3333"};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; hookRows[row][column]; ++column)
            hook[row][column] = hookRows[row][column] - '0';
    for (int row = 3; row < 9; ++row)
        for (int column = 5; column < 11; ++column)
            hook[row][column] = 2;
    cases.push_back({"a hook, a tie and a diagonal", hook});

    Field sameCorners = tincta::seededField(4);
    sameCorners[tincta::kRows - 1][tincta::kColumns - 1] = sameCorners[0][0];
    cases.push_back({"both corners of one colour", sameCorners});
    return cases;
}

class StarterTest : public ::testing::TestWithParam<Starter> {};

// The starters take the colour that gains most at once, the lowest on a
// tie, as the built-in greedy player does: on every field both must agree,
// whichever line ends the field file has.
TEST_P(StarterTest, AnswersTheGreedyColourWithALineEnd) {
    const Starter &starter = GetParam();
    for (const FieldCase &c : fieldCases()) {
        tincta::TinctaLogicTeam02 greedy;
        const std::string expected = std::to_string(greedy.chooseColour(c.field)) + "\n";
        const std::string text = tincta::fieldToText(c.field);
        EXPECT_EQ(answerFor(starter.command, text), expected) << c.name << ", LF";
        EXPECT_EQ(answerFor(starter.command, withCrLf(text)), expected) << c.name << ", CR LF";
    }
}

std::vector<QJsonObject> jsonLines(const QByteArray &text) {
    std::vector<QJsonObject> lines;
    for (const QByteArray &line : text.split('\n')) {
        if (line.isEmpty())
            continue;
        const QJsonDocument document = QJsonDocument::fromJson(line);
        EXPECT_TRUE(document.isObject()) << "not a JSON object: " << line.toStdString();
        lines.push_back(document.object());
    }
    return lines;
}

// Two games against the built-in greedy player, one from each seat: the
// starter must leave each game only by the end rules, never by a verdict
// against its answer (bad-colour, corner-colour, not-started, timed-out,
// no-answer).
TEST_P(StarterTest, PlaysBothSeatsInTheArenaWithoutAFailureVerdict) {
    const Starter &starter = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcess arena;
    arena.setWorkingDirectory(dir.path());
    arena.start(QStringLiteral(ARENA_PROGRAM),
                {"--games", "2", "--json", "--move-limit", MOVE_LIMIT_MS, "--memory-limit",
                 MEMORY_LIMIT_MIB, QString::fromStdString(starter.command), "stupid"});
    ASSERT_TRUE(arena.waitForFinished(600000));
    ASSERT_EQ(arena.exitCode(), 0) << arena.readAllStandardError().toStdString();

    const std::set<QString> endRules = {"equal-pairs", "field-covered"};
    std::set<int> seats;
    int games = 0;
    for (const QJsonObject &line : jsonLines(arena.readAllStandardOutput())) {
        if (line["type"].toString() != "game")
            continue;
        ++games;
        const QJsonArray teams = line["teams"].toArray();
        for (int team = 0; team < 2; ++team) {
            const QJsonObject entry = teams[team].toObject();
            if (entry["player_index"].toInt() != 0)
                continue;
            seats.insert(team);
            const QString reason = entry["out_reason"].toString();
            EXPECT_TRUE(endRules.count(reason))
                << "game " << line["game"].toInt() << ", team " << team << ": "
                << reason.toStdString() << " " << entry["out_value"].toInt();
        }
    }
    EXPECT_EQ(games, 2);
    EXPECT_EQ(seats, (std::set<int>{0, 1}));
}

INSTANTIATE_TEST_SUITE_P(, StarterTest, ::testing::ValuesIn(starters()),
                         [](const ::testing::TestParamInfo<Starter> &info) {
                             return info.param.name;
                         });

// The script also runs by its own first line, as an executable file.
TEST(PythonStarter, RunsAsAnExecutableScript) {
    const Field field = tincta::seededField(5);
    tincta::TinctaLogicTeam02 greedy;
    EXPECT_EQ(answerFor(STARTER_PYTHON_SCRIPT, tincta::fieldToText(field)),
              std::to_string(greedy.chooseColour(field)) + "\n");
}

}  // namespace
