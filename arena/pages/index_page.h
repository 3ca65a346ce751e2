#pragma once

#include <fstream>
#include <string>
#include <unordered_set>
#include <vector>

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
    // Keeps the games in a file inside `dir` until `finish`
    // (".index-games-XXXXXX", locked for as long as this page lives), and
    // removes those that runs which were killed left there.
    explicit IndexPage(const std::string &dir);
    // Removes the file of games if `finish` was never reached.
    ~IndexPage();
    IndexPage(const IndexPage &) = delete;
    IndexPage &operator=(const IndexPage &) = delete;

    // Adds a game's JSON object (as gameObject gives it). Not thread-safe:
    // the caller serialises the calls. False when it could not be written.
    bool addGame(const QJsonObject &game);

    // The game numbered `number` has no record: the page lists it without
    // a link, and says so.
    void lacksRecord(int number);

    // Writes DIR/index.html with `summary` (the run's summary object),
    // `run` (what the page says of the run itself: "title", "state" as
    // "running", "finished", "interrupted" or "merged", "started",
    // "written", "seconds_left", "rewrite_within_s") and every game added
    // so far, and puts it in place whole, so that a reader never finds half
    // a page: a run in progress can be published as it goes. False when
    // any of it could not be written; the page written before stays.
    bool write(const QJsonObject &summary, const QJsonObject &run);

    // The last write: the page, then the file of games is removed. With
    // `withoutRecord`, each game's record is looked for first
    // (DIR/game-NNNNNN, holding that game whole), and the numbers of the
    // games that have none are listed there and on the page.
    bool finish(const QJsonObject &summary, const QJsonObject &run,
                std::vector<int> *withoutRecord = nullptr);

private:
    bool writePage(const QJsonObject &summary, const QJsonObject &run,
                   std::vector<int> *withoutRecord);

    std::string dir;
    std::string gamesPath;  // empty when it could not be made
    int lock = -1;          // the file of games, held locked while the page lives
    std::ofstream games;
    std::unordered_set<int> lacking;
    bool failed = false;
};

}  // namespace arena
