// The records of a results file's games, found by their identity wherever
// they lie under --out and put at the numbers of a run that numbers its
// games anew, whole: also when the run before was killed at any step of
// doing so.
#include "arena/pages/earlier_records.h"
#include "arena/pages/game_folder.h"
#include "tests/arena/support/program_dir.h"
#include "tests/arena/support/test_game.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>

namespace arena {
namespace {

namespace fs = std::filesystem;

std::string idOf(int game) {
    char id[40];
    std::snprintf(id, sizeof id, "%032x", 0xa000 + game);
    return id;
}

// Seven games of this run's plan (G0 to G6) and one of another plan (X),
// as runs before left them, numbered the old way; and where this run
// numbers each: G1 and G2 change places, G3 and G6 move on, G5's replays
// are both cut, and games 5, 7 and 9 are new.
class EarlierRecordsTest : public ::testing::Test {
protected:
    static constexpr int kOther = 99;
    static constexpr int kGames = 10;

    static void SetUpTestSuite() {
        const PlayerSpec first = {"stupid", tincta::kBuiltInPlayer, ""};
        const PlayerSpec second = {"stupid#2", tincta::kBuiltInPlayer, ""};
        fixture = new arena_test::ProgramDir;
        fs::create_directory(fixture->path("work"));
        fs::create_directory(fixture->path("site"));
        // Where each game lies, and the number its record holds.
        const std::map<int, std::string> lies = {
            {0, "game-000000"},         {1, "game-000001"},     {2, "game-000002"},
            {3, "game-000003"},         {4, "game-000004"},     {5, "game-000007"},
            {6, ".moving-game-000009"}, {kOther, "game-000005"}};
        for (const auto &[game, folder] : lies) {
            const GameMap map = seededMap(static_cast<std::uint32_t>(10 + game));
            GameSetup setup;
            setup.gameMap = &map;
            setup.seats[0] = &first;
            setup.seats[1] = &second;
            setup.workDir = fixture->path("work");
            setup.recordDir = fixture->path("work");
            PlayedGame played = arena_test::playGame(setup);
            played.record.result.id = idOf(game);
            played.record.result.index = game == kOther ? 5 : game;
            const std::string dir = fixture->path("site/" + folder);
            fs::create_directory(dir);
            std::string error;
            const int n = played.record.result.index;
            ASSERT_TRUE(writeGameFolder(dir, map.field, played.record, played.trace,
                                        {n - 1, n + 1 < kGames ? n + 1 : -1}, &error))
                << error;
        }
        const auto cut = [](const std::string &path) {
            fs::resize_file(path, fs::file_size(path) / 2);
        };
        cut(fixture->path("site/game-000003/replay.html"));
        cut(fixture->path("site/game-000004/replay.json"));
        cut(fixture->path("site/game-000007/replay.json"));
        cut(fixture->path("site/game-000007/replay.html"));
        fixture->write("site/game-000004/.replay.html.part-Xy12zQ", "<!DOCTYPE");
        // A game that a killed run left unfinished, where G3 goes.
        fs::create_directory(fixture->path("site/game-000006"));
        fixture->write("site/game-000006/trace.txt", "TinctaManager initialized...\n");
    }
    static void TearDownTestSuite() { delete fixture; }

    // This run's number of each game of the results file.
    static inline const std::map<int, int> kNumbers = {{0, 0}, {1, 2}, {2, 1}, {3, 6},
                                                       {4, 4}, {5, 3}, {6, 8}};

    EarlierRecords records(const std::string &site) const {
        EarlierRecords earlier(
            site,
            [](int n) {
                return GameLinks{n - 1, n + 1 < kGames ? n + 1 : -1};
            },
            [](int n) {
                for (const auto &[game, number] : kNumbers)
                    if (number == n)
                        return idOf(game);
                return n < kGames ? "new-" + std::to_string(n) : std::string();
            });
        for (const auto &[game, number] : kNumbers)
            earlier.add(idOf(game), number);
        return earlier;
    }

    std::string freshSite() const {
        const std::string site = dir.path("site");
        fs::remove_all(site);
        fs::copy(fixture->path("site"), site, fs::copy_options::recursive);
        return site;
    }

    // What is wrong with `site` after it was settled, in words; empty when
    // nothing is.
    static std::string problems(const std::string &site, const EarlierRecords &settled) {
        std::ostringstream found;
        for (const auto &[game, number] : kNumbers) {
            const std::string folder = site + "/" + gameFolderName(number);
            if (game == 5) {
                if (!fs::exists(folder) || fs::exists(folder + "/replay.html"))
                    found << "G5's remains are not at 3 without a page; ";
                continue;
            }
            if (!isWholeRecord(folder, idOf(game), number,
                               {number - 1, number + 1 < kGames ? number + 1 : -1}))
                found << "game " << number << " is not G" << game << " whole; ";
        }
        if (settled.lacking() != std::vector<int>{3})
            found << "the games without a record are not game 3 alone; ";
        if (readRecordHead(site + "/.kept-" + idOf(kOther)).id != idOf(kOther))
            found << "X is not kept aside; ";
        for (const auto &entry : fs::recursive_directory_iterator(site)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(".moving-", 0) == 0 || name.find(".part-") != std::string::npos)
                found << name << " is left; ";
        }
        for (int n : {5, 7, 9})
            if (fs::exists(site + "/" + gameFolderName(n)))
                found << "a folder lies where new game " << n << " goes; ";
        return found.str();
    }

    static inline arena_test::ProgramDir *fixture = nullptr;
    arena_test::ProgramDir dir;
};

TEST_F(EarlierRecordsTest, AreFoundByTheirIdentityRenumberedAndRepaired) {
    const std::string site = freshSite();
    EarlierRecords earlier = records(site);
    std::ostringstream notes;
    std::string error;
    ASSERT_TRUE(earlier.settle(notes, &error)) << error;
    EXPECT_EQ(problems(site, earlier), "");
    const std::string said = notes.str();
    for (const char *part : {"1 record in '", "were left half renumbered", "2 records in '",
                             "had files missing, empty or cut short", "game 6 (", "game 4 (",
                             "1 game of the results file has no whole record",
                             "): game 3; the page lists it without a link",
                             "1 record of games that this run does not play are kept in"})
        EXPECT_NE(said.find(part), std::string::npos) << part << "\n" << said;

    // Settled, a run after it finds every record in place and says nothing.
    EarlierRecords again = records(site);
    std::ostringstream quiet;
    ASSERT_TRUE(again.settle(quiet, &error)) << error;
    EXPECT_EQ(problems(site, again), "");
    EXPECT_EQ(quiet.str(),
              "arena: 1 game of the results file has no whole record in '" + site +
                  "' (no replay of it is left): game 3; the page lists it without a link\n");
}

// The run before was killed before its first change on disk, its second,
// and so on until one that it finished: the run after finishes what it
// left, and says so where it had begun to move records.
TEST_F(EarlierRecordsTest, AreAllFoundWhereverARunKilledInTheMiddleLeftThem) {
    int steps = 0;
    for (int stopAt = 1;; ++stopAt) {
        SCOPED_TRACE("killed before step " + std::to_string(stopAt));
        const std::string site = freshSite();
        EarlierRecords killed = records(site);
        int step = 0;
        killed.stopBefore([&] { return ++step < stopAt; });
        std::ostringstream ignored;
        std::string error;
        const bool finished = killed.settle(ignored, &error);
        EXPECT_EQ(error, "");
        if (finished) {
            steps = stopAt - 1;
            break;
        }
        bool halfMoved = false;
        for (const auto &entry : fs::directory_iterator(site))
            halfMoved = halfMoved || entry.path().filename().string().rfind(".moving-", 0) == 0;

        EarlierRecords next = records(site);
        std::ostringstream notes;
        ASSERT_TRUE(next.settle(notes, &error)) << error;
        EXPECT_EQ(problems(site, next), "");
        if (halfMoved) {
            EXPECT_NE(notes.str().find("were left half renumbered by a run that was stopped"),
                      std::string::npos)
                << notes.str();
        }
        ASSERT_LT(stopAt, 200) << "settling never ends";
    }
    EXPECT_GT(steps, 15) << "every move, removal and file written is a step";
}

}  // namespace
}  // namespace arena
