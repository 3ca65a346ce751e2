// The arena as an organiser without root runs it: logged in as one logs in
// (su -l, so that the session has a keyring of its own and every quota of
// an ordinary user), with many jobs and thousands of fast turns. Nothing of
// what the arena does for a turn may use up what such a user may hold, and
// no turn may be charged to a program that played well.
#include "tests/arena/support/arena_run.h"
#include "tests/arena/support/program_dir.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include <pwd.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using namespace arena_test;

const std::string kSetup = std::string(ARENA_SOURCE_DIR) + "/../scripts/setup.sh";

// The login user of scripts/setup.sh, made there when this runs as root and
// it is missing; empty when the script fails.
std::string loginUser() {
    const Outcome made =
        run(QStringLiteral("bash"),
            {"-c", "source \"$0\" && make_login_user && echo \"$login_user\"", kSetup});
    if (made.status != 0 || made.out.empty())
        return std::string();
    return made.out.substr(0, made.out.find('\n'));
}

// `text` quoted for a shell.
std::string quoted(const std::string &text) {
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

TEST(LoginUser, PlaysThousandsOfFastTurnsAndChargesNoneForTheArenasOwnLimits) {
    const std::string user = loginUser();
    ASSERT_NE(user, "") << "scripts/setup.sh names no login user, or cannot make it";
    const passwd *entry = ::getpwnam(user.c_str());
    const bool asRoot = ::geteuid() == 0;
    if (!asRoot && (!entry || entry->pw_uid != ::getuid()))
        GTEST_SKIP() << "logs in as " << user << " with su -l, which needs root (scripts/test, run "
                     << "as root, makes that user), or runs as that user itself";
    ASSERT_TRUE(entry) << user << " was not made";

    // The programs where the user may run them: the build folder may lie
    // below one that nobody else may enter.
    ProgramDir dir;
    const std::string arena = arenaForEveryone(dir, ARENA_PROGRAM);
    const std::string bot = dir.path("bin/starter_c");
    fs::copy_file(STARTER_C, bot);
    openToEveryone(bot);

    // Eight games side by side, two C programs of about a millisecond a
    // move: some 120 turns a game, in the sandbox and without it. The
    // sanitizers' options, where this runs under them, go along: a login
    // clears the environment.
    std::string prefix = "cd " + quoted(dir.root()) + " && exec env";
    for (const char *name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"})
        if (const char *value = std::getenv(name))
            prefix += " " + quoted(std::string(name) + "=" + value);
    // An instrumented program's shadow memory needs a larger address space.
    prefix += " " + quoted(arena) + " --json --jobs 8 --games 50 --move-limit 20000" +
              " --memory-limit " + MEMORY_LIMIT_MIB;
    for (const char *mode : {"", " --no-sandbox"}) {
        SCOPED_TRACE(*mode ? mode : "in the sandbox");
        const std::string command = prefix + mode + " a=./bin/starter_c b=./bin/starter_c";
        const Outcome played = asRoot ? run(QStringLiteral("su"), {"-l", user, "-c", command})
                                      : run(QStringLiteral("/bin/sh"), {"-c", command});
        ASSERT_EQ(played.status, 0) << played.err;

        // Every game ends by the rules, neither program ever charged.
        const std::set<QString> byTheRules = {"field-covered", "equal-pairs"};
        int games = 0;
        int turns = 0;
        for (const QJsonObject &line : jsonLines(played.out)) {
            if (line["type"].toString() != "game")
                continue;
            ++games;
            turns += line["turns"].toInt();
            for (const QJsonValue team : line["teams"].toArray()) {
                const QString reason = team.toObject()["out_reason"].toString();
                EXPECT_TRUE(byTheRules.count(reason))
                    << "game " << line["game"].toInt() << ": " << reason.toStdString() << "\n"
                    << played.err;
            }
        }
        EXPECT_EQ(games, 50);
        EXPECT_GE(turns, 5000);
    }
}

}  // namespace
