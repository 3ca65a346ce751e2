/*
 * Keeps a run's log of games in one locked regular file. open() gets the descriptor and the lock,
 * read() goes through what earlier runs left, and append() adds lines at the end. read() has to
 * come before the first append(): it cuts off a broken last line or notes in lineEndDue that a
 * line end is owed, and without that a new line could be joined to an old one. Reading uses a
 * stream of its own, while the descriptor serves for locking, comparing, cutting and writing.
 */
#include "results_file.h"

#include "game_result.h"
#include "result_lines.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <ostream>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace arena {

ResultsFile::~ResultsFile() {
    if (descriptor >= 0)
        ::close(descriptor);
}

bool ResultsFile::open(const std::string &path, std::string *error) {
    filePath = path;
    // O_APPEND puts each write at the file's current end, so after read() has cut the file the
    // next line starts at the cut. O_CLOEXEC keeps the descriptor, and the lock that goes with it,
    // out of the programs that the arena executes.
    descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (descriptor < 0) {
        *error = "cannot open the results file '" + path + "': " + std::strerror(errno) +
                 "; name a file that may be written";
        return false;
    }
    struct stat info;
    // Asked of the open descriptor, not of the path, so the answer is about the very file that is
    // locked and written below.
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        *error = "the results file '" + path + "' is not a regular file";
        return false;
    }
    // The lock goes with the descriptor, so it ends with the arena however
    // the arena ends.
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        *error = errno == EWOULDBLOCK
                     ? "the results file '" + path +
                           "' is in use by another arena; wait for it to end, or give another file"
                     : "cannot lock the results file '" + path + "': " + std::strerror(errno);
        return false;
    }
    return true;
}

// Device and inode together name a file, so another path or a hard link to it still matches. A
// descriptor that cannot be examined counts as another file.
bool ResultsFile::isFileOf(int fd) const {
    struct stat own;
    struct stat other;
    return ::fstat(descriptor, &own) == 0 && ::fstat(fd, &other) == 0 &&
           own.st_dev == other.st_dev && own.st_ino == other.st_ino;
}

bool ResultsFile::read(const std::function<void(GameResult &&)> &game,
                       const std::function<void(const QJsonObject &)> &summary, std::ostream &notes,
                       bool *usage, std::string *error) {
    *usage = false;
    std::ifstream file(filePath, std::ios::binary);
    if (!file) {
        *error = "cannot read the results file '" + filePath + "'";
        return false;
    }
    ResultLines lines(file, filePath);
    for (;;) {
        // Lines are handed over as they are read, so when a later line fails the callbacks have
        // already had the ones before it.
        switch (lines.next()) {
        case ResultLines::Read::Game:
            game(std::move(lines.game()));
            break;
        case ResultLines::Read::Summary:
            summary(lines.summary());
            break;
        case ResultLines::Read::End:
            // A file that ends in a whole line but no line end makes the next append() write "\n"
            // first.
            lineEndDue = lines.lacksLineEnd();
            return true;
        case ResultLines::Read::Failed:
            *error = "cannot read the results file '" + filePath + "'";
            return false;
        case ResultLines::Read::Foreign:
            *usage = true;
            *error = lines.place() + ": " + lines.why() + "; give --results a file of the arena's";
            return false;
        case ResultLines::Read::Cut:
            // Left by a run that died while writing it: its game is played
            // again.
            if (::ftruncate(descriptor, static_cast<off_t>(lines.start())) != 0) {
                *error = "cannot cut the unfinished last line off the results file '" + filePath +
                         "': " + std::strerror(errno);
                return false;
            }
            notes << "arena: " << lines.place()
                  << ": cut short (the run that wrote it did not finish); dropped, and its game "
                     "is played again\n";
            // lineEndDue stays false here: the cut is at the start of the broken line, so no line
            // end is owed.
            return true;
        }
    }
}

bool ResultsFile::append(const std::string &line, std::string *error) {
    // A last line that a run left without its line end gets it first.
    const std::string text = (lineEndDue ? "\n" : "") + line + "\n";
    std::size_t written = 0;
    while (written < text.size()) {
        // A write may take just part of the text, and the next round goes on from there. A signal
        // that interrupts it costs nothing but another try.
        const ssize_t wrote = ::write(descriptor, text.data() + written, text.size() - written);
        if (wrote < 0 && errno == EINTR)
            continue;
        // A write of zero bytes sets no errno, so it is reported as a full disk.
        if (wrote <= 0) {
            *error = "cannot write to the results file '" + filePath +
                     "': " + std::strerror(wrote < 0 ? errno : ENOSPC);
            return false;
        }
        written += static_cast<std::size_t>(wrote);
    }
    lineEndDue = false;
    return true;
}

}  // namespace arena
