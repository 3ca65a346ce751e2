#pragma once

namespace arena {

// The arena's exit statuses besides 0, and 128 + the signal after an
// interrupt.
constexpr int kExitFailed = 1;  // the run could not go on
constexpr int kExitUsage = 2;   // bad usage
// A merge whose files do not hold every game that their runs planned.
constexpr int kExitIncomplete = 3;

}  // namespace arena
