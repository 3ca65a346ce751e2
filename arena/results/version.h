#pragma once

namespace arena {

// The project's version, as the build gives it; every summary records it.
const char *arenaVersion();

}  // namespace arena
