#pragma once

#include <fstream>
#include <string>

class QJsonObject;

namespace arena {

// The run's page, DIR/index.html: what was run and how far it is, the
// standings, the ratings, a head-to-head table, the paired statistics and
// the list of all games, each linking to its own page, and a view of each
// player (index.html#player=NAME). Games are kept on disk as they end, not
// in memory, so a run of any length costs the same memory; each time the
// page is written, it is streamed out whole from them.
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

    // Writes DIR/index.html with `summary` (the run's summary object),
    // `run` (what the page says of the run itself: "title", "state" as
    // "running", "finished", "interrupted" or "merged", "started",
    // "written", "seconds_left") and every game added so far, and puts it
    // in place whole, so that a reader never finds half a page: a run in
    // progress can be published as it goes. False when any of it could not
    // be written; the page written before stays.
    bool write(const QJsonObject &summary, const QJsonObject &run);

    // The last write: the page, then the file of games is removed.
    bool finish(const QJsonObject &summary, const QJsonObject &run);

private:
    std::string dir;
    std::string gamesPath;  // empty when it could not be made
    std::ofstream games;
    bool failed = false;
};

}  // namespace arena
