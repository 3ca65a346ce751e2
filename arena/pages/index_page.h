#pragma once

#include <fstream>
#include <string>

class QJsonObject;

namespace arena {

// The run's page, DIR/index.html: the standings, the ratings, a head-to-head
// table and the list of all games, each linking to its own page. Games are
// kept on disk as they end, not in memory, so a run of any length costs the
// same memory; the page is written out in one stream at the end.
class IndexPage {
public:
    // Keeps the games in a file inside `dir` until `finish`.
    explicit IndexPage(const std::string &dir);
    // Removes the file of games if `finish` was never reached.
    ~IndexPage();
    IndexPage(const IndexPage &) = delete;
    IndexPage &operator=(const IndexPage &) = delete;

    // Adds a game's JSON object (as gameObject gives it). Not thread-safe:
    // the caller serialises the calls. False when it could not be written.
    bool addGame(const QJsonObject &game);

    // Writes DIR/index.html with `summary` (the run's summary object) and
    // every game added, then removes the file of games. False when any of
    // it could not be written; no half-written page is left behind.
    bool finish(const QJsonObject &summary);

private:
    std::string dir;
    std::string gamesPath;  // empty when it could not be made
    std::ofstream games;
    bool failed = false;
};

}  // namespace arena
