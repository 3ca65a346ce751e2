#pragma once

#include <string>
#include <string_view>

namespace arena {

// A file of the records written whole or not at all: its bytes go to a
// temporary name beside it (".NAME.part-XXXXXX" in the same folder), which
// is renamed to NAME only once every byte is written. A reader, or a run
// that a full disk or a kill stopped, finds the old file or the new one,
// never part of one; what a failed write leaves goes with the object.
class WholeFile {
public:
    explicit WholeFile(std::string path);
    // Through `partPath`, a temporary name that the caller owns, rather than
    // one of its own.
    WholeFile(std::string path, std::string partPath);
    ~WholeFile();
    WholeFile(const WholeFile &) = delete;
    WholeFile &operator=(const WholeFile &) = delete;

    // Appends `bytes`; false once anything failed.
    bool write(std::string_view bytes);
    // Puts the file in place. False, with `error` saying why ("cannot write
    // 'PATH': No space left on device"), when any of it failed.
    bool commit(std::string *error);

private:
    std::string path;
    std::string partPath;
    int descriptor = -1;
    int failure = 0;  // the errno of the first failure
};

// Writes `text` to `path` through a WholeFile.
bool writeWhole(const std::string &path, std::string_view text, std::string *error);

// Whether `name` is that of a WholeFile's temporary file, which only a
// writer that was stopped leaves behind.
bool isPartName(const std::string &name);

}  // namespace arena
