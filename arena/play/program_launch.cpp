/*
 * Builds the programs' base environment: a fixed PATH, and the arena's LANG unless unset or empty.
 */
#include "arena/play/program_launch.h"

#include <cstdlib>

namespace arena {

std::vector<std::string> baseEnvironment() {
    const char *language = std::getenv("LANG");
    return {"PATH=/usr/local/bin:/usr/bin:/bin",
            std::string("LANG=") + (language && *language ? language : "C.UTF-8")};
}

}  // namespace arena
