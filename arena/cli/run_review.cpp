/*
 * Reviews recorded games on several threads and tells the outcomes in the order of the folders.
 * runReview finds the folders, and each worker takes the next index, has reviewRecord do the work
 * and stores the result in that index's slot of `reviews`. The worker that stored it then calls
 * tell(), which prints every finished slot up to the first gap. One mutex guards the slots, the
 * counters and both streams while the workers run; the index is atomic and needs no lock. Judged
 * moves go to `out`, troubles and the closing count to `err`.
 */
#include "arena/cli/run_review.h"

#include "arena/cli/arena_options.h"
#include "arena/cli/exit_status.h"
#include "arena/pages/game_folder.h"
#include "arena/play/processor_slots.h"
#include "arena/results/game_review.h"
#include "arena/results/terminal_text.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace arena {

namespace {

// The record folders under `dir`, in the order of their numbers: `dir`
// itself where it is one.
std::vector<std::string> recordFolders(const std::string &dir) {
    // The calls that take this error code report through it instead of throwing. A directory that
    // cannot be opened therefore gives an empty list, which the caller tells as one without game
    // records.
    std::error_code error;
    if (fs::exists(dir + "/replay.json", error) || fs::exists(dir + "/replay.html", error))
        return {dir};
    // The map sorts by number, so game 2 comes before game 10, which sorting by name would turn
    // round. Entries whose names give no number, and plain files, are passed over. Of two folders
    // with the same number the first one met is kept.
    std::map<int, std::string> numbered;
    for (const fs::directory_entry &entry : fs::directory_iterator(dir, error))
        if (const std::optional<int> number = gameFolderNumber(entry.path().filename().string()))
            if (entry.is_directory(error))
                numbered.emplace(*number, entry.path().string());
    std::vector<std::string> folders;
    for (const auto &[number, path] : numbered)
        folders.push_back(path);
    return folders;
}

std::string turnLoss(const QJsonObject &judged) {
    // The loss is rounded to whole cells, halves away from zero: 2.5 is told as 3 cells, 1.4 as 1
    // cell.
    const long long cells = std::llround(judged["loss"].toDouble());
    return "turn #" + std::to_string(judged["turn"].toInt()) + " by " + std::to_string(cells) +
           (cells == 1 ? " cell" : " cells");
}

// A line per team whose moves were judged: its costliest move in words,
// and the next two that cost a cell or more.
std::string reviewLines(const std::string &name, const QJsonObject &replay) {
    const QJsonArray teams = replay["review"].toObject()["teams"].toArray();
    const QJsonArray players = replay["result"].toObject()["teams"].toArray();
    std::string lines;
    for (int team = 0; team < 2; ++team) {
        const QJsonArray moves = teams[team].toArray();
        // A team without judged moves gets no line at all.
        if (moves.isEmpty())
            continue;
        lines += name + ", team " + std::to_string(team) + " (" +
                 printable(players[team].toObject()["player"].toString().toStdString()) + "), ";
        const QJsonObject first = moves[0].toObject();
        // The first move stands for the whole list, so this relies on the moves coming costliest
        // first. A first loss of 0.4 rounds to 0, and the line then says that no move lost a cell.
        if (std::llround(first["loss"].toDouble()) < 1) {
            lines += "no move of " + std::to_string(moves.size()) + " lost a cell\n";
            continue;
        }
        lines += "turn #" + std::to_string(first["turn"].toInt()) + ": " + judgedWords(first);
        std::vector<std::string> next;
        // Looks at the second and third moves at most. With losses of 7, 3 and 0.4 just the 3 is
        // added, after "; then". A list of one move skips the loop.
        for (int k = 1; k < std::min<int>(3, moves.size()); ++k)
            if (std::llround(moves[k].toObject()["loss"].toDouble()) >= 1)
                next.push_back(turnLoss(moves[k].toObject()));
        if (!next.empty())
            lines += "; then " + next[0] + (next.size() > 1 ? " and " + next[1] : "");
        lines += "\n";
    }
    return lines;
}

}  // namespace

int runReview(const ArenaOptions &options, std::ostream &out, std::ostream &err) {
    const std::string &dir = options.reviewDir;
    std::error_code error;
    if (!fs::is_directory(dir, error)) {
        err << "arena: '" << printable(dir)
            << "' is no directory: give --review the --out directory of a run, or a game's "
               "folder\n";
        return kExitUsage;
    }
    const std::vector<std::string> folders = recordFolders(dir);
    if (folders.empty()) {
        err << "arena: '" << printable(dir)
            << "' holds no game records: give --review the --out directory of a run, or a "
               "game's folder\n";
        return kExitUsage;
    }

    // Reviewed side by side, told in the order of the folders.
    std::vector<std::optional<RecordReview>> reviews(folders.size());
    std::size_t told = 0;
    int kept = 0;
    int notReviewed = 0;
    std::mutex lock;
    // Must be called with `lock` held. It stops at the first slot still empty: if folder 2 is done
    // first nothing is told, folder 0 then tells itself, and folder 1 tells both 1 and 2.
    const auto tell = [&] {
        for (; told < reviews.size() && reviews[told]; ++told) {
            const RecordReview &review = *reviews[told];
            const std::string name = fs::path(folders[told]).filename().string();
            switch (review.outcome) {
            // A record that held its review already is counted apart but told like a new one.
            case RecordReview::Kept:
                ++kept;
                [[fallthrough]];
            case RecordReview::Reviewed:
                out << reviewLines(name, review.replay) << std::flush;
                break;
            case RecordReview::NoReplay:
                ++notReviewed;
                err << "arena: " << printable(folders[told])
                    << " has no whole replay.json to review; it is left as it is\n";
                break;
            case RecordReview::Stopped:
                ++notReviewed;
                err << "arena: the review of " << printable(folders[told])
                    << " was stopped; it is left as it was\n";
                break;
            case RecordReview::Failed:
                ++notReviewed;
                err << "arena: " << printable(review.error) << "; " << printable(folders[told])
                    << " is left as it was\n";
                break;
            }
        }
    };
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        // The atomic counter gives each index to one worker. The review itself runs outside the
        // lock, so the threads hold each other up just for storing and telling.
        for (std::size_t k = next++; k < folders.size(); k = next++) {
            RecordReview review = reviewRecord(folders[k], {});
            const std::lock_guard<std::mutex> guard(lock);
            reviews[k] = std::move(review);
            tell();
        }
    };
    // No more threads than folders: 8 jobs for 3 folders start 3. Without a number of jobs the
    // usable processors decide.
    const int jobs = std::min<int>(options.jobs > 0 ? options.jobs : usableCpus(),
                                   static_cast<int>(folders.size()));
    std::vector<std::thread> threads;
    for (int k = 0; k < jobs; ++k)
        threads.emplace_back(work);
    // After the joins each slot has been filled and told, and the counters can be read without the
    // lock.
    for (std::thread &thread : threads)
        thread.join();

    // Records kept as they were count as reviewed. Of 5 folders with 1 stopped and 2 kept, it says
    // 4 of 5, and that 2 held the review already.
    err << "arena: reviewed " << folders.size() - notReviewed << " of " << folders.size()
        << (folders.size() == 1 ? " record" : " records") << " in '" << printable(dir) << "'";
    if (kept > 0)
        err << " (" << kept << " held the review already)";
    err << "\n";
    // One record that could not be reviewed is enough to fail the run, though the others have
    // their reviews.
    return notReviewed > 0 ? kExitFailed : 0;
}

}  // namespace arena
