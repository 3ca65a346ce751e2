#include "arena/pages/earlier_records.h"

#include "arena/results/game_result.h"
#include "arena/results/terminal_text.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <ostream>
#include <unordered_map>
#include <unordered_set>

namespace fs = std::filesystem;

namespace arena {

namespace {

const std::string kMoving = ".moving-";
const std::string kKept = ".kept-";

bool startsWith(const std::string &text, const std::string &start) {
    return text.compare(0, start.size(), start) == 0;
}

// "game 3, game 7 and 2 more": at most ten of a list.
std::string listed(const std::vector<std::string> &items) {
    std::string text;
    const std::size_t shown = std::min<std::size_t>(items.size(), 10);
    for (std::size_t k = 0; k < shown; ++k)
        text += (k ? ", " : "") + items[k];
    if (items.size() > shown)
        text += " and " + std::to_string(items.size() - shown) + " more";
    return text;
}

std::string plural(std::size_t count, const char *one, const char *many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

EarlierRecords::EarlierRecords(std::string outDir, Links linksOf, PlannedId plannedId)
    : outDir(std::move(outDir)), linksOf(std::move(linksOf)), plannedId(std::move(plannedId)) {}

void EarlierRecords::add(const std::string &id, int number) {
    if (id.empty() || number < 0)
        return;
    const std::size_t at = static_cast<std::size_t>(number);
    if (inPlace.size() <= at)
        inPlace.resize(at + 1);
    // Most records lie where they belong, whole: that costs a few KiB of
    // reading and no list.
    if (isWholeRecord(outDir + "/" + gameFolderName(number), id, number, linksOf(number)))
        inPlace[at] = true;
    else
        wanted.push_back({id, number});
}

bool EarlierRecords::settle(std::ostream &notes, std::string *error) {
    const fs::path dir(outDir);
    const auto failed = [&](const std::string &what, const fs::path &path,
                            const std::error_code &failure) {
        *error = "cannot " + what + " the record '" + path.string() + "': " + failure.message();
        return false;
    };

    // 1. What lies under DIR, but for the records found in place: each
    // record by its game's id, and the game folders with the ids they hold.
    struct Found {
        fs::path path;
        int number;  // as its replay says
    };
    std::unordered_map<std::string, Found> byId;
    struct Folder {
        int number;
        fs::path path;
        std::string id;
    };
    std::vector<Folder> folders;
    std::vector<std::string> asideUnused;
    std::error_code failure;
    for (const fs::directory_entry &entry : fs::directory_iterator(dir, failure)) {
        const std::string name = entry.path().filename().string();
        const std::optional<int> number = gameFolderNumber(name);
        const bool aside = startsWith(name, kMoving) || startsWith(name, kKept);
        if ((!number && !aside) || (number && static_cast<std::size_t>(*number) < inPlace.size() &&
                                    inPlace[static_cast<std::size_t>(*number)]))
            continue;
        std::error_code ignored;
        if (!entry.is_directory(ignored))
            continue;
        const RecordHead head = readRecordHead(entry.path().string());
        if (!head.id.empty())
            byId.emplace(head.id, Found{entry.path(), head.number});
        if (number)
            folders.push_back({*number, entry.path(), head.id});
        else if (!head.id.empty())
            asideUnused.push_back(head.id);
    }
    if (failure)
        return failed("read", dir, failure);

    // 2. Where each game's record lies, if anywhere.
    struct Move {
        std::string id;
        int number;
        fs::path from;
    };
    std::vector<Move> moves;
    std::unordered_set<std::string> wantedIds;
    std::unordered_set<int> targets;
    std::size_t halfDone = 0;
    for (const Wanted &game : wanted) {
        wantedIds.insert(game.id);
        const auto found = byId.find(game.id);
        if (found == byId.end()) {
            withoutRecord.push_back(game.number);
            continue;
        }
        const fs::path target = dir / gameFolderName(game.number);
        const std::string from = found->second.path.filename().string();
        if (startsWith(from, kMoving) ||
            (found->second.path == target && found->second.number != game.number))
            ++halfDone;
        moves.push_back({game.id, game.number, found->second.path});
        targets.insert(game.number);
    }

    // 3. Every record that moves goes to a name of its own first, so that
    // one moving to the number of another that moves too never meets it.
    for (Move &move : moves) {
        const fs::path aside = dir / (kMoving + move.id);
        if (move.from == dir / gameFolderName(move.number) || move.from == aside)
            continue;
        if (!proceed())
            return false;
        fs::rename(move.from, aside, failure);
        if (failure)
            return failed("move", move.from, failure);
        move.from = aside;
    }

    // 4. What lies where this run's games go and is none of them makes
    // way: the record of another game is kept aside, what holds no game
    // goes where a record moves in.
    std::size_t keptAside = 0;
    for (const Folder &folder : folders) {
        std::error_code ignored;
        if (!fs::exists(folder.path, ignored))
            continue;  // moved aside above
        const std::string own = plannedId(folder.number);
        const bool target = targets.count(folder.number) > 0;
        if (own.empty() || folder.id == own)
            continue;  // another shard's, or its own game's record to be played again
        if (folder.id.empty() && !target)
            continue;  // what a stopped game left: its game replaces it
        if (!proceed())
            return false;
        const fs::path kept = dir / (kKept + folder.id);
        if (folder.id.empty() || wantedIds.count(folder.id) || fs::exists(kept, ignored)) {
            fs::remove_all(folder.path, failure);  // nothing, or a second copy
            if (failure)
                return failed("remove", folder.path, failure);
            continue;
        }
        fs::rename(folder.path, kept, failure);
        if (failure)
            return failed("move", folder.path, failure);
        ++keptAside;
    }

    // 5. Each record put in its place, then made whole and numbered as
    // this run numbers it there: a record stopped between the two is
    // found at its number with another inside, and numbered again.
    std::vector<std::string> repaired;
    for (const Move &move : moves) {
        const fs::path target = dir / gameFolderName(move.number);
        if (move.from != target) {
            // Only a second copy of the same game can lie there now.
            std::error_code ignored;
            if (fs::exists(target, ignored)) {
                if (!proceed())
                    return false;
                fs::remove_all(target, failure);
                if (failure)
                    return failed("remove", target, failure);
            }
            if (!proceed())
                return false;
            fs::rename(move.from, target, failure);
            if (failure)
                return failed("move", move.from, failure);
        }
        const RecordRepair repair =
            repairRecord(target.string(), move.id, move.number, linksOf(move.number), proceed);
        if (repair.outcome == RecordRepair::Stopped)
            return false;
        if (repair.outcome == RecordRepair::Failed) {
            *error = repair.error;
            return false;
        }
        if (repair.outcome == RecordRepair::Lost) {
            withoutRecord.push_back(move.number);
        } else if (repair.damaged) {
            std::vector<std::string> files = repair.rewritten;
            files.insert(files.end(), repair.marked.begin(), repair.marked.end());
            std::string what = "game " + std::to_string(move.number) + " (";
            for (std::size_t k = 0; k < files.size(); ++k)
                what += (k ? ", " : "") + files[k];
            repaired.push_back(what + ")");
        }
    }

    // 6. What a renumbering of another plan left aside stays there, where
    // a run of that plan finds it.
    std::size_t otherMoving = 0;
    for (const std::string &id : asideUnused) {
        std::error_code ignored;
        otherMoving += !wantedIds.count(id) && fs::exists(dir / (kMoving + id), ignored);
    }

    const std::string where = "'" + printable(outDir) + "'";
    if (halfDone > 0)
        notes << "arena: " << plural(halfDone, "record", "records") << " in " << where
              << " were left half renumbered by a run that was stopped (or by an older arena); "
                 "they are renumbered now\n";
    if (!repaired.empty())
        notes << "arena: " << plural(repaired.size(), "record", "records") << " in " << where
              << " had files missing, empty or cut short, rebuilt from the replay or marked "
                 "where they cannot be: "
              << listed(repaired) << "\n";
    std::sort(withoutRecord.begin(), withoutRecord.end());
    if (!withoutRecord.empty()) {
        std::vector<std::string> games;
        for (int number : withoutRecord)
            games.push_back("game " + std::to_string(number));
        const bool one = withoutRecord.size() == 1;
        notes << "arena: " << plural(withoutRecord.size(), "game", "games")
              << " of the results file " << (one ? "has" : "have") << " no whole record in "
              << where << " (no replay of " << (one ? "it" : "them")
              << " is left): " << listed(games) << "; the page lists " << (one ? "it" : "them")
              << " without a link\n";
    }
    if (otherMoving > 0)
        notes << "arena: " << plural(otherMoving, "record", "records") << " in '"
              << printable(outDir) << "/" << kMoving
              << "*' are of games that this run does not play, left there by a run "
              << "that was stopped while it renumbered; a run that plays them takes them back\n";
    if (keptAside > 0)
        notes << "arena: " << plural(keptAside, "record", "records")
              << " of games that this run does not play are kept in '" << printable(outDir) << "/"
              << kKept << "*', where a run that plays them finds them\n";
    return true;
}

}  // namespace arena
