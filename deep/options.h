// The command line of the program: its time budget, a fixed depth for
// repeatable runs, and diagnostics on request.
#pragma once

namespace deep {

struct Options {
    int budgetMs = 1000;  // wall time per move, counted from process start
    int depth = 0;        // > 0: search exactly this deep, whatever the clock
    bool verbose = false;
};

enum class Parse { kRun, kHelp, kError };

// Reads argv[1..argc), which it leaves as it is; on kError, `error` holds one
// line (without its end) saying what was wrong. It uses getopt_long, whose
// state is global, and starts it afresh on every call.
Parse parseOptions(int argc, const char *const *argv, Options &options, char *error, int errorSize);

// The text of --help.
const char *usage();

}  // namespace deep
