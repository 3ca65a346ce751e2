#include "deep/field_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace deep {

namespace {

// Room for the largest sound file (41 lines of 45 digits and CR LF) many
// times over; whatever lies beyond is never looked at.
char fileBuffer[1 << 16];

// Writes all `length` bytes of `text` to `file`, as `open` returned it, and
// closes it; false if the open, the write or the close failed.
bool writeAndClose(int file, const char *text, std::size_t length) {
    if (file < 0)
        return false;
    const bool written = write(file, text, length) == static_cast<ssize_t>(length);
    return close(file) == 0 && written;
}

}  // namespace

int parseField(const char *text, std::size_t length, Cells &cells) {
    std::memset(cells, 0, sizeof cells);
    int sound = 0;
    std::size_t at = 0;
    for (int row = 0; row < kRows && at < length; ++row) {
        std::size_t end = at;
        while (end < length && text[end] != '\n')
            ++end;
        std::size_t lineLength = end - at;
        if (lineLength > 0 && end < length && text[end - 1] == '\r')
            --lineLength;  // a CR right before the LF belongs to the line end
        for (std::size_t column = 0; column < lineLength && column < kColumns; ++column) {
            const char c = text[at + column];
            if (c >= '1' && c <= '6') {
                cells[row * kColumns + column] = static_cast<std::uint8_t>(c - '0');
                ++sound;
            }
        }
        at = end + 1;
    }
    return kCells - sound;
}

int readField(const char *path, Cells &cells) {
    // Plain system calls: no stream buffer is allocated, here or at the end.
    std::size_t length = 0;
    const int file = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat status {};
    if (file >= 0 && fstat(file, &status) == 0 && S_ISREG(status.st_mode)) {
        for (;;) {
            const ssize_t got = read(file, fileBuffer + length, sizeof fileBuffer - length);
            if (got <= 0 || (length += got) == sizeof fileBuffer)
                break;
        }
    }
    if (file >= 0)
        close(file);
    return parseField(fileBuffer, length, cells);
}

bool fieldFileHolds(const char *path, const Cells &cells) {
    static Cells held;
    if (std::all_of(cells, cells + kCells, [](std::uint8_t cell) { return cell == 0; }))
        return false;
    readField(path, held);
    return std::memcmp(held, cells, sizeof held) == 0;
}

bool writeField(const char *path, const Cells &cells) {
    constexpr int kLine = kColumns + 2;
    char text[kRows * kLine];
    for (int row = 0; row < kRows; ++row) {
        char *line = text + row * kLine;
        for (int column = 0; column < kColumns; ++column)
            line[column] = static_cast<char>('0' + cells[row * kColumns + column]);
        line[kColumns] = '\r';
        line[kColumns + 1] = '\n';
    }
    // Never through what lies under the name: a link is removed, not
    // followed, and the file is made afresh or not at all.
    unlink(path);
    return writeAndClose(open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644),
                         text, sizeof text);
}

bool writeAnswer(const char *path, int colour) {
    char text[16];
    const int length = std::snprintf(text, sizeof text, "%d\r\n", colour);
    return writeAndClose(open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644), text,
                         static_cast<std::size_t>(length));
}

}  // namespace deep
