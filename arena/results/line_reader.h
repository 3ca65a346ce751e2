#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace arena {

// The longest line that readers of results take whole: a game line holds a
// few thousand moves at most, far less.
constexpr std::size_t kLongestLine = 1024 * 1024;

// Reads lines from a stream in memory bounded by `limit`, whatever the
// stream holds: a line longer than that is reported, and only its first
// `limit` bytes are kept.
class LineReader {
public:
    LineReader(std::istream &in, std::size_t limit);

    enum class Read {
        Line,    // `line` holds the next line, without its line end
        Long,    // the next line is longer than the limit; `line` holds its start
        End,     // no more lines
        Failed,  // the stream could not be read
    };
    // After Long, the next call skips the rest of that line first.
    Read next(std::string &line);
    // After Long: reads past the rest of that line now, so that terminated()
    // tells whether it ended with a line end. False when the stream failed.
    bool skipLong();

    // The number of the line last returned, from 1.
    std::uint64_t number() const { return lineNumber; }
    // The byte offset at which it starts.
    std::uint64_t start() const { return lineStart; }
    // Whether it ended with a line end; the last line of a file that was
    // cut short does not.
    bool terminated() const { return lineTerminated; }
    // Whether anything follows the line last returned; may read ahead.
    bool atEnd();

private:
    bool fill();
    // Discards up to the next line end; false when the stream failed.
    bool skipRest();

    std::istream &in;
    std::size_t limit;
    std::vector<char> buffer;
    std::size_t begin = 0;
    std::size_t end = 0;
    std::uint64_t offset = 0;  // of buffer[begin] in the stream
    std::uint64_t lineNumber = 0;
    std::uint64_t lineStart = 0;
    bool lineTerminated = true;
    bool skipping = false;
    bool failed = false;
};

}  // namespace arena
