/*
 * Keeps an append-only log of game results on disk through one locked descriptor. The calls build
 * on each other: open takes the lock and the file's size, read cuts off an unfinished tail and
 * corrects that size, and append relies on it to undo a partial write. With an interval set,
 * append only flags new data, and a background thread flushes it to disk. The flag, the stop
 * request and the first flush error are shared with that thread under syncLock. An error there
 * surfaces in a later append or in makeDurable.
 */
#include "arena/results/results_file.h"

#include "arena/results/game_result.h"
#include "arena/results/result_lines.h"
#include "arena/results/terminal_text.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <ostream>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace arena {

ResultsFile::~ResultsFile() {
    // The thread uses both descriptors, so it must be joined before the last sync and the closes.
    stopSyncing();
    if (interval.count() > 0)
        sync();
    if (folder >= 0)
        ::close(folder);
    if (descriptor >= 0)
        ::close(descriptor);
}

bool ResultsFile::open(const std::string &path, std::string *error) {
    filePath = path;
    // O_APPEND puts each write at the file's current end, so neither the reading nor a truncation
    // calls for a seek before the next append.
    descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (descriptor < 0) {
        *error = "cannot open the results file '" + path + "': " + std::strerror(errno) +
                 "; name a file that may be written";
        return false;
    }
    struct stat info;
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        *error = "the results file '" + path + "' is not a regular file";
        return false;
    }
    // The lock goes with the open file, so it ends with the arena however
    // the arena ends.
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        *error = errno == EWOULDBLOCK
                     ? "the results file '" + path +
                           "' is in use by another arena; wait for it to end, or give another file"
                     : "cannot lock the results file '" + path + "': " + std::strerror(errno);
        return false;
    }
    length = static_cast<std::uint64_t>(info.st_size);
    // An empty file may have just been made: its name is durable only once
    // its folder is.
    if (info.st_size == 0) {
        // The folder comes from the resolved path: if the given name is a symbolic link, the new
        // file's entry lies in the folder the link leads to. If that folder can't be opened,
        // `folder` stays -1 and sync leaves it out.
        const std::string own = realPath();
        if (!own.empty())
            folder = ::open(std::filesystem::path(own).parent_path().c_str(),
                            O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    return true;
}

std::string ResultsFile::realPath() const {
    std::error_code error;
    const std::filesystem::path own =
        std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(descriptor), error);
    return error ? std::string() : own.string();
}

bool ResultsFile::isFileOf(int fd) const {
    struct stat own;
    struct stat other;
    // Device and inode together identify a file, whatever names led to it. If either fstat fails,
    // the answer is false.
    return ::fstat(descriptor, &own) == 0 && ::fstat(fd, &other) == 0 &&
           own.st_dev == other.st_dev && own.st_ino == other.st_ino;
}

std::string ResultsFile::failure(const char *doing, int error) const {
    return std::string("cannot ") + doing + " the results file '" + filePath +
           "': " + std::strerror(error);
}

bool ResultsFile::read(const std::function<std::string(GameResult &&, std::uint32_t)> &game,
                       const std::function<void(const QJsonObject &)> &summary, std::ostream &notes,
                       bool *usage, std::string *error) {
    *usage = false;
    const ResultsRead read = readResults(
        descriptor, filePath, game, [&](const QJsonObject &head, std::uint32_t) { summary(head); });
    *error = read.stop(filePath, "give --results a file of the arena's");
    // The text is empty after Whole and Cut, so a cut last line goes on to the truncation below.
    if (!error->empty()) {
        *usage = read.end != ResultsRead::End::Failed;
        return false;
    }
    const bool cut = read.end == ResultsRead::End::Cut;
    // With 880 bytes of whole lines, a cut line of 100 and 20 zero bytes, `length` is 1000 and
    // `keep` 880: one truncation removes both tails.
    if (read.keep < length) {
        // Left by a run that died while writing, or by a power cut: its
        // games are played again.
        if (::ftruncate(descriptor, static_cast<off_t>(read.keep)) != 0) {
            *error = failure("cut the unfinished end off", errno);
            return false;
        }
        length = read.keep;
    }
    const std::string zeros =
        read.zeros == 0
            ? std::string()
            : std::to_string(read.zeros) + (read.zeros == 1 ? " zero byte" : " zero bytes");
    const char *why = "the machine stopped before it wrote the file out: a power cut?";
    if (cut && read.zeros > 0)
        notes << "arena: " << printable(read.place) << ": cut short and followed by " << zeros
              << " (" << why << "); both cut off, and the games they held are played again\n";
    else if (cut)
        notes << "arena: " << printable(read.place)
              << ": cut short (the run that wrote it did not finish); dropped, and its game "
                 "is played again\n";
    else if (read.zeros > 0)
        notes << "arena: '" << printable(filePath) << "' ends in " << zeros << " (" << why
              << "); cut off, and any games they held are played again\n";
    // After a cut the file ends just behind the previous line's end, so no line end is owed.
    lineEndDue = !cut && read.lacksLineEnd;
    return true;
}

bool ResultsFile::append(const std::string &line, std::string *error) {
    {
        // The lock covers only the look at syncFailure; holding it through the write would make
        // the thread wait on the disk too.
        const std::lock_guard<std::mutex> lock(syncLock);
        if (!syncFailure.empty()) {
            *error = syncFailure;
            return false;
        }
    }
    if (broken) {
        *error = "the results file '" + filePath + "' failed before";
        return false;
    }
    // A last line that a run left without its line end gets it first.
    const std::string text = (lineEndDue ? "\n" : "") + line + "\n";
    std::size_t written = 0;
    // A write may take only part of the text, so the loop goes on from what was taken; a signal
    // that interrupts it before any byte went out just repeats it.
    while (written < text.size()) {
        const ssize_t wrote = ::write(descriptor, text.data() + written, text.size() - written);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            *error = failure("write to", wrote < 0 ? errno : ENOSPC);
            // `length` still excludes this text. If it is 500 and 10 of 41 bytes went out, the
            // file is cut back to 500, which also removes a line end put in front.
            broken = true;
            // What went out of the line is no line: without it the file
            // stays whole. Should that fail too, the next run cuts it off.
            if (written > 0)
                (void)::ftruncate(descriptor, static_cast<off_t>(length));
            return false;
        }
        written += static_cast<std::size_t>(wrote);
    }
    length += text.size();
    lineEndDue = false;
    if (interval.count() > 0) {
        const std::lock_guard<std::mutex> lock(syncLock);
        unsynced = true;
        syncWake.notify_one();
    }
    return true;
}

std::string ResultsFile::sync() {
    // fdatasync also writes out the new file size, which reading the appended bytes back depends
    // on.
    while (::fdatasync(descriptor) != 0)
        if (errno != EINTR)
            return "cannot make the results file '" + filePath +
                   "' durable: " + std::strerror(errno);
    if (folder >= 0) {
        while (::fsync(folder) != 0)
            if (errno != EINTR)
                return "cannot make the folder of the results file '" + filePath +
                       "' durable: " + std::strerror(errno);
        ::close(folder);
        // The folder needs this only once, for the file's name; -1 also keeps the destructor from
        // closing it again.
        folder = -1;
    }
    return std::string();
}

void ResultsFile::keepDurable(std::chrono::milliseconds every) {
    // The old thread must be joined first: assigning to a std::thread that is still joinable ends
    // the program.
    stopSyncing();
    interval = every;
    // stopSyncing leaves this true, and a new thread would return at once.
    stopping = false;
    if (interval.count() > 0)
        syncer = std::thread(&ResultsFile::keepSyncing, this);
}

void ResultsFile::keepSyncing() {
    std::unique_lock<std::mutex> lock(syncLock);
    // Dated one interval back, so that the first line is synced without a wait. With an interval
    // of 1000 ms and a sync begun at 0, a line at 200 waits until 1000, while one at 5000 goes at
    // once.
    Clock::time_point last = Clock::now() - interval;
    for (;;) {
        syncWake.wait(lock, [this] { return stopping || unsynced; });
        // One durable point an interval at most: the lines that come until
        // it begins share it.
        if (stopping || syncWake.wait_until(lock, last + interval, [this] { return stopping; }))
            return;
        // Cleared before the sync, not after: a line appended while the sync runs sets it again
        // and gets another one.
        unsynced = false;
        last = Clock::now();
        // sync may take long, and append needs this lock, so games can go on logging meanwhile.
        lock.unlock();
        const std::string failed = sync();
        lock.lock();
        // The first failure is kept for good; a later sync that succeeds does not clear it.
        if (!failed.empty() && syncFailure.empty())
            syncFailure = failed;
    }
}

void ResultsFile::stopSyncing() {
    if (!syncer.joinable())
        return;
    {
        // Set under the lock, so the thread can't miss the wake between testing `stopping` and
        // going to sleep. It then returns without syncing what is pending, which is left to
        // makeDurable or the destructor.
        const std::lock_guard<std::mutex> lock(syncLock);
        stopping = true;
    }
    syncWake.notify_one();
    syncer.join();
}

bool ResultsFile::makeDurable(std::string *error) {
    stopSyncing();
    const std::lock_guard<std::mutex> lock(syncLock);
    // The thread is gone by now, so this sync has `folder` and the descriptor to itself. After an
    // earlier failure it is not tried again, and that failure is reported.
    if (syncFailure.empty() && interval.count() > 0)
        syncFailure = sync();
    *error = syncFailure;
    return syncFailure.empty();
}

}  // namespace arena
