/*
 * Reads back the part of a seat's log that one turn added, either as capped text or as notes
 * gathered piece by piece. Both readers work by byte offsets into the log and fetch through
 * readAt, and neither follows a symbolic link at the log's own name. A log that cannot be opened
 * gives an empty text or the notes of a reader that was fed nothing, not an error.
 */
#include "arena/play/turn_error.h"

#include "arena/launcher/launch_protocol.h"

#include <algorithm>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace arena {

namespace {

// `length` bytes of `file` from `offset`, fewer at its end.
std::string readAt(int file, std::uintmax_t offset, std::size_t length) {
    std::string bytes(length, '\0');
    std::size_t got = 0;
    while (got < length) {
        const ssize_t count =
            ::pread(file, bytes.data() + got, length - got, static_cast<off_t>(offset + got));
        // Zero means the end of the file and a negative count an error; either way the bytes got
        // so far are kept.
        if (count <= 0)
            break;
        got += static_cast<std::size_t>(count);
    }
    bytes.resize(got);
    return bytes;
}

}  // namespace

std::uintmax_t logSize(const std::string &path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

std::string turnError(const std::string &path, std::uintmax_t from, std::size_t cap) {
    const int file = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (file < 0)
        return std::string();
    struct stat info;
    if (::fstat(file, &info) != 0 || static_cast<std::uintmax_t>(info.st_size) <= from) {
        ::close(file);
        return std::string();
    }
    // The launcher's mark comes first.
    const std::string head = readAt(file, from, 64);
    std::uintmax_t start = from;
    // The mark is dropped only when its newline falls within the 64 bytes read; otherwise the text
    // starts at `from`.
    if (head.rfind(launch::kTurnMark, 0) == 0 && head.find('\n') != std::string::npos)
        start += head.find('\n') + 1;
    const std::uintmax_t size = static_cast<std::uintmax_t>(info.st_size) - start;
    std::string text;
    if (size <= cap) {
        text = readAt(file, start, static_cast<std::size_t>(size));
    } else {
        // With a cap of 4096, first is 1024 and last 3072, so a turn of 10000 bytes reports 5904
        // left out. The line between them comes on top of the cap.
        const std::size_t first = cap / 4, last = cap - first;
        text = readAt(file, start, first) +
               "\n--- cut here: " + std::to_string(size - first - last) +
               " bytes of this turn's standard error are left out ---\n" +
               readAt(file, start + size - last, last);
    }
    ::close(file);
    return text;
}

TurnNotes turnNotes(const std::string &path, std::uintmax_t from, std::uintmax_t to) {
    NoteReader reader;
    const int file = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (file < 0)
        return reader.finish();
    constexpr std::size_t kPiece = 1 << 16;
    for (std::uintmax_t at = from; at < to;) {
        const std::string piece =
            readAt(file, at, static_cast<std::size_t>(std::min<std::uintmax_t>(kPiece, to - at)));
        // The log may end before `to`; an empty piece would leave `at` where it is and the loop
        // would not end.
        if (piece.empty())
            break;
        reader.add(piece);
        at += piece.size();
    }
    ::close(file);
    return reader.finish();
}

}  // namespace arena
