// Records under --out that cannot be written stop the run: a folder the
// organiser may not write is refused before the first game, and one that
// becomes unwritable while the run goes on ends the run after the game
// that found it out, its summary saying the run was cut short, with one
// line beside the players' own failures. Run as an ordinary user, as root
// may write anywhere, and without the sandbox, in which no program reaches
// the records. A disk that fills under --out leaves every record file
// whole or absent, and the run after repairs or names what is missing.

#include "tests/arena/support/arena_run.h"
#include "tests/arena/support/program_dir.h"

#include <QByteArray>
#include <QJsonDocument>

#include <QJsonObject>
#include <QString>

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include <sys/mount.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using arena_test::Outcome;
using arena_test::ProgramDir;

class LostRecords : public ::testing::Test {
protected:
    LostRecords() {
        arena_test::openToEveryone(dir.root());
        fs::create_directories(dir.path("tmp"));
        fs::permissions(dir.path("tmp"), fs::perms::all);
        // The user's own folder for the records, which its programs may
        // make unwritable as the run goes on.
        fs::create_directories(dir.path("mine"));
        if (::geteuid() == 0) {
            EXPECT_EQ(::chown(dir.path("mine").c_str(), arena_test::kOrdinaryUser,
                              arena_test::kOrdinaryUser),
                      0);
        }
        program = arena_test::arenaForEveryone(dir, ARENA_PROGRAM);
    }

    ~LostRecords() override {
        // Writable again, so that the folder can go whoever runs the tests.
        for (const auto &entry : fs::recursive_directory_iterator(dir.path("mine")))
            if (entry.is_directory())
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
    }

    // A player that answers 3, after running `shell` once the game's first
    // records folder exists (so not in the start before the first game).
    std::string playerThat(const std::string &name, const std::string &shell) const {
        const std::string path =
            dir.script(name, "[ -d '" + dir.path("mine/out/game-000000") + "' ] && " + shell +
                                 " 2>/dev/null\necho 3 > tincta.out\n");
        arena_test::openToEveryone(path);
        return path;
    }

    Outcome play(const std::string &out, const std::string &player) const {
        Outcome run = arena_test::runAs(true, QString::fromStdString(program),
                                        {"--json", "--no-sandbox", "--jobs", "1", "--games", "3",
                                         "--out", out, player, "stupid"},
                                        {{"TMPDIR", dir.path("tmp")}, {"HOME", dir.path("tmp")}});
        run.err = arena_test::withoutSandboxNote(run.err);
        return run;
    }

    ProgramDir dir;
    std::string program;
};

TEST_F(LostRecords, StopTheRunWithOneLineSayingWhatWasLost) {
    if (!arena_test::canRunAsOrdinaryUser())
        GTEST_SKIP() << "no ordinary user to run as (setpriv)";
    // Nobody may write there, but root, who runs no arena here.
    fs::create_directories(dir.path("locked"));
    fs::permissions(dir.path("locked"), fs::perms::owner_read | fs::perms::owner_exec |
                                            fs::perms::group_read | fs::perms::group_exec |
                                            fs::perms::others_read | fs::perms::others_exec);
    const std::string out = dir.path("mine/out");
    const std::string stupid = "stupid";
    struct Case {
        std::string what;
        std::string out;
        std::string player;
        int status;
        std::string line;  // the start of the one line on standard error
        long games;        // game lines on standard output
    };
    const std::vector<Case> cases = {
        {"--out that may not be written", dir.path("locked"), stupid, 2,
         "arena: cannot write in directory '" + dir.path("locked") + "': Permission denied", 0},
        {"--out below one that may not be written", dir.path("locked/records"), stupid, 2,
         "arena: cannot make directory '" + dir.path("locked/records") + "': Permission denied", 0},
        {"the game's folder made unwritable in the game", out,
         playerThat("lock-game", "chmod 555 '" + out + "/game-000000'"), 1,
         "arena: cannot write '" + out + "/game-000000/", 1},
        {"--out made unwritable in the first game", out,
         playerThat("lock-out", "chmod 555 '" + out + "'"), 1,
         "arena: game 1 cannot go on: cannot make its records folder '" + out + "/game-000001'", 1},
    };
    for (const Case &test : cases) {
        // Each case from no records at all.
        if (fs::exists(out)) {
            fs::permissions(out, fs::perms::owner_all, fs::perm_options::add);
            for (const auto &entry : fs::directory_iterator(out))
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
            fs::remove_all(out);
        }
        const Outcome result = play(test.out, test.player);
        EXPECT_EQ(result.status, test.status) << test.what << ": " << result.err;
        // Beside the players' failures and where the page is, one line.
        std::vector<std::string> lines;
        std::istringstream err(result.err);
        for (std::string line; std::getline(err, line);) {
            const std::size_t seat = line.find(", team ");
            const bool failure = line.rfind("arena: game ", 0) == 0 && seat != std::string::npos &&
                                 line.find_first_not_of("0123456789", 12) == seat;
            if (!failure && line.rfind("arena: the run's page is ", 0) != 0)
                lines.push_back(line);
        }
        ASSERT_EQ(lines.size(), 1u) << test.what << ": " << result.err;
        EXPECT_EQ(lines[0].rfind(test.line, 0), 0u) << test.what << ": " << result.err;
        long games = 0;
        long cutSummaries = 0;
        for (const QJsonObject &line : arena_test::jsonLines(result.out)) {
            const bool summary = line["type"].toString() == "summary";
            games += !summary;
            cutSummaries += summary && line["interrupted"].toBool();
        }
        EXPECT_EQ(games, test.games) << test.what << ": " << result.out;
        // A run stopped short of its plan says so in its summary.
        EXPECT_EQ(cutSummaries, test.status == 1 ? 1 : 0) << test.what << ": " << result.out;
    }
}

// A file system of its own, a few hundred KiB, that the test mounts as
// root and takes away again.
class SmallDisk {
public:
    SmallDisk(const std::string &path, const std::string &size) : path(path) {
        fs::create_directories(path);
        mounted = ::mount("tmpfs", path.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted)
            ::umount2(path.c_str(), MNT_DETACH);
    }
    bool grow(const std::string &size) {
        return ::mount("tmpfs", path.c_str(), "tmpfs", MS_REMOUNT, ("size=" + size).c_str()) == 0;
    }

    const std::string path;
    bool mounted = false;
};

// What of a game folder is not whole: each record file is there whole or
// not at all.
std::string cutFiles(const fs::path &folder) {
    std::string cut;
    for (const auto &entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        const std::string bytes = arena_test::readBytes(entry.path().string());
        const bool whole =
            name == "replay.json"
                ? QJsonDocument::fromJson(QByteArray::fromStdString(bytes)).isObject()
            : name == "replay.html"
                ? bytes.size() > 8 && bytes.compare(bytes.size() - 8, 8, "</html>\n") == 0
            : name == "map.txt"   ? bytes.size() == 41 * 46
            : name == "trace.txt" ? bytes.rfind("TinctaManager initialized...", 0) == 0
                                  : false;
        if (!whole)
            cut += folder.filename().string() + "/" + name + " ";
    }
    return cut;
}

TEST(RecordsOnAFullDisk, AreWholeOrAbsentAndTheRunAfterRepairsOrNamesThem) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small file system takes root";
    ProgramDir dir;
    SmallDisk disk(dir.path("disk"), "400k");
    if (!disk.mounted)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    const std::string site = dir.path("disk/site");
    const std::vector<std::string> run = {"--results", dir.path("results.jsonl"),
                                          "--out",     site,
                                          "--jobs",    "2",
                                          "--games",   "16",
                                          "stupid",    "stupid"};
    const Outcome full = arena_test::arena(run);
    EXPECT_EQ(full.status, 1) << full.err;
    EXPECT_NE(full.err.find("No space left on device; the run stops"), std::string::npos)
        << full.err;
    int folders = 0;
    for (const auto &entry : fs::directory_iterator(site)) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(name.find(".part-"), std::string::npos) << name;
        EXPECT_NE(name.rfind(".index-games-", 0), 0u) << name << " outlived its run";
        if (entry.is_directory()) {
            ++folders;
            EXPECT_EQ(cutFiles(entry.path()), "");
        }
    }
    EXPECT_GE(folders, 2) << "the disk filled before a record was written";
    EXPECT_LT(folders, 16) << "the disk never filled";

    // With room again, the same command plays the rest, and every game has
    // its whole record or is named as one that has none.
    ASSERT_TRUE(disk.grow("64m"));
    const Outcome resumed = arena_test::arena(run);
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    std::vector<int> withoutLink;
    EXPECT_EQ(arena_test::recordProblems(site, 16, &withoutLink), "");
    for (int game : withoutLink) {
        EXPECT_NE(resumed.err.find("game " + std::to_string(game)), std::string::npos)
            << resumed.err;
    }
    EXPECT_LE(withoutLink.size(), 2u) << "only the games that ended as the disk filled";
    for (const auto &entry : fs::directory_iterator(site)) {
        if (entry.is_directory()) {
            EXPECT_EQ(cutFiles(entry.path()), "");
        }
    }
}

}  // namespace
