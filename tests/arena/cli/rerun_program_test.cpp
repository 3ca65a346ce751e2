// arena --rerun as a bot writer runs it after a game: every turn of a
// deterministic program gives the same colour again, on the very field the
// program was given; a program with a memory differs and is told why; a bad
// request says what was wrong.

#include "tests/arena/support/program_dir.h"
#include "tests/support/file_bytes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using arena_test::Outcome;
using arena_test::ProgramDir;

// A text that is not a JSON object gives an empty object here, and lookups in it give empty arrays
// and zeros. So a test that loops over the turns also checks how many it saw.
QJsonObject readJson(const std::string &path) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(tincta::readBytes(path))).object();
}

class Rerun : public ::testing::Test {
protected:
    // dir is a member, so it exists before this body runs, and its root is opened before a test
    // puts its first script or record there.
    Rerun() { arena_test::openToEveryone(dir.root()); }

    // Plays one map from both seats between `first` and `second` into
    // records/; the two games' folders.
    void record(const std::string &first, const std::string &second) {
        // Later re-runs lean on the limits given here: one that names no limit of its own takes
        // the recorded run's.
        const Outcome run = arena_test::run(
            ARENA_PROGRAM, {"--out", dir.path("records"), "--move-limit", MOVE_LIMIT_MS,
                            "--memory-limit", MEMORY_LIMIT_MIB, first, second});
        // A fatal assertion in a helper leaves only the helper. The test that called record() goes
        // on, and its own checks on the replay then fail too.
        ASSERT_EQ(run.status, 0) << run.err;
    }
    // The prefix already holds five of the six digits, so this works for the numbers 0 to 9 only;
    // a map played from both seats needs just 0 and 1.
    std::string game(int number) const {
        return dir.path("records/game-00000" + std::to_string(number));
    }
    // The list is taken by value, so putting --rerun in front leaves the caller's list alone. A
    // caller names the game folder or replay file first, which makes it the word right after
    // --rerun.
    Outcome rerun(std::vector<std::string> args) const {
        args.insert(args.begin(), "--rerun");
        return arena_test::run(ARENA_PROGRAM, args);
    }

    // GoogleTest builds a new fixture for each test, so the scripts and records of one test are
    // not seen by the next.
    ProgramDir dir;
};

// The tests' deterministic player, which also writes each field it is given
// to its standard error: the replay keeps what it saw at every turn.
std::string echoingBot() {
    // The copy to standard error comes before the player's own script, so it is written whatever
    // that script does later. cat only reads tincta.in, which leaves the field whole for the
    // player.
    return "cat tincta.in >&2\n" + arena_test::neighbourScript();
}

TEST_F(Rerun, DeterministicProgramsGiveTheSameOnEveryTurn) {
    const std::string bot = dir.script("echo", echoingBot());
    // Both seats hold programs, so a played turn of either team can be re-run; a built-in player's
    // turn would be refused with status 2.
    record(LOOKAHEAD_PROGRAM, bot);
    const QJsonObject replay = readJson(game(0) + "/replay.json");
    const QJsonArray turns = replay["turns"].toArray();
    ASSERT_GT(turns.size(), 20);
    int played = 0;
    for (const QJsonValue &value : turns) {
        const QJsonObject turn = value.toObject();
        // A turn on which the team did not move has no recorded colour to compare with.
        if (!turn["played"].toBool())
            continue;
        const std::string k = std::to_string(turn["turn"].toInt());
        // The same move limit as in record() is given, so the request repeats the recorded
        // conditions.
        const Outcome again = rerun({game(0), "--turn", k, "--move-limit", MOVE_LIMIT_MS});
        EXPECT_EQ(again.status, 0) << "turn " << k << ": " << again.out << again.err;
        EXPECT_NE(again.out.find(": the same"), std::string::npos) << again.out;
        ++played;
    }
    // The size check above counts turns, this one counts re-runs. Without it a replay made up
    // mostly of unplayed turns would pass with little tested.
    EXPECT_GT(played, 20);
}

TEST_F(Rerun, TheFieldIsTheOneTheProgramWasGivenInEitherSeat) {
    const std::string bot = dir.script("echo", echoingBot());
    record("stupid", bot);
    for (int number = 0; number < 2; ++number) {
        const QJsonArray turns = readJson(game(number) + "/replay.json")["turns"].toArray();
        // record() names the bot second, so it is team 1 in game 0; the seats swap for game 1,
        // where it is team 0.
        const int team = number == 0 ? 1 : 0;  // the bot's seat
        int checked = 0;
        for (const QJsonValue &value : turns) {
            const QJsonObject turn = value.toObject();
            // The other team is the built-in player, which cannot be re-run, so only the bot's own
            // moves are asked for.
            if (turn["team"].toInt() != team || !turn["played"].toBool())
                continue;
            // checked starts again at 0 for the second game, so field-0 is then named a second
            // time. The re-run has to replace the tincta.in that is already there for the
            // comparison below to hold.
            const std::string field = dir.path("field-" + std::to_string(checked));
            const Outcome written = rerun(
                {game(number), "--turn", std::to_string(turn["turn"].toInt()), "--field", field});
            ASSERT_EQ(written.status, 0) << written.err;
            // The bot echoed its input during the game, so the recorded standard error is the
            // field as the program itself saw it, independent of how the re-run rebuilds it.
            EXPECT_EQ(tincta::readBytes(field + "/tincta.in"),
                      turn["stderr"].toString().toStdString())
                << "game " << number << ", turn " << turn["turn"].toInt();
            ++checked;
        }
        EXPECT_GT(checked, 5);
    }
}

TEST_F(Rerun, AProgramWithAMemoryDiffersAndIsToldWhy) {
    // Counts its turns in a file and names the legal colour of that place.
    const std::string bot = dir.script("memory", R"(n=$(cat count 2>/dev/null || echo 0)
n=$((n + 1)); echo $n > count
{ IFS= read -r first; while IFS= read -r line; do last=$line; done; } < tincta.in
own=${first%"${first#?}"}; opponent=${last#"${last%?}"}
i=0
for c in 1 2 3 4 5 6; do
    [ "$c" = "$own" ] || [ "$c" = "$opponent" ] && continue
    i=$((i + 1))
    [ $((n % 4)) -eq $((i % 4)) ] && { echo "$c" > tincta.out; exit 0; }
done)");
    // The bot sits in seat 0 of game 0 and moves at turns #0, #2 and #4.
    record(bot, "stupid");
    // Its third move, turn #4: the count says 3 then, 1 in a fresh folder.
    const Outcome again = rerun({game(0), "--turn", "4"});
    // With the two teams' colours struck out, four remain, and the count picks among them. With
    // own 1 and opponent 2 they are 3, 4, 5, 6: a count of 3 names 5, while a count of 1 names 3.
    // The two always differ, so status 1 is certain.
    EXPECT_EQ(again.status, 1) << again.out << again.err;
    EXPECT_NE(again.out.find(": differs"), std::string::npos) << again.out;
    // The one name is count, the file the script writes.
    EXPECT_NE(again.out.find("keeps files in its folder (1 name after this turn)"),
              std::string::npos)
        << again.out;
    EXPECT_NE(again.out.find("a re-run starts without those"), std::string::npos) << again.out;

    // A fixed version that keeps nothing plays the field instead.
    const std::string fixed = dir.script("fixed", arena_test::neighbourScript());
    const Outcome json = rerun({game(0), "--turn", "4", "--player", fixed, "--json"});
    const QJsonObject object =
        QJsonDocument::fromJson(QByteArray::fromStdString(json.out)).object();
    EXPECT_EQ(object["command"].toString().toStdString(), fixed) << json.out;
    EXPECT_EQ(object["turn"].toInt(), 4);
    EXPECT_EQ(object["now"].toObject()["names_left"].toInt(), 0);
    // The fixed program may or may not hit on the recorded colour, so the test does not demand
    // either; it only demands that the JSON and the exit status tell the same story.
    EXPECT_EQ(object["same"].toBool(), json.status == 0);
    EXPECT_EQ(json.out.find('\n'), json.out.size() - 1) << "one JSON object on one line";
}

TEST_F(Rerun, TheRunsLimitsHoldUnlessGivenAgain) {
    // Too slow for the run's move limit of 300 ms at its first move alone.
    const std::string bot = dir.script(
        "slow", arena_test::onTrialField() + " || [ -f moved ] || { touch moved; sleep 0.5; }\n" +
                    arena_test::neighbourScript());
    // record() would pass the usual move limit, so this test starts the run itself with 300 ms.
    const Outcome run = arena_test::run(
        ARENA_PROGRAM, {"--out", dir.path("records"), "--move-limit", "300", bot, "stupid"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The re-run starts in a fresh folder where the file moved does not exist, so the script
    // sleeps its 500 ms again and passes the recorded limit of 300 ms again.
    const Outcome same = rerun({game(0), "--turn", "0"});
    // Two time-outs count as the same result, though neither gave a colour.
    EXPECT_EQ(same.status, 0) << same.out << same.err;
    EXPECT_NE(same.out.find("recorded timed out"), std::string::npos) << same.out;
    EXPECT_NE(same.out.find("now timed out"), std::string::npos) << same.out;
    const Outcome longer = rerun({game(0), "--turn", "0", "--move-limit", "3000"});
    // 3000 ms leaves room for the sleep of 500 ms, so the program now answers where the record
    // says it timed out, and that is a difference.
    EXPECT_EQ(longer.status, 1) << longer.out << longer.err;
    EXPECT_NE(longer.out.find("a move's time depends on the machine"), std::string::npos)
        << longer.out;
}

TEST_F(Rerun, ARecordOfAnEarlierArenaNeedsThePlayer) {
    const std::string bot = dir.script("bot", arena_test::neighbourScript());
    record(bot, "stupid");
    QJsonObject replay = readJson(game(0) + "/replay.json");
    // Without these two keys the replay no longer says which commands played or under which
    // limits.
    replay.remove("seats");
    replay.remove("settings");
    dir.write("old.json", QJsonDocument(replay).toJson().toStdString());
    // The replay file is named directly here, where the other tests name its folder.
    const Outcome without = rerun({dir.path("old.json"), "--turn", "2"});
    EXPECT_EQ(without.status, 2);
    EXPECT_NE(without.err.find("earlier arena, which kept no players' commands"), std::string::npos)
        << without.err;
    const Outcome with = rerun({dir.path("old.json"), "--turn", "2", "--player", bot});
    // The command was all that was needed. The lost limits do not stop the re-run, but its output
    // has to mention them.
    EXPECT_EQ(with.status, 0) << with.out << with.err;
    EXPECT_NE(with.out.find("kept no limits in it"), std::string::npos) << with.out;
}

TEST_F(Rerun, BadRequestsSayWhatWasWrong) {
    // Names a corner's colour at its second move, and is out from there.
    const std::string bot = dir.script(
        "corner", "if [ -f moved ]; then head -c 1 tincta.in > tincta.out; else touch moved; fi\n"
                  "[ -s tincta.out ] || { " +
                      arena_test::neighbourScript() + "; }");
    // At turn #0 the script leaves moved behind and plays normally. At turn #2 it finds moved and
    // copies the first character of the field, a corner, as its answer. So turn #4 is a turn it no
    // longer plays.
    record(bot, "stupid");
    dir.write("not-json.json", "{ cut");
    fs::create_directories(dir.path("empty"));
    const struct {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{game(0), "--turn", "9999"}, "no turn #9999"},
        {{game(0), "--turn", "1"}, "played by the built-in player 'stupid'"},
        {{game(0), "--turn", "4"},
         "went out at turn #2 (corner-colour) and did not move at turn #4"},
        {{dir.path("not-json.json"), "--turn", "0"}, "it is no JSON object"},
        {{dir.path("empty"), "--turn", "0"}, "its folder holds no replay.json"},
        {{dir.path("missing.json"), "--turn", "0"}, "no such file"},
        {{game(0), "--turn", "0", "--player", "stupid"}, "plays no program"},
        {{game(0), "--turn", "0", "--player", dir.path("nothing-here")}, "does not exist"},
    };
    for (const auto &bad : cases) {
        const Outcome run = rerun(bad.args);
        // Status 2 is kept for requests that cannot be carried out, apart from 0 for the same
        // result and 1 for a different one.
        EXPECT_EQ(run.status, 2) << bad.error << ": " << run.out << run.err;
        EXPECT_NE(run.err.find(bad.error), std::string::npos) << run.err;
        // The message belongs on standard error alone, so a caller that reads standard output
        // never takes it for a result.
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
}

}  // namespace
