// The project's own players, and programs in the languages a bot writer
// uses (C, C++, Python, Java), play in the sandbox exactly as they play
// without it: its filter, its folders and its limits leave what a normal
// program needs. Run as root and as an ordinary user.

#include "tests/arena/support/program_dir.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using arena_test::jsonLines;
using arena_test::Outcome;
using arena_test::ProgramDir;

// A bot in Java, with the moves of the tests' shell player.
constexpr char kJavaBot[] = R"(import java.nio.file.*;
import java.util.*;

public class Bot {
    public static void main(String[] args) throws Exception {
        List<String> rows = Files.readAllLines(Paths.get("tincta.in"));
        char own = rows.get(0).charAt(0);
        String last = rows.get(rows.size() - 1);
        char opponent = last.charAt(last.length() - 1);
        String candidates = "" + rows.get(0).charAt(1) + rows.get(1).charAt(0) + "123456";
        for (char c : candidates.toCharArray()) {
            if (c != own && c != opponent) {
                Files.write(Paths.get("tincta.out"), (c + "\n").getBytes());
                return;
            }
        }
    }
}
)";

// Each game's verdicts and scores; moves and times aside.
std::map<int, std::string> gamesOf(const Outcome &run) {
    std::map<int, std::string> games;
    for (const QJsonObject &line : jsonLines(run.out)) {
        if (line["type"].toString() != "game")
            continue;
        std::string facts = std::to_string(line["turns"].toInt()) + " turns:";
        for (const QJsonValue &team : line["teams"].toArray())
            facts += " " + team["player"].toString().toStdString() + " " +
                     std::to_string(team["score"].toInt()) + " " +
                     team["out_reason"].toString().toStdString();
        games[line["game"].toInt()] = facts;
    }
    return games;
}

class SandboxedPlayers : public ::testing::TestWithParam<bool> {
protected:
    SandboxedPlayers() : asUser(GetParam()) {
        arena_test::openToEveryone(dir.root());
        fs::create_directories(dir.path("tmp"));
        fs::permissions(dir.path("tmp"), fs::perms::all);
        // Blocks of four by four cells: games of some twenty turns.
        std::string map;
        for (int row = 0; row < 41; ++row) {
            for (int column = 0; column < 45; ++column)
                map += static_cast<char>('1' + (row / 4 + column / 4) % 6);
            map += '\n';
        }
        dir.write("blocks.map", map);
        arena_test::openToEveryone(dir.path("blocks.map"));
        program = asUser ? arena_test::arenaForEveryone(dir, ARENA_PROGRAM) : ARENA_PROGRAM;
    }

    // A copy of `file` in a folder of its own, where every user may run it.
    std::string own(const std::string &name, const std::string &file) {
        const std::string folder = dir.path(name);
        fs::create_directories(folder);
        const std::string copy = folder + "/" + fs::path(file).filename().string();
        fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
        arena_test::openToEveryone(folder);
        arena_test::openToEveryone(copy);
        return copy;
    }

    Outcome play(const std::string &player, bool sandbox) {
        std::vector<std::string> args = {
            "--json",       "--games",    "2", "--map", dir.path("blocks.map"),
            "--move-limit", MOVE_LIMIT_MS};
        // The sandbox is the default.
        if (sandbox)
            args.insert(args.end(), {"--memory-limit", MEMORY_LIMIT_MIB});
        else
            args.push_back("--no-sandbox");
        args.insert(args.end(), {"player=" + player, "stupid"});
        return arena_test::runAs(asUser, QString::fromStdString(program), args,
                                 {{"TMPDIR", dir.path("tmp")}, {"HOME", dir.path("tmp")}});
    }

    const bool asUser;
    ProgramDir dir;
    std::string program;
};

TEST_P(SandboxedPlayers, PlayAsTheyDoWithoutTheSandbox) {
    if (asUser && !arena_test::canRunAsOrdinaryUser())
        GTEST_SKIP() << "no ordinary user to run as (setpriv)";
    if (!asUser && ::geteuid() != 0)
        GTEST_SKIP() << "not run as root";
    std::vector<std::pair<std::string, std::string>> players = {
        {"lookahead", own("lookahead", LOOKAHEAD_PROGRAM)},
        {"deep", own("deep", DEEP_PROGRAM) + " --depth 4"},
        {"c", own("c", STARTER_C)},
        {"cpp", own("cpp", STARTER_CPP)},
        {"python", "/usr/bin/python3 " + own("python", STARTER_PYTHON_SCRIPT)},
    };
    if (::access("/usr/bin/javac", X_OK) == 0) {
        fs::create_directories(dir.path("java"));
        dir.write("java/Bot.java", kJavaBot);
        ASSERT_EQ(
            arena_test::run(QStringLiteral("/usr/bin/javac"), {dir.path("java/Bot.java")}).status,
            0);
        arena_test::openToEveryone(dir.path("java"));
        arena_test::openToEveryone(dir.path("java/Bot.class"));
        // A virtual machine reserves address space by the machine's memory
        // unless told otherwise; the sandbox limits each process's.
        players.push_back({"java", "/usr/bin/java -Xmx64m -cp " + dir.path("java") + " Bot"});
    } else {
        std::cout << "javac is missing: no Java player\n";
    }
    for (const auto &[name, command] : players) {
        SCOPED_TRACE(name);
        const Outcome plain = play(command, false);
        ASSERT_EQ(plain.status, 0) << plain.err;
        const Outcome boxed = play(command, true);
        if (boxed.status == 2 && boxed.err.find("bubblewrap") != std::string::npos)
            GTEST_SKIP() << boxed.err;
        ASSERT_EQ(boxed.status, 0) << boxed.err;
        const std::map<int, std::string> games = gamesOf(boxed);
        ASSERT_EQ(games.size(), 2u);
        EXPECT_EQ(games, gamesOf(plain));
        for (const QJsonObject &line : jsonLines(boxed.out))
            for (const QJsonValue &team : line["teams"].toArray())
                if (team["player"].toString() == "player") {
                    EXPECT_TRUE(team["out_reason"] == "equal-pairs" ||
                                team["out_reason"] == "field-covered")
                        << team["out_reason"].toString().toStdString();
                }
    }
}

INSTANTIATE_TEST_SUITE_P(, SandboxedPlayers, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "AsUser" : "AsRoot");
                         });

}  // namespace
