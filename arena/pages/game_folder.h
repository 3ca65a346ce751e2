#pragma once

#include "referee/core/field.h"

#include <QJsonObject>

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace arena {

struct GameRecord;

// The games whose pages a game's page links to, as its neighbours in the
// run: by number, -1 for none. Game folders are siblings, named by
// gameFolderName, beside the run's index.html.
struct GameLinks {
    int previous = -1;
    int next = -1;
};

// The links of game `index` in a run that plays every `step`-th game of a
// schedule of `wholeSize` games (a slice of it, or all of it): the games
// before and after it in that run, whose folders lie beside its own.
GameLinks sliceLinks(int index, int step, long long wholeSize);

// Writes the record of a game into `dir`, which the programs' standard
// error files ("team0.stderr", "team1.stderr") already share:
// "trace.txt" (`trace`, the referee's trace lines), "map.txt" (loadable
// with "referee --map"), "replay.json" and its page "replay.html", which
// links to the run's index, to `links` and to the standard error files.
// Each file is written whole or not at all, and the replay lists the sizes
// of the trace and the standard error files, so that one cut short later
// is told. With `review`, the replay holds a review of the game's moves
// (game_review.h), made while `proceed` says yes (without one where it
// said no). `rerun` holds the keys by which any of the game's turns can be
// played again (recorded_turn.h's rerunKeys), added to the replay. False,
// with `error` saying which, when a file could not be written.
bool writeGameFolder(const std::string &dir, const tincta::Field &start, const GameRecord &game,
                     const std::string &trace, const GameLinks &links, std::string *error,
                     bool review = false, const std::function<bool()> &proceed = {},
                     const QJsonObject &rerun = QJsonObject());

// The number of a game folder's name ("game-000042" is 42), or nothing for
// any other name.
std::optional<int> gameFolderNumber(const std::string &name);

// The games whose records lie whole in the game folders of `dir`, by id:
// the number of the folder that holds each (the first, where two do).
std::unordered_map<std::string, int> recordsById(const std::string &dir);

// What a record says of its game in the first lines of its replay (of
// replay.json, or of the copy in replay.html where that one is lost): the
// game's id and its number. The id is empty where neither tells.
struct RecordHead {
    std::string id;
    int number = -1;
};
RecordHead readRecordHead(const std::string &dir);

// Whether `dir` holds the record of game `id` numbered `number` with both
// of its replay files there and whole to their ends. Costs the first few
// KiB of each.
bool holdsRecordOf(const std::string &dir, const std::string &id, int number);

// Whether `dir` holds the whole record of game `id` numbered `number` with
// `links`, as its game left it: both replay files of that game and number,
// whole to their ends, the page with those links, the map of the replay's
// field, and the trace and standard error files of the sizes that the
// replay lists. Costs the first few KiB of each file.
bool isWholeRecord(const std::string &dir, const std::string &id, int number,
                   const GameLinks &links);

// What became of a record that was checked and made whole.
struct RecordRepair {
    enum Outcome {
        Whole,     // it was whole, as its game left it, with this number and links
        Repaired,  // files were rewritten (`rewritten`) or marked as cut (`marked`)
        Lost,      // no whole replay of the game is left in it
        Stopped,   // `proceed` said no before a step
        Failed,    // a file could not be written (`error`)
    };
    Outcome outcome = Whole;
    // Something of it was missing, empty or cut short, rather than only
    // of another number or with other links.
    bool damaged = false;
    std::vector<std::string> rewritten;  // the files written anew
    std::vector<std::string> marked;     // the files that say they were cut short or lost
    std::string error;
};

// Makes `dir` the whole record of game `id` numbered `number` with
// `links`, from what is left of it: a record that is whole is left as it
// is; else its replay is taken from replay.json or, where that is missing
// or cut, from the copy in replay.html, and checked by playing its colours
// through the rules from its field; its number and links are set, and
// replay.json, replay.html and map.txt rewritten. A trace or standard error
// file that is missing or not of the size that its game left says so in a
// last line. `proceed` is asked before each change on disk; when it says
// no, nothing more is changed. Names left by a writer that was stopped
// (".NAME.part-XXXXXX") go.
RecordRepair repairRecord(const std::string &dir, const std::string &id, int number,
                          const GameLinks &links, const std::function<bool()> &proceed);

// What became of a record that was to be reviewed.
struct RecordReview {
    enum Outcome {
        Reviewed,  // its replay files were written anew with the review
        Kept,      // it held a review at that depth already, in both files
        NoReplay,  // it has no whole replay.json to review
        Stopped,   // `proceed` said no before a move or a file
        Failed,    // a file could not be written (`error`)
    };
    Outcome outcome = Reviewed;
    QJsonObject replay;  // the replay as it is now, review and all
    std::string error;
};

// Adds a review of its moves (game_review.h) to the record in `dir`:
// replay.json and replay.html are written anew, each whole or not at all,
// the page first, with the links that the page had (or, where it is lost,
// to the run's index and the record's files). A replay that holds a
// review at the same depth is not reviewed again; a page that lacks it
// gets it. `proceed` is asked before each move and each file.
RecordReview reviewRecord(const std::string &dir, const std::function<bool()> &proceed);

}  // namespace arena
