/*
 * Starts the arena program for the tests and turns what it leaves behind into values that can be
 * compared. Standard output goes through jsonLines into maps of games, with the measured times
 * taken out so that two runs of the same games compare equal. The recorded site is read back from
 * disk and its index, replay files and links are held against one another. Memory use is measured
 * on a separate path that forks the program itself.
 */
#include "tests/arena/support/arena_run.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QString>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <initializer_list>
#include <sstream>

namespace arena_test {

namespace {

// `objects` (JSON objects) with `keys` taken out of each.
QJsonArray without(const QJsonValue &objects, std::initializer_list<const char *> keys) {
    QJsonArray stripped;
    // A value that is no array reads as an empty one, so a missing list comes out as an empty
    // list.
    for (const QJsonValue &value : objects.toArray()) {
        QJsonObject object = value.toObject();
        for (const char *key : keys)
            object.remove(key);
        stripped.append(object);
    }
    return stripped;
}

}  // namespace

// Returns an empty string when nothing is wrong. Numbers are appended to `withoutLink` without
// clearing it, and it must not be null if a listed game has no page.
std::string recordProblems(const std::string &site, int games, std::vector<int> *withoutLink) {
    // The text of a page's data element.
    const auto data = [](const std::string &page, const std::string &id) {
        // The tag is matched as exact text, so a page that orders the attributes differently gives
        // an empty document, which the checks below then report.
        const std::string open = "<script type=\"application/json\" id=\"" + id + "\">";
        const std::size_t start = page.find(open);
        if (start == std::string::npos)
            return QJsonDocument();
        const std::size_t from = start + open.size();
        return QJsonDocument::fromJson(
            QByteArray::fromStdString(page.substr(from, page.find("</script>", from) - from)));
    };
    std::ostringstream problems;
    const QJsonArray listed = data(readBytes(site + "/index.html"), "games-data").array();
    // Without this, an index that is missing or unreadable would pass, as the loop would have
    // nothing to check.
    if (listed.isEmpty())
        problems << "the page lists no game\n";
    for (const QJsonValue &value : listed) {
        const QJsonObject game = value.toObject();
        const int number = game["game"].toInt();
        // Only an explicit false skips the game; an entry without this member is checked as a
        // linked one.
        if (game["has_page"] == false) {
            withoutLink->push_back(number);
            continue;
        }
        char name[32];
        // Number 12 gives "/game-000012/".
        std::snprintf(name, sizeof name, "/game-%06d/", number);
        const std::string folder = site + name;
        const QJsonObject json =
            QJsonDocument::fromJson(QByteArray::fromStdString(readBytes(folder + "replay.json")))
                .object();
        const std::string page = readBytes(folder + "replay.html");
        const QJsonObject copy = data(page, "replay").object();
        const QJsonObject links = data(page, "links-data").object();
        const auto neighbour = [](int n) {
            char href[40];
            std::snprintf(href, sizeof href, "../game-%06d/replay.html", n);
            return QJsonValue(QString(href));
        };
        const std::string what = "game " + std::to_string(number) + ": ";
        // A file that does not open parses to an empty object, whose missing number differs from
        // the listed one, so it is reported here with -1.
        for (const QJsonObject &replay : {json, copy})
            if (replay["result"]["id"] != game["id"] || replay["result"]["game"] != number)
                problems << what << "its folder holds game " << replay["result"]["game"].toInt(-1)
                         << " of id " << replay["result"]["id"].toString().toStdString() << "\n";
        // The ending is 8 bytes long. The size is tested first because the subtraction would wrap
        // around on a shorter page.
        if (page.size() < 8 || page.compare(page.size() - 8, 8, "</html>\n") != 0)
            problems << what << "its page is cut short\n";
        // Looking up an absent key gives Undefined, so the outer games must lack the link
        // altogether. With 3 games, game 0 has only a next link, to game 1, and game 2 only a
        // previous one.
        const QJsonValue none(QJsonValue::Undefined);
        if (links["previous"] != (number > 0 ? neighbour(number - 1) : none) ||
            links["next"] != (number + 1 < games ? neighbour(number + 1) : none))
            problems << what << "its page links elsewhere\n";
    }
    return problems.str();
}

Outcome arena(const std::vector<std::string> &args, const std::string &workingDir,
              const std::function<void(QProcess &)> &prepare) {
    return run(QStringLiteral(ARENA_PROGRAM), args, workingDir, prepare);
}

// Forks by hand because wait4 reports the resource usage of the one child it waits for.
Peak peakOf(const std::vector<std::string> &args) {
    std::vector<std::string> words = {ARENA_PROGRAM};
    words.insert(words.end(), args.begin(), args.end());
    // These pointers lead into the strings of `words`, which must not change or go away before
    // execv has used them.
    std::vector<char *> argv;
    for (std::string &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // From here on this is the child. execv returns only on failure, and _exit then ends the
        // child without running the test program's exit handlers or flushing its copied buffers.
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    Peak peak;
    int status = 0;
    struct rusage usage {};
    // A failed fork or wait leaves the defaults, status -1 and 0 KiB. A child ended by a signal
    // also has status -1, but with its memory filled in.
    if (pid > 0 && ::wait4(pid, &status, 0, &usage) == pid) {
        peak.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        peak.kib = usage.ru_maxrss;
    }
    return peak;
}

Results resultsOf(const std::string &out) {
    Results results;
    for (QJsonObject line : jsonLines(out)) {
        // Lines of another type than summary are taken for games. A later summary replaces an
        // earlier one, and the count lets a test notice that.
        if (line["type"].toString() == "summary") {
            line["players"] = without(line["players"], {"median_move_ms", "worst_move_ms"});
            // Settings such as --jobs, and the time a run started, may
            // differ between runs of the same games.
            line.remove("settings");
            line.remove("started");
            results.summary = line;
            ++results.summaries;
            continue;
        }
        line["teams"] = without(line["teams"], {"move_ms", "cpu_ms"});
        // A repeated index fails the test, and the first line stays in the map.
        EXPECT_TRUE(results.games.emplace(line["game"].toInt(), line).second)
            << "game " << line["game"].toInt() << " twice";
    }
    return results;
}

std::map<std::string, QJsonObject> gamesById(const std::string &text) {
    std::map<std::string, QJsonObject> games;
    for (QJsonObject line : jsonLines(text)) {
        if (line["type"].toString() != "game")
            continue;
        // The player's index, the game number and the map number come from the schedule, so they
        // go too; the id is what matches a game between runs.
        line["teams"] = without(line["teams"], {"move_ms", "cpu_ms", "player_index"});
        line.remove("game");
        line.remove("map");
        const std::string id = line["id"].toString().toStdString();
        EXPECT_EQ(id.size(), 32u) << "a game line without its id";
        EXPECT_TRUE(games.emplace(id, line).second) << "game " << id << " twice";
    }
    return games;
}

std::vector<std::string> gameLinesOf(const std::string &out) {
    std::vector<std::string> lines;
    std::istringstream stream(out);
    for (std::string line; std::getline(stream, line);)
        if (line.find("\"type\":\"game\"") != std::string::npos)
            lines.push_back(line);
    return lines;
}

std::size_t occurrences(const std::string &text, const std::string &part) {
    std::size_t count = 0;
    // Going on one character further counts overlaps: "aa" occurs twice in "aaa".
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

std::string joined(const std::vector<std::string> &lines) {
    std::string text;
    for (const std::string &line : lines)
        text += line + "\n";
    return text;
}

}  // namespace arena_test
