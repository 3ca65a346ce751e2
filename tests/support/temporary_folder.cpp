/*
 * Creates a uniquely named folder and deletes it with its owner.
 */
#include "tests/support/temporary_folder.h"

#include <stdlib.h>

namespace tincta {

TemporaryFolder::TemporaryFolder(const std::string &prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp replaces the X characters in place, so pattern then holds the real name.
    if (::mkdtemp(pattern.data()))
        path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    if (!path_.empty())
        std::filesystem::remove_all(path_, ignored);
}

}  // namespace tincta
