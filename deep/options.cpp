/*
 * Walks the argument list once, left to right, and stores each setting in the caller's Options,
 * which keeps its earlier values for whatever is not named. A value may be the next argument or
 * follow an equals sign; both forms become one name and value before the option is looked up. The
 * first help request or bad argument ends the walk, and a setting given twice keeps the last
 * number.
 */
#include "options.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace deep {

namespace {

// usage() spells out both upper limits as plain text, so a change here needs the same change
// there.
constexpr int kMaxBudgetMs = 60000;
constexpr int kMaxDepth = 64;

// Digits must come first because strtol would also take leading spaces or a sign. `value` is
// written only on success.
bool parseNumber(const char *text, int low, int high, int &value) {
    if (!text || *text < '0' || *text > '9')
        return false;
    char *end = nullptr;
    // strtol leaves errno alone when it succeeds, so an old error would otherwise look like an
    // overflow.
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || v < low || v > high)
        return false;
    value = static_cast<int>(v);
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
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        const char *value = nullptr;
        const char *name = arg;
        char nameBuffer[32];
        // "--depth=8" has its equals sign at offset 7, giving the name "--depth" and the value
        // "8". An offset of at most 31 leaves room for the terminating zero.
        if (const char *equals = std::strchr(arg, '=');
            equals && std::strncmp(arg, "--", 2) == 0 && equals - arg < 32) {
            std::memcpy(nameBuffer, arg, equals - arg);
            nameBuffer[equals - arg] = '\0';
            name = nameBuffer;
            value = equals + 1;
        }
        const bool takesValue =
            std::strcmp(name, "--budget") == 0 || std::strcmp(name, "--depth") == 0;
        // "--depth=" has an empty value, not a null one, so it does not consume the next argument;
        // parseNumber then rejects it.
        if (takesValue && !value) {
            if (i + 1 >= argc) {
                std::snprintf(error, errorSize, "deep: %s needs a value; see deep --help", name);
                return Parse::kError;
            }
            value = argv[++i];
        } else if (!takesValue && value) {
            std::snprintf(error, errorSize, "deep: %s takes no value; see deep --help", name);
            return Parse::kError;
        }
        if (std::strcmp(name, "--help") == 0)
            return Parse::kHelp;
        if (std::strcmp(name, "--verbose") == 0) {
            options.verbose = true;
        } else if (std::strcmp(name, "--budget") == 0) {
            if (!parseNumber(value, 1, kMaxBudgetMs, options.budgetMs)) {
                std::snprintf(error, errorSize,
                              "deep: --budget wants milliseconds from 1 to %d, not '%s'",
                              kMaxBudgetMs, value);
                return Parse::kError;
            }
        } else if (std::strcmp(name, "--depth") == 0) {
            if (!parseNumber(value, 1, kMaxDepth, options.depth)) {
                std::snprintf(error, errorSize,
                              "deep: --depth wants a number of plies from 1 to %d, not '%s'",
                              kMaxDepth, value);
                return Parse::kError;
            }
        } else {
            std::snprintf(error, errorSize, "deep: unknown argument '%s'; see deep --help", arg);
            return Parse::kError;
        }
    }
    return Parse::kRun;
}

}  // namespace deep
