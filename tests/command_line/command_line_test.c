/* The command-line header built as C, as the launcher's sandbox needs it,
   and checked against tables at the edges: every failure is printed, and
   any makes the status 1. */
#include "command_line/command_line.h"

#include <limits.h>
#include <stdio.h>

static int failures = 0;

static void check(bool ok, const char *what, const char *text) {
    if (!ok) {
        fprintf(stderr, "%s: '%s'\n", what, text);
        ++failures;
    }
}

static void numbers(void) {
    static const struct {
        const char *text;
        unsigned long long low, high;
        bool whole; /* taken by tincta_whole_number */
        unsigned long long value;
        int leading; /* the digits tincta_leading_number takes, -1: none */
    } cases[] = {
        {"0", 0, 9, true, 0, 1},
        {"9", 0, 9, true, 9, 1},
        {"10", 0, 9, false, 0, -1},
        {"0", 1, 9, false, 0, -1},
        {"007", 0, 9, true, 7, 3},
        {"18446744073709551615", 0, ULLONG_MAX, true, ULLONG_MAX, 20},
        {"18446744073709551616", 0, ULLONG_MAX, false, 0, -1},
        {"5x", 0, 9, false, 0, 1},
        {"5 ", 0, 9, false, 0, 1},
        {"4-7", 0, 9, false, 0, 1},
        {"", 0, 9, false, 0, -1},
        {"+5", 0, 9, false, 0, -1},
        {"-0", 0, 9, false, 0, -1},
        {" 5", 0, 9, false, 0, -1},
        {"x5", 0, 9, false, 0, -1},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        unsigned long long value = 12345;
        const bool whole = tincta_whole_number(cases[i].text, cases[i].low, cases[i].high, &value);
        check(whole == cases[i].whole, "whole number", cases[i].text);
        check(!whole || value == cases[i].value, "whole number's value", cases[i].text);
        check(whole || value == 12345, "whole number refused, but value set", cases[i].text);
        const char *end = NULL;
        const bool leading =
            tincta_leading_number(cases[i].text, cases[i].low, cases[i].high, &value, &end);
        check(leading == (cases[i].leading >= 0), "leading number", cases[i].text);
        check(!leading || end == cases[i].text + cases[i].leading, "leading number's end",
              cases[i].text);
    }
    check(!tincta_whole_number(NULL, 0, 9, &(unsigned long long){0}), "no text", "(null)");
}

enum { kDepth = 256, kVerbose };

static const struct option kOptions[] = {
    {"depth", required_argument, NULL, kDepth},
    {"verbose", no_argument, NULL, kVerbose},
    {NULL, 0, NULL, 0},
};

/* Reads the one option of {"prog", word[, value]} and says which option the
   header takes it for, or NULL. */
static const struct option *read_one(const char *word, const char *value) {
    char program[] = "prog";
    char first[64];
    char second[64];
    snprintf(first, sizeof first, "%s", word);
    snprintf(second, sizeof second, "%s", value ? value : "");
    char *argv[] = {program, first, value ? second : NULL, NULL};
    opterr = 0;
    optind = 0;
    const int reported = getopt_long(value ? 3 : 2, argv, "+:", kOptions, NULL);
    return reported == -1 ? NULL : tincta_option_in_full(kOptions, reported, argv[1]);
}

static void options(void) {
    static const struct {
        const char *word;
        const char *value;
        int val; /* of the option taken, 0: none */
    } cases[] = {
        {"--depth", "3", kDepth},
        {"--depth=3", NULL, kDepth},
        {"--depth", NULL, kDepth},         /* lacks its value: ':', still named in full */
        {"--verbose=yes", NULL, kVerbose}, /* a value it takes none of: '?' */
        {"--verbose", NULL, kVerbose},
        {"--dep", "3", 0},
        {"--dep=3", NULL, 0},
        {"--verb", NULL, 0},
        {"--depths", "3", 0},
        {"--frobnicate", NULL, 0},
        {"-d", NULL, 0},
        {"-", NULL, 0},
        {"depth", NULL, 0},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const struct option *taken = read_one(cases[i].word, cases[i].value);
        check((taken ? taken->val : 0) == cases[i].val, "option in full", cases[i].word);
    }
}

int main(void) {
    numbers();
    options();
    return failures == 0 ? 0 : 1;
}
