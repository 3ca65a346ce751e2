/*
 * Gathers the games of several result files into one tally, counting each game once. read() opens
 * a file and passes its lines to add() and noteSummary(); add() looks the game up in `seen` by its
 * key, which also remembers the outcome, the face and the place of the first copy. forEachGame()
 * and shows() answer from that map afterwards. Places are kept as an index into `paths`, so
 * entries there must keep their positions.
 */
#include "arena/results/merge.h"

#include "arena/results/game_result.h"
#include "arena/results/result_lines.h"
#include "arena/results/terminal_text.h"

#include <cerrno>
#include <cstring>
#include <ostream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace arena {

std::string ResultsMerge::place(std::uint32_t file, std::uint32_t line) const {
    return paths[file] + ":" + std::to_string(line);
}

void ResultsMerge::forEachGame(
    const std::function<void(const GameKey &, const std::string &)> &visit) const {
    for (const auto &[key, where] : seen)
        visit(key, place(where.file, where.line));
}

void ResultsMerge::noteSummary(const QJsonObject &head, std::uint32_t line) {
    RunRecord record;
    record.settings = head["settings"].toObject();
    record.interrupted = head["interrupted"].toBool();
    record.sprt = head["sprt"].toObject();
    // Takes the last path as the file being read, which holds because read() appends the path
    // before it reads any line.
    record.place = place(static_cast<std::uint32_t>(paths.size() - 1), line);
    records.push_back(record);
}

bool ResultsMerge::read(const std::string &path, std::ostream &notes, std::string *error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info;
    // Opening a directory read-only succeeds, so it has to be recognised here and not by a failed
    // open.
    if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        *error = "'" + path + "' is a directory; --merge reads files of JSON lines";
        return false;
    }
    // With a negative fd the test above ends before fstat, so errno is still the one that open()
    // set.
    if (fd < 0) {
        *error = "cannot open '" + path + "': " + std::strerror(errno);
        return false;
    }
    paths.push_back(path);
    const std::uint32_t fileIndex = static_cast<std::uint32_t>(paths.size() - 1);
    const ResultsRead read = readResults(
        fd, path, [&](GameResult &&game, std::uint32_t line) { return add(game, fileIndex, line); },
        [&](const QJsonObject &head, std::uint32_t line) { noteSummary(head, line); });
    ::close(fd);
    *error = read.stop(path, "is this a file of its JSON lines?");
    if (!error->empty())
        return false;
    // A run that was killed leaves its last line unfinished; a power cut,
    // zero bytes where the machine had not written the file out.
    const bool cut = read.end == ResultsRead::End::Cut;
    if (!cut && read.zeros == 0)
        return true;
    // For a file with whole lines and then 512 zero bytes this reads "'a.jsonl' ends in 512 zero
    // bytes (a power cut?)".
    const std::string what =
        (cut ? read.place + ": cut short" : "'" + path + "'") +
        (read.zeros == 0
             ? std::string()
             : std::string(cut ? " and followed by " : " ends in ") + std::to_string(read.zeros) +
                   (read.zeros == 1 ? " zero byte" : " zero bytes") + " (a power cut?)");
    if (!skipCut) {
        *error = what + (cut && read.zeros == 0 ? " (the run that wrote it did not finish?)" : "") +
                 "; give --skip-cut to leave such " + (cut ? "lines" : "bytes") + " out";
        return false;
    }
    notes << "arena: " << printable(what) << "; left out\n";
    return true;
}

// Returns an empty string when the game was new or a copy that went the same way, else the words
// of the conflict.
std::string ResultsMerge::add(const GameResult &game, std::uint32_t fileIndex, std::uint32_t line) {
    const std::uint64_t outcome = outcomeDigest(game);
    // try_emplace leaves an existing entry as it is, so the first copy's place and face stand.
    const auto [entry, added] =
        seen.try_emplace(gameKeyOf(game), Seen{outcome, faceDigest(faceOf(game)), fileIndex, line});
    if (added) {
        merged.add(game);
        return std::string();
    }
    if (entry->second.outcome == outcome)
        return std::string();
    return playedDifferently(game.index, place(entry->second.file, entry->second.line));
}

// A key that no file held counts as a match. `where` is written only when the result is false.
bool ResultsMerge::shows(const GameKey &key, std::uint64_t face, std::string *where) const {
    const auto found = seen.find(key);
    if (found == seen.end() || found->second.face == face)
        return true;
    *where = place(found->second.file, found->second.line);
    return false;
}

}  // namespace arena
