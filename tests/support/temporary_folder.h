#pragma once

#include <filesystem>
#include <string>

namespace tincta {

// A folder of its own under the system's temporary directory, made when the
// object is and removed with everything in it when the object goes.
class TemporaryFolder {
public:
    // The folder's name starts with `prefix`; path() is empty when it could
    // not be made.
    explicit TemporaryFolder(const std::string &prefix);
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder &) = delete;
    TemporaryFolder &operator=(const TemporaryFolder &) = delete;

    const std::filesystem::path &path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace tincta
