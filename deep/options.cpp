#include "deep/options.h"

#include "command_line/command_line.h"

#include <cstdio>

namespace deep {

namespace {

// usage() spells out both upper limits as plain text, so a change here needs the same change
// there.
constexpr int kMaxBudgetMs = 60000;
constexpr int kMaxDepth = 64;

// Values above every character: getopt_long reports an unknown short option
// by its character, which then can never be taken for one of these.
enum Option { kBudget = 256, kDepth, kVerbose, kHelp };

const option kOptions[] = {
    {"budget", required_argument, nullptr, kBudget},
    {"depth", required_argument, nullptr, kDepth},
    {"verbose", no_argument, nullptr, kVerbose},
    {"help", no_argument, nullptr, kHelp},
    {nullptr, 0, nullptr, 0},
};

bool parseNumber(const char *text, int low, int high, int &value) {
    unsigned long long parsed = 0;
    if (!tincta_whole_number(text, static_cast<unsigned long long>(low),
                             static_cast<unsigned long long>(high), &parsed))
        return false;
    value = static_cast<int>(parsed);
    return true;
}

}  // namespace

const char *usage() {
    return "Usage: deep [--budget MS] [--depth N] [--verbose]\n"
           "Plays one turn: reads the field from \"tincta.in\" in the current folder and\n"
           "writes the chosen colour to \"tincta.out\". It keeps the field as its move\n"
           "left it in \"deep.memory\" there: a field that is still just so at its next\n"
           "turn means the opponent is out, and then it takes the colour that gains most.\n"
           "\n"
           "  --budget MS  wall time for the whole run, start-up included, in\n"
           "               milliseconds (1..60000, default 1000)\n"
           "  --depth N    search exactly N plies (1..64) and ignore the clock; the same\n"
           "               field then always gives the same answer\n"
           "  --verbose    write the depth, value and node count of every iteration to\n"
           "               standard error\n"
           "  --help       show this text\n";
}

Parse parseOptions(int argc, const char *const *argv, Options &options, char *error,
                   int errorSize) {
    // "+": stop at the first word that is no option, so that argv is never
    // reordered; ":": a missing value comes back as ':'. Messages are this
    // function's own, and an optind of 0 starts getopt afresh for every call.
    opterr = 0;
    optind = 0;
    char *const *words = const_cast<char *const *>(argv);
    for (;;) {
        // Without short options every call reads the word at optind.
        const int at = optind == 0 ? 1 : optind;
        const int found = getopt_long(argc, words, "+:", kOptions, nullptr);
        if (found == -1) {
            // A word that is no option, or "--": deep takes no operands.
            if (at < argc) {
                std::snprintf(error, errorSize, "deep: unknown argument '%s'; see deep --help",
                              argv[at]);
                return Parse::kError;
            }
            return Parse::kRun;
        }
        const char *arg = argv[at];
        const option *known = tincta_option_in_full(kOptions, found, arg);
        if (!known) {
            std::snprintf(error, errorSize, "deep: unknown argument '%s'; see deep --help", arg);
            return Parse::kError;
        }
        const char *name = known->name;
        if (found == ':') {
            std::snprintf(error, errorSize, "deep: --%s needs a value; see deep --help", name);
            return Parse::kError;
        }
        if (found == '?') {
            // A known name that got a value with '=' though it takes none.
            std::snprintf(error, errorSize, "deep: --%s takes no value; see deep --help", name);
            return Parse::kError;
        }
        switch (found) {
        case kHelp:
            return Parse::kHelp;
        case kVerbose:
            options.verbose = true;
            break;
        case kBudget:
            if (!parseNumber(optarg, 1, kMaxBudgetMs, options.budgetMs)) {
                std::snprintf(error, errorSize,
                              "deep: --budget wants milliseconds from 1 to %d, not '%s'",
                              kMaxBudgetMs, optarg);
                return Parse::kError;
            }
            break;
        case kDepth:
            if (!parseNumber(optarg, 1, kMaxDepth, options.depth)) {
                std::snprintf(error, errorSize,
                              "deep: --depth wants a number of plies from 1 to %d, not '%s'",
                              kMaxDepth, optarg);
                return Parse::kError;
            }
            break;
        }
    }
}

}  // namespace deep
