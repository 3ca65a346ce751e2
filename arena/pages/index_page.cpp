#include "arena/pages/index_page.h"

#include "arena/pages/game_folder.h"
#include "arena/pages/html_page.h"
#include "arena/pages/whole_file.h"
#include "arena/results/game_result.h"
#include "referee/core/verdict.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdlib>
#include <filesystem>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace arena {

namespace {

// The ways a player goes out by its own move, as the outputs name them: the
// table's columns and the failures a player's view lists.
std::string playerVerdictsJson() {
    QJsonArray names;
    for (const tincta::Verdict verdict : tincta::kPlayerVerdicts)
        names.append(tincta::verdictName(verdict));
    return QJsonDocument(names).toJson(QJsonDocument::Compact).toStdString();
}

// The move times (wall and CPU) make up most of a game's line and the page
// shows none of them; leaving them out keeps the page of a long run small
// enough to open.
QJsonObject listedGame(QJsonObject game) {
    QJsonArray teams = game["teams"].toArray();
    for (int team = 0; team < teams.size(); ++team) {
        QJsonObject object = teams[team].toObject();
        object.remove("move_ms");
        object.remove("cpu_ms");
        teams[team] = object;
    }
    game["teams"] = teams;
    return game;
}

std::string compact(const QJsonObject &object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

const std::string kGamesName = ".index-games-";

// The games of the runs that were killed: a file of games that no page
// holds locked, and the copy of a page that was being written beside it.
void removeLeftGames(const std::string &dir) {
    std::error_code error;
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(dir, error)) {
        const std::string name = entry.path().filename().string();
        if (name.compare(0, kGamesName.size(), kGamesName) == 0)
            names.push_back(name);
    }
    for (const std::string &name : names) {
        const std::string path = dir + "/" + name;
        const bool page = name.size() > 5 && name.compare(name.size() - 5, 5, ".html") == 0;
        if (page) {
            // Its games go before it, or hold it while their run lives.
            if (!std::filesystem::exists(path.substr(0, path.size() - 5), error))
                ::unlink(path.c_str());
            continue;
        }
        const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (file < 0)
            continue;
        if (::flock(file, LOCK_EX | LOCK_NB) == 0) {
            ::unlink((path + ".html").c_str());
            ::unlink(path.c_str());
        }
        ::close(file);
    }
}

// The game's number and id at the start of its listed line, as compact
// JSON with its keys in order gives them: {"game":12,"id":"...",...}.
bool numberAndId(const std::string &line, int *number, std::string *id) {
    const std::string start = "{\"game\":";
    if (line.compare(0, start.size(), start) != 0)
        return false;
    std::size_t at = start.size();
    long long value = 0;
    const std::size_t from = at;
    while (at < line.size() && at - from < 10 && line[at] >= '0' && line[at] <= '9')
        value = value * 10 + (line[at++] - '0');
    if (at == from || value > 2147483647LL)
        return false;
    *number = static_cast<int>(value);
    const std::string key = ",\"id\":\"";
    id->clear();
    if (line.compare(at, key.size(), key) == 0)
        *id = line.substr(at + key.size(), 32);
    return true;
}

}  // namespace

IndexPage::IndexPage(const std::string &dir) : dir(dir) {
    // One run at a time makes its file of games and clears what others
    // left: no run takes the file of another that is only being made.
    const int folder = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0)
        ::flock(folder, LOCK_EX);
    gamesPath = dir + "/" + kGamesName + "XXXXXX";
    lock = ::mkostemp(gamesPath.data(), O_CLOEXEC);
    if (lock < 0 || ::flock(lock, LOCK_EX | LOCK_NB) != 0) {
        if (lock >= 0)
            ::unlink(gamesPath.c_str());
        gamesPath.clear();
    } else {
        removeLeftGames(dir);
    }
    if (folder >= 0)
        ::close(folder);
    if (!gamesPath.empty())
        games.open(gamesPath, std::ios::out | std::ios::trunc);
    failed = !games.is_open() || !games;
}

IndexPage::~IndexPage() {
    if (games.is_open())
        games.close();
    if (!gamesPath.empty()) {
        ::unlink((gamesPath + ".html").c_str());
        ::unlink(gamesPath.c_str());
    }
    if (lock >= 0)
        ::close(lock);
}

bool IndexPage::addGame(const QJsonObject &game) {
    if (failed)
        return false;
    games << scriptSafeJson(compact(listedGame(game))) << "\n";
    failed = !games;
    return !failed;
}

void IndexPage::lacksRecord(int number) {
    lacking.insert(number);
}

bool IndexPage::write(const QJsonObject &summary, const QJsonObject &run) {
    return writePage(summary, run, nullptr);
}

bool IndexPage::writePage(const QJsonObject &summary, const QJsonObject &run,
                          std::vector<int> *withoutRecord) {
    games.flush();
    if (failed || !games)
        return false;

    // The games go in between the two halves of the template.
    const std::string page = pageTemplate("index.html");
    const std::string marker = "@@GAMES@@";
    const std::size_t at = page.find(marker);
    if (at == std::string::npos)
        return false;
    const std::string head = fillTemplate(
        page.substr(0, at), {{"@@STYLE@@", pageStyle()},
                             {"@@PLAYER_VERDICTS@@", scriptSafeJson(playerVerdictsJson())},
                             {"@@RUN@@", scriptSafeJson(compact(run))},
                             {"@@SUMMARY@@", scriptSafeJson(compact(summary))}});
    const std::string tail =
        fillTemplate(page.substr(at + marker.size()), {{"@@SCRIPT@@", pageScript("index.js")}});

    // Written beside the games under a name that goes with them, then put
    // in place whole: a reader never sees half a page, and what a killed
    // run left is known for its own.
    WholeFile out(dir + "/index.html", gamesPath + ".html");
    std::ifstream in(gamesPath);
    out.write(head + "[\n");
    std::string line;
    for (int written = 0; std::getline(in, line); ++written) {
        int number = 0;
        std::string id;
        bool lacks = false;
        if (numberAndId(line, &number, &id)) {
            lacks = lacking.count(number) > 0;
            // A game whose line says it has no page is not looked for.
            if (!lacks && withoutRecord && line.find("\"has_page\":false") == std::string::npos &&
                !id.empty() && !holdsRecordOf(dir + "/" + gameFolderName(number), id, number)) {
                lacks = true;
                withoutRecord->push_back(number);
            }
        }
        if (written)
            out.write(",\n");
        out.write(lacks ? "{\"has_page\":false," + line.substr(1) : line);
    }
    out.write("\n]" + tail);
    std::string error;
    return !in.bad() && out.commit(&error);
}

bool IndexPage::finish(const QJsonObject &summary, const QJsonObject &run,
                       std::vector<int> *withoutRecord) {
    if (!writePage(summary, run, withoutRecord))
        return false;
    games.close();
    ::unlink(gamesPath.c_str());
    gamesPath.clear();
    return true;
}

}  // namespace arena
