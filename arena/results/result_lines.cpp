/*
 * Reads a results file line by line, hands its games and summaries to callbacks and reports how
 * the reading ended. For a regular file it first finds where the trailing zero bytes begin and
 * reads no further. The bytes then pass through a stream over the descriptor to the line reader,
 * and each line is sorted into a game, a summary, a cut line or a foreign one. A cut last line is
 * kept apart from a foreign line, so that a caller can drop the first and stop at the second.
 */
#include "arena/results/result_lines.h"

#include "arena/results/summary_line.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <istream>
#include <optional>
#include <streambuf>

#include <sys/stat.h>
#include <unistd.h>

namespace arena {

namespace {

constexpr std::size_t kBlock = 64 * 1024;

// The bytes of a descriptor as a stream, from its start up to `end`
// (pread, which leaves the descriptor's offset alone), or for one that
// cannot seek (a pipe) as read() gives them.
class DescriptorInput : public std::streambuf {
public:
    DescriptorInput(int fd, bool seekable, std::uint64_t end)
        : fd(fd), seekable(seekable), end(end), block(kBlock) {}

    int error = 0;  // errno of a read that failed

protected:
    int_type underflow() override {
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        std::size_t want = block.size();
        if (seekable)
            want = static_cast<std::size_t>(std::min<std::uint64_t>(want, end - offset));
        ssize_t got = 0;
        while (want > 0) {
            got = seekable ? ::pread(fd, block.data(), want, static_cast<off_t>(offset))
                           : ::read(fd, block.data(), want);
            // A signal can interrupt a read before it got any bytes; that is no failure, and the
            // read is tried again.
            if (got >= 0 || errno != EINTR)
                break;
        }
        if (got < 0) {
            error = errno;
            // A stream reports a failed read as an exception caught by
            // istream, which sets badbit.
            throw std::ios_base::failure(std::strerror(error));
        }
        if (want == 0 || got == 0)
            return traits_type::eof();
        offset += static_cast<std::uint64_t>(got);
        // The buffer is only refilled once it is used up, so the same block can be overwritten.
        // to_int_type keeps a byte of 0xFF from being taken for the end of the file.
        setg(block.data(), block.data(), block.data() + got);
        return traits_type::to_int_type(block[0]);
    }

private:
    int fd;
    bool seekable;
    std::uint64_t end;
    std::uint64_t offset = 0;
    std::vector<char> block;
};

// Where the zero bytes that the regular file of `size` bytes at `fd` ends
// in begin: `size` when it ends in none. -1 when it cannot be read.
long long endOfData(int fd, std::uint64_t size) {
    // Goes backwards block by block, so a file without trailing zeros costs one read. For 100
    // bytes of data in a file of 70000, the first block covers 4464 .. 69999 and is all zeros; the
    // next covers 0 .. 4463 and its last other byte gives 100. An empty file, or one of zeros
    // alone, gives 0.
    std::vector<char> block(kBlock);
    std::uint64_t at = size;
    while (at > 0) {
        const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(at, kBlock));
        const ssize_t got = ::pread(fd, block.data(), length, static_cast<off_t>(at - length));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got != static_cast<ssize_t>(length)) {
            // Tells the caller apart from a failed read, for which errno is set; readResults words
            // its message by it.
            errno = 0;  // it shrank
            return -1;
        }
        for (std::size_t i = length; i > 0; --i)
            if (block[i - 1] != '\0')
                return static_cast<long long>(at - length + i);
        at -= length;
    }
    return 0;
}

}  // namespace

ResultLines::ResultLines(std::istream &in, std::string name)
    : reader(in, kLongestLine), name(std::move(name)) {}

std::string ResultLines::place() const {
    return name + ":" + std::to_string(number());
}

// Only a summary of many players grows that long; what a reader of results
// needs of it comes first. Whether it is whole cannot be told without
// reading it whole: one that the file ends in without a line end counts as
// cut.
ResultLines::Read ResultLines::readLong() {
    // `line` holds only the beginning of the long line here, so the head has to be read from that
    // part.
    const std::optional<QJsonObject> head = summaryHead(line);
    if (!head) {
        problem = "a line longer than 1 MiB, which the arena never writes";
        return Read::Foreign;
    }
    // The rest must be skipped before terminated() can tell whether the line has its end. The
    // summary is stored only after both checks, so a cut one never replaces the last whole one.
    if (!reader.skipLong())
        return Read::Failed;
    if (!reader.terminated())
        return Read::Cut;
    lastSummary = *head;
    return Read::Summary;
}

ResultLines::Read ResultLines::next() {
    for (;;) {
        const LineReader::Read got = reader.next(line);
        if (got == LineReader::Read::End)
            return Read::End;
        if (got == LineReader::Read::Failed)
            return Read::Failed;
        if (got == LineReader::Read::Long)
            return readLong();
        const bool terminated = reader.terminated();
        // Blank lines are passed over but still update `unterminated`, because the file may end in
        // spaces without a line end.
        if (line.find_first_not_of(" \t\r") == std::string::npos) {
            unterminated = !terminated;
            continue;
        }
        std::optional<GameResult> game = parseGameLine(line, &problem);
        // A line is tried as a summary only when the game parser neither took it nor gave a reason
        // against it; otherwise its reason is kept for the message.
        const std::optional<QJsonObject> head =
            game || !problem.empty() ? std::nullopt : summaryHead(line);
        if (!game && !head) {
            if (problem.empty())
                problem = "not a summary of the arena";
            if (line.find('\0') != std::string::npos)
                problem = "a line with zero bytes in it, as a power cut can leave where the "
                          "machine had not written the file out; remove that line";
            // An unreadable line that has its line end was written whole, so it is foreign.
            // Without one it is the last line, and counts as cut.
            return terminated ? Read::Foreign : Read::Cut;
        }
        // A last line that parses is accepted even without a line end. The flag tells the caller,
        // since text appended directly would join that line.
        unterminated = !terminated;
        if (head) {
            lastSummary = *head;
            return Read::Summary;
        }
        lastGame = std::move(*game);
        return Read::Game;
    }
}

// `game` returns an empty string to go on, or the reason to refuse the game, which ends the
// reading at once. Lines before that have already been handed over, so the callbacks' effects
// remain after a failure.
ResultsRead readResults(int fd, const std::string &name,
                        const std::function<std::string(GameResult &&, std::uint32_t)> &game,
                        const std::function<void(const QJsonObject &, std::uint32_t)> &summary) {
    ResultsRead read;
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        read.end = ResultsRead::End::Failed;
        read.why = std::strerror(errno);
        return read;
    }
    const bool regular = S_ISREG(info.st_mode);
    std::uint64_t end = 0;
    if (regular) {
        const long long data = endOfData(fd, static_cast<std::uint64_t>(info.st_size));
        if (data < 0) {
            read.end = ResultsRead::End::Failed;
            read.why = errno != 0 ? std::strerror(errno) : "the file shrank while it was read";
            return read;
        }
        // The size is taken once: what another process appends after this point is not read. For a
        // pipe `end` stays 0 and is not used as a bound.
        end = static_cast<std::uint64_t>(data);
        read.zeros = static_cast<std::uint64_t>(info.st_size) - end;
    }
    DescriptorInput input(fd, regular, end);
    std::istream in(&input);
    ResultLines lines(in, name);
    for (;;) {
        const ResultLines::Read got = lines.next();
        const std::uint32_t number = static_cast<std::uint32_t>(lines.number());
        switch (got) {
        case ResultLines::Read::Game:
            read.why = game(std::move(lines.game()), number);
            if (!read.why.empty()) {
                read.end = ResultsRead::End::Refused;
                read.place = lines.place();
                return read;
            }
            break;
        case ResultLines::Read::Summary:
            summary(lines.summary(), number);
            break;
        case ResultLines::Read::End:
            // `keep` is the length of the file that holds good lines: here all but the trailing
            // zeros, and for a cut line everything before its start. For a pipe it is 0 here.
            read.keep = end;
            read.lacksLineEnd = lines.lacksLineEnd();
            return read;
        case ResultLines::Read::Cut:
            read.end = ResultsRead::End::Cut;
            read.place = lines.place();
            read.keep = lines.start();
            return read;
        case ResultLines::Read::Foreign:
            read.end = ResultsRead::End::Foreign;
            read.place = lines.place();
            read.why = lines.why();
            return read;
        case ResultLines::Read::Failed:
            read.end = ResultsRead::End::Failed;
            // The stream itself only knows that it failed; the reason is in the buffer's saved
            // errno, when it has one.
            read.why = input.error != 0 ? std::strerror(input.error) : "a read failed";
            return read;
        }
    }
}

// Empty means that this reading gives no reason to stop. A cut line falls under that as well, so a
// caller that does not accept one must check `end` itself. `hint` is added only for foreign lines.
std::string ResultsRead::stop(const std::string &name, const std::string &hint) const {
    switch (end) {
    case End::Whole:
    case End::Cut:
        break;
    case End::Failed:
        return "cannot read '" + name + "': " + why;
    case End::Foreign:
        return place + ": " + why + "; " + hint;
    case End::Refused:
        return place + ": " + why;
    }
    return std::string();
}

// `first` is the place of the copy that was read earlier; the place of the second one is not in
// this text.
std::string playedDifferently(int index, const std::string &first) {
    return "game " + std::to_string(index) + " was played differently at " + first +
           " (a program that does not play the same way twice, or runs given different "
           "players, maps or limits?); keep one of the two";
}

}  // namespace arena
