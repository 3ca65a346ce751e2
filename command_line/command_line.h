/* Reading a command line's words strictly, for the programs that read theirs
   with getopt_long: the launcher, deep and its match tool, and the arena's
   numbers. Plain C and the C library only, so that the launcher, which runs
   inside the sandbox, needs nothing more for it. */
#ifndef TINCTA_COMMAND_LINE_H
#define TINCTA_COMMAND_LINE_H

#include <errno.h>
#include <getopt.h>
#include <stdbool.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

/* The long option of `options` (ended by an entry without a name) that
   getopt_long has just reported, if `word`, the word of the command line it
   read it from, names it in full: "--NAME" or "--NAME=VALUE". `reported` is
   what getopt_long returned; for '?' and ':' (a value that is missing, or
   given to an option that takes none) the option is the one that optopt
   names. NULL for an unknown option, a short one, and for any beginning of a
   name, which getopt_long takes too: an abbreviation would otherwise change
   its meaning when a later option comes to share its beginning. */
static inline const struct option *tincta_option_in_full(const struct option *options, int reported,
                                                         const char *word) {
    const int value = reported == '?' || reported == ':' ? optopt : reported;
    for (; options->name; ++options)
        if (options->val == value) {
            const size_t length = strlen(options->name);
            const bool whole = strncmp(word, "--", 2) == 0 &&
                               strncmp(word + 2, options->name, length) == 0 &&
                               (word[2 + length] == '\0' || word[2 + length] == '=');
            return whole ? options : NULL;
        }
    return NULL;
}

/* A decimal number at the start of `text`, from `low` to `high`: digits
   only, with no sign and no blank before them (which strtoull would take).
   Sets *value, and *end to the character after its last digit. */
static inline bool tincta_leading_number(const char *text, unsigned long long low,
                                         unsigned long long high, unsigned long long *value,
                                         const char **end) {
    if (!text || *text < '0' || *text > '9')
        return false;
    char *after = NULL;
    errno = 0;
    const unsigned long long parsed = strtoull(text, &after, 10);
    if (errno != 0 || parsed < low || parsed > high)
        return false;
    *value = parsed;
    *end = after;
    return true;
}

/* The same, with nothing after it. */
static inline bool tincta_whole_number(const char *text, unsigned long long low,
                                       unsigned long long high, unsigned long long *value) {
    const char *end = NULL;
    unsigned long long parsed = 0;
    if (!tincta_leading_number(text, low, high, &parsed, &end) || *end != '\0')
        return false;
    *value = parsed;
    return true;
}

#endif
