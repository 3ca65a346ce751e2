#include "index_page.h"

#include "html_page.h"
#include "verdict.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdlib>
#include <filesystem>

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

// A name of its own, so that two runs into one folder (slices of one
// tournament, say) cannot mix their games.
std::string gamesFile(const std::string &dir) {
    std::string path = dir + "/.index-games-XXXXXX";
    const int descriptor = ::mkstemp(path.data());
    if (descriptor < 0)
        return std::string();
    ::close(descriptor);
    return path;
}

}  // namespace

IndexPage::IndexPage(const std::string &dir) : dir(dir), gamesPath(gamesFile(dir)) {
    if (!gamesPath.empty())
        games.open(gamesPath, std::ios::out | std::ios::trunc);
    failed = !games.is_open() || !games;
}

IndexPage::~IndexPage() {
    if (games.is_open())
        games.close();
    std::error_code error;
    if (!gamesPath.empty())
        std::filesystem::remove(gamesPath, error);
}

bool IndexPage::addGame(const QJsonObject &game) {
    if (failed)
        return false;
    games << scriptSafeJson(compact(listedGame(game))) << "\n";
    failed = !games;
    return !failed;
}

bool IndexPage::write(const QJsonObject &summary, const QJsonObject &run) {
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
    const std::string tail = page.substr(at + marker.size());

    const std::string pagePath = dir + "/index.html";
    // Written beside the games under a name of its own, then put in place
    // whole: a reader never sees half a page.
    const std::string partPath = gamesPath + ".html";
    {
        std::ofstream out(partPath, std::ios::out | std::ios::trunc);
        std::ifstream in(gamesPath);
        out << head << "[\n";
        std::string line;
        for (int written = 0; std::getline(in, line); ++written)
            out << (written ? ",\n" : "") << line;
        out << "\n]" << tail;
        out.close();
        if (in.bad() || !out) {
            std::error_code error;
            std::filesystem::remove(partPath, error);
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(partPath, pagePath, error);
    if (error) {
        std::filesystem::remove(partPath, error);
        return false;
    }
    return true;
}

bool IndexPage::finish(const QJsonObject &summary, const QJsonObject &run) {
    if (!write(summary, run))
        return false;
    games.close();
    std::error_code error;
    std::filesystem::remove(gamesPath, error);
    return true;
}

}  // namespace arena
