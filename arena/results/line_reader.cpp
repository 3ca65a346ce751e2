/*
 * Splits a stream into lines through one buffer, whose unread bytes lie between `begin` and `end`.
 * next() searches them for a line end and calls fill() for more until it finds one, passes the
 * limit or runs out of input. An overlong line is left unconsumed with `skipping` set, and its
 * rest is dropped by skipLong() or the following next(). `offset` moves along with `begin`, so
 * that start() gives places in the stream.
 */
#include "arena/results/line_reader.h"

#include <cstring>
#include <istream>

namespace arena {

namespace {

constexpr std::size_t kChunk = 64 * 1024;

}  // namespace

LineReader::LineReader(std::istream &in, std::size_t limit)
    : in(in), limit(limit), buffer(kChunk) {}

// Reads more after what the buffer holds; false at the end or a failure.
bool LineReader::fill() {
    if (failed || !in.good())
        return false;
    if (begin > 0) {
        // Moving the unread bytes to the front reuses the space of finished lines. As next() stops
        // asking once a line passes the limit, the buffer stays within the limit plus one chunk.
        std::memmove(buffer.data(), buffer.data() + begin, end - begin);
        end -= begin;
        begin = 0;
    }
    if (buffer.size() - end < kChunk)
        buffer.resize(end + kChunk);
    in.read(buffer.data() + end, static_cast<std::streamsize>(buffer.size() - end));
    const std::size_t got = static_cast<std::size_t>(in.gcount());
    // A short read at the end of the stream sets the eof and fail bits but still delivers bytes;
    // only the bad bit counts as a failure.
    if (in.bad())
        failed = true;
    end += got;
    return got > 0;
}

bool LineReader::skipRest() {
    for (;;) {
        const char *from = buffer.data() + begin;
        const void *found = std::memchr(from, '\n', end - begin);
        if (found) {
            const std::size_t length = static_cast<const char *>(found) - from + 1;
            begin += length;
            offset += length;
            lineTerminated = true;
            return true;
        }
        offset += end - begin;
        begin = end = 0;
        if (!fill()) {
            lineTerminated = false;
            return !failed;
        }
    }
}

bool LineReader::skipLong() {
    if (!skipping)
        return !failed;
    skipping = false;
    return skipRest();
}

bool LineReader::atEnd() {
    // After an overlong line its own rest is still unread, so something surely follows.
    if (skipping || begin < end)
        return false;
    return !fill();
}

LineReader::Read LineReader::next(std::string &line) {
    line.clear();
    if (skipping) {
        skipping = false;
        if (!skipRest())
            return Read::Failed;
    }
    std::size_t scanned = 0;  // bytes after `begin` known to hold no line end
    for (;;) {
        const char *from = buffer.data() + begin;
        const void *found = std::memchr(from + scanned, '\n', end - begin - scanned);
        const std::size_t length = found ? static_cast<const char *>(found) - from : end - begin;
        // A line of exactly `limit` bytes still passes. With a limit of 4, "abcdef" comes back as
        // "abcd", and skipRest() later drops all of it from `begin`, where it still starts.
        if (length > limit) {
            ++lineNumber;
            lineStart = offset;
            line.assign(from, limit);
            lineTerminated = false;
            skipping = true;
            return Read::Long;
        }
        if (found) {
            ++lineNumber;
            lineStart = offset;
            line.assign(from, length);
            lineTerminated = true;
            begin += length + 1;
            offset += length + 1;
            return Read::Line;
        }
        // Counted from `begin`, so it stays right when fill() moves the bytes, and a long line is
        // not searched again from its start.
        scanned = end - begin;
        if (!fill()) {
            if (failed)
                return Read::Failed;
            if (begin == end)
                return Read::End;
            // The last line has no line end.
            ++lineNumber;
            lineStart = offset;
            line.assign(buffer.data() + begin, end - begin);
            lineTerminated = false;
            offset += end - begin;
            begin = end;
            return Read::Line;
        }
    }
}

}  // namespace arena
