/*
 * Hands out the version text that the build defines as TINCTA_VERSION.
 */
#include "arena/results/version.h"

namespace arena {

const char *arenaVersion() {
    return TINCTA_VERSION;
}

}  // namespace arena
