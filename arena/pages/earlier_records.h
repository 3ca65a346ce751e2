#pragma once

#include "arena/pages/game_folder.h"

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace arena {

// The records (--out DIR/game-NNNNNN) of the games that the results file
// holds, each found by its game's identity wherever it lies under DIR and
// put at the number that this run's schedule gives the game, whole and
// numbered so: a new entrant's pairs take the numbers of later pairs, and
// the run's page links each game by its number.
//
// Every change on disk can be taken up again: a record that moves goes to
// DIR/.moving-ID first, then to its number, where it is renumbered; a
// record of a game this run does not play that lies where one of its own
// goes is kept in DIR/.kept-ID. A run stopped at any step leaves every
// record in one of those places, where the next run finds it by its id.
class EarlierRecords {
public:
    // The links of the page of this run's game `number`.
    using Links = std::function<GameLinks(int number)>;
    // The id of the game that this run numbers `number`, or empty where it
    // plays none of that number.
    using PlannedId = std::function<std::string(int number)>;

    EarlierRecords(std::string outDir, Links linksOf, PlannedId plannedId);

    // The results file holds game `id`, which is game `number` in this run.
    void add(const std::string &id, int number);

    // Before any game of this run writes its own: finds, moves and repairs
    // the records of the games added, and makes way for this run's games.
    // Says on `notes` what it found amiss: a renumbering that a run was
    // stopped in, records repaired, games whose record is lost, records
    // kept aside. False, with `error` saying why, when the records could
    // not be changed.
    bool settle(std::ostream &notes, std::string *error);

    // The numbers of the games added whose record is lost, after settle.
    const std::vector<int> &lacking() const { return withoutRecord; }

    // For tests: `step` is asked before each change on disk, and settle
    // stops where it says no, as an arena killed there would.
    void stopBefore(std::function<bool()> step) { proceed = std::move(step); }

private:
    struct Wanted {
        std::string id;
        int number;
    };

    std::string outDir;
    Links linksOf;
    PlannedId plannedId;
    std::function<bool()> proceed = [] { return true; };
    std::vector<bool> inPlace;  // by number: the record there is whole already
    std::vector<Wanted> wanted;
    std::vector<int> withoutRecord;
};

}  // namespace arena
