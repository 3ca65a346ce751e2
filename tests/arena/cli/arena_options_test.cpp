/*
 * Checks how a command line becomes ArenaOptions, and what the error says when the line is
 * refused. The tests of single options go through parse(), which returns both together; an empty
 * error means success, so it is checked before the options are read. The cases cover defaults,
 * both spellings of a value, ranges, words that look like options, and the modes that give the
 * bare words another meaning. Two tests hold the help text against the options and their defaults,
 * and a table of bad lines closes the set.
 */
#include "arena/cli/arena_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace arena {
namespace {

struct Parsed {
    ArenaOptions options;
    std::string error;  // empty when the command line was good
};

// A refused line must leave a message, since the tests tell success from failure by the error
// alone. The check is an EXPECT because the ASSERT macros return without a value and cannot stand
// in a function that returns Parsed.
Parsed parse(const std::vector<std::string> &args) {
    Parsed parsed;
    if (!parseArenaOptions(args, &parsed.options, &parsed.error)) {
        EXPECT_FALSE(parsed.error.empty()) << "a refused line says why";
    }
    return parsed;
}

TEST(ArenaOptions, DefaultsAreTheReferees) {
    const Parsed parsed = parse({"stupid", "./bot"});
    ASSERT_EQ(parsed.error, "");
    const ArenaOptions &options = parsed.options;
    EXPECT_EQ(options.players, (std::vector<std::string>{"stupid", "./bot"}));
    EXPECT_EQ(options.limits.startLimitMs, 30000);
    EXPECT_EQ(options.limits.moveLimitMs, 3000);
    EXPECT_EQ(options.seed, 1u);
    EXPECT_EQ(options.games, 2);
    // The flag tells the default of 2 from a 2 that the user asked for; the number alone cannot.
    EXPECT_FALSE(options.gamesGiven);
    EXPECT_EQ(options.jobs, 0);
    EXPECT_EQ(options.shard, (Shard{1, 1}));
    EXPECT_FALSE(options.json);
    EXPECT_FALSE(options.merge);
    EXPECT_TRUE(options.sandbox);
    EXPECT_FALSE(options.sandboxGiven);
}

TEST(ArenaOptions, TheSandboxIsTheDefaultAndMayBeNamedOrRefused) {
    const struct {
        std::vector<std::string> args;
        bool sandbox;
        bool given;
    } cases[] = {
        {{"a", "b"}, true, false},
        {{"--sandbox", "a", "b"}, true, true},
        {{"--no-sandbox", "a", "b"}, false, true},
    };
    // The first two cases end in the same setting and differ only in `given`, which records that
    // the user named it.
    for (const auto &c : cases) {
        const Parsed parsed = parse(c.args);
        ASSERT_EQ(parsed.error, "") << c.args.front();
        EXPECT_EQ(parsed.options.sandbox, c.sandbox) << c.args.front();
        EXPECT_EQ(parsed.options.sandboxGiven, c.given) << c.args.front();
    }
    EXPECT_EQ(parse({"--sandbox", "--no-sandbox", "a", "b"}).error,
              "options '--sandbox' and '--no-sandbox' do not go together");
}

TEST(ArenaOptions, ReadsEveryOptionInBothSpellings) {
    // The same command line is built twice, once with each value as a word of its own and once
    // joined by '=', and must give the same options.
    for (const bool joined : {false, true}) {
        const auto option = [joined](const std::string &name, const std::string &value) {
            return joined ? std::vector<std::string>{name + "=" + value}
                          : std::vector<std::string>{name, value};
        };
        // One player goes before the options and one after them, so the two kinds of word may mix.
        // The later one holds a space and must stay one player, not become two.
        std::vector<std::string> args = {"a"};
        for (const auto &pair :
             std::vector<std::pair<std::string, std::string>>{{"--games", "7"},
                                                              {"--seed", "4294967295"},
                                                              {"--map", "m1"},
                                                              {"--map", "m2"},
                                                              {"--jobs", "3"},
                                                              {"--shard", "2/5"},
                                                              {"--start-limit", "500"},
                                                              {"--move-limit", "250"},
                                                              {"--out", "records"},
                                                              {"--stderr-limit", "0"},
                                                              {"--title", "Spring cup"}}) {
            // This is one word or two, depending on the spelling. Since --map comes up twice, both
            // of its values must be kept, in order.
            const auto words = option(pair.first, pair.second);
            args.insert(args.end(), words.begin(), words.end());
        }
        args.push_back("--json");
        args.push_back("python3 bot.py");
        SCOPED_TRACE(joined ? "--name=value" : "--name value");
        const Parsed parsed = parse(args);
        ASSERT_EQ(parsed.error, "");
        const ArenaOptions &options = parsed.options;
        EXPECT_EQ(options.players, (std::vector<std::string>{"a", "python3 bot.py"}));
        EXPECT_EQ(options.games, 7);
        EXPECT_TRUE(options.gamesGiven);
        EXPECT_EQ(options.seed, 4294967295u);
        EXPECT_EQ(options.maps, (std::vector<std::string>{"m1", "m2"}));
        EXPECT_EQ(options.jobs, 3);
        EXPECT_EQ(options.shard, (Shard{2, 5}));
        EXPECT_EQ(options.limits.startLimitMs, 500);
        EXPECT_EQ(options.limits.moveLimitMs, 250);
        EXPECT_EQ(options.outDir, "records");
        // Zero is a good value here, while --move-limit 0 is refused among the bad lines below.
        EXPECT_EQ(options.limits.stderrLimit, 0u);
        EXPECT_EQ(options.title, "Spring cup");
        EXPECT_TRUE(options.json);
    }
}

// Every number in an option's range is taken, however many digits it has,
// and the first one past it is not.
TEST(ArenaOptions, NumbersReachTheEndsOfTheirRanges) {
    // The first value is 2^62 - 1, the second is 1000000 behind a row of zeros, and the third is
    // 2^32 - 1. The zeros show that the number is judged, not the length of its text.
    const Parsed parsed = parse({"--stderr-limit", "4611686018427387903", "--games",
                                 "0000000000000000001000000", "--seed", "4294967295", "a", "b"});
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.options.limits.stderrLimit, 4611686018427387903u);
    EXPECT_EQ(parsed.options.games, 1000000);
    EXPECT_EQ(parsed.options.seed, 4294967295u);
    // The first two values are one past their range. The last is 2^64 + 1: cut to 64 bits it would
    // be 1, a good number of games, so the overflow has to be noticed while reading.
    for (const auto &[name, past] :
         {std::pair<std::string, std::string>{"--stderr-limit", "4611686018427387904"},
          {"--games", "1000001"},
          {"--games", "18446744073709551617"}}) {
        const std::string error = parse({name, past, "a", "b"}).error;
        EXPECT_NE(error.find("'" + name + "' takes a whole number"), std::string::npos)
            << name << " " << past << " gave: " << error;
    }
}

TEST(ArenaOptions, DoubleDashEndsTheOptions) {
    // --games 4 stands before the bare -- and is read as an option; --json stands after it, so it
    // is a player and must leave the json setting alone.
    const Parsed parsed = parse({"--games", "4", "--", "--json", "-x"});
    ASSERT_EQ(parsed.error, "");
    EXPECT_FALSE(parsed.options.json);
    EXPECT_EQ(parsed.options.players, (std::vector<std::string>{"--json", "-x"}));
}

TEST(ArenaOptions, ValuesMayLookLikeOptionsAndKeepTheirBytes) {
    // A command in bytes that are no valid UTF-8 reaches the program as given.
    const std::string latin = "./spieler-\xe4\xf6\xfc";
    // The word after --map is taken as its value even with a leading dash, and the joined form
    // keeps everything behind the '='.
    const Parsed parsed = parse({"--map", "-odd.map", "--out=-records", latin, "stupid"});
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.options.maps, (std::vector<std::string>{"-odd.map"}));
    EXPECT_EQ(parsed.options.outDir, "-records");
    EXPECT_EQ(parsed.options.players, (std::vector<std::string>{latin, "stupid"}));
}

TEST(ArenaOptions, MergeTakesFilesInsteadOfPlayers) {
    // One file stands before --merge, so bare words can be sorted into files or players only once
    // the whole line has been read.
    const Parsed parsed = parse({"a.jsonl", "--merge", "b.jsonl"});
    ASSERT_EQ(parsed.error, "");
    EXPECT_TRUE(parsed.options.merge);
    EXPECT_EQ(parsed.options.mergeFiles, (std::vector<std::string>{"a.jsonl", "b.jsonl"}));
    EXPECT_TRUE(parsed.options.players.empty());
}

TEST(ArenaOptions, ReviewJudgesARunOrTheRecordsOfOne) {
    // With --out the bare words are players, so reviewDir stays empty.
    const Parsed run = parse({"--review", "--out", "records", "a", "b"});
    ASSERT_EQ(run.error, "");
    EXPECT_TRUE(run.options.review);
    EXPECT_EQ(run.options.reviewDir, "");
    EXPECT_EQ(run.options.players, (std::vector<std::string>{"a", "b"}));
    // Without --out, a single bare word is the folder of records instead, and it may stand before
    // the option that gives it this meaning.
    const Parsed records = parse({"records", "--jobs", "3", "--review"});
    ASSERT_EQ(records.error, "");
    EXPECT_EQ(records.options.reviewDir, "records");
    EXPECT_EQ(records.options.jobs, 3);
    EXPECT_TRUE(records.options.players.empty());
}

TEST(ArenaOptions, ReadsTheResultsFileAndTheSprt) {
    // Both bounds come in one word, -5,2.5, whose leading minus does not make it an option; 1e-2
    // is read as 0.01.
    const Parsed parsed = parse({"--results", "r.jsonl", "--sprt", "-5,2.5", "--sprt-alpha", "0.1",
                                 "--sprt-beta=1e-2", "a", "b"});
    ASSERT_EQ(parsed.error, "");
    const ArenaOptions &options = parsed.options;
    EXPECT_EQ(options.resultsFile, "r.jsonl");
    // This has to be an ASSERT: the lines below dereference sprt, so the test must stop here if it
    // is unset.
    ASSERT_TRUE(options.sprt);
    EXPECT_DOUBLE_EQ(options.sprt->elo0, -5.0);
    EXPECT_DOUBLE_EQ(options.sprt->elo1, 2.5);
    EXPECT_DOUBLE_EQ(options.sprt->alpha, 0.1);
    EXPECT_DOUBLE_EQ(options.sprt->beta, 0.01);
    EXPECT_EQ(options.games, kDefaultSprtGames) << "an SPRT plays until it decides";
    // A number of games given by hand takes the place of the SPRT's default.
    EXPECT_EQ(parse({"--sprt", "0,5", "--games", "40", "a", "b"}).options.games, 40);

    const Parsed merge = parse({"--merge", "--allow-incomplete", "--combine", "x.jsonl"});
    ASSERT_EQ(merge.error, "");
    EXPECT_TRUE(merge.options.allowIncomplete);
    EXPECT_TRUE(merge.options.combine);
}

TEST(ArenaOptions, HelpAndVersionNeedNoPlayers) {
    for (const char *flag : {"--help", "-h", "--version"}) {
        const Parsed parsed = parse({flag});
        EXPECT_EQ(parsed.error, "") << flag;
        // The std::string makes this a comparison of text; two plain char pointers would be
        // compared by address.
        EXPECT_EQ(parsed.options.help, flag != std::string("--version")) << flag;
        EXPECT_EQ(parsed.options.version, flag == std::string("--version")) << flag;
    }
    EXPECT_EQ(parse({"--version=1"}).error, "option '--version' takes no value");
}

TEST(ArenaOptions, HelpNamesEveryOption) {
    const std::string help = arenaHelp();
    for (const char *option : {"--games",        "--seed",       "--map",
                               "--jobs",         "--shard",      "--start-limit",
                               "--move-limit",   "--json",       "--out",
                               "--stderr-limit", "--title",      "--merge",
                               "--review",       "--results",    "--sprt",
                               "--sprt-alpha",   "--sprt-beta",  "--allow-incomplete",
                               "--combine",      "--no-sandbox", "--sandbox",
                               "--rerun",        "--turn",       "--player",
                               "--field",        "--check",      "--help"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
    EXPECT_NE(help.find("--version"), std::string::npos);
    EXPECT_NE(help.find("--seed 1"), std::string::npos) << "the referee's own field";
    EXPECT_NE(help.find("Bradley-Terry"), std::string::npos) << "the rating's method";
}

// The help states the defaults that the limits take: the two may not part.
TEST(ArenaOptions, HelpGivesTheDefaultsOfTheLimits) {
    const std::string help = arenaHelp();
    // The expected numbers come from a default-built ProgramLimits, so changing a default fails
    // this test until the help says the same.
    const ProgramLimits limits;
    const std::vector<std::pair<std::string, unsigned long long>> defaults = {
        {"--start-limit", limits.startLimitMs}, {"--move-limit", limits.moveLimitMs},
        {"--stderr-limit", limits.stderrLimit}, {"--disk-limit", limits.diskMiB},
        {"--memory-limit", limits.memoryMiB},   {"--cpu-limit", limits.cpuSeconds},
        {"--file-limit", limits.fileMiB},       {"--process-limit", limits.processes},
        {"--sandbox-uid", limits.uidBase}};
    for (const auto &[option, value] : defaults) {
        // An option's entry starts on a new line after two spaces. The space behind the name keeps
        // a longer name with the same beginning from matching.
        const std::size_t at = help.find("\n  " + option + " ");
        ASSERT_NE(at, std::string::npos) << option;
        // The entry runs up to the next option. The search starts at `at + 1` so that it does not
        // find this entry's own start again. For the last entry it returns npos, and substr cuts
        // the huge length to the end of the text.
        const std::string text = help.substr(at, help.find("\n  --", at + 1) - at);
        EXPECT_NE(text.find("(default " + std::to_string(value) + ")"), std::string::npos)
            << option << " says:" << text;
    }
}

TEST(ArenaOptions, ARerunTakesItsTurnAndThePlaySettingsGiven) {
    const Parsed parsed = parse({"--rerun", "site/game-000004", "--turn", "37", "--player",
                                 "./bot-v2", "--move-limit", "5000", "--json"});
    ASSERT_TRUE(parsed.error.empty()) << parsed.error;
    EXPECT_EQ(parsed.options.rerun, "site/game-000004");
    EXPECT_EQ(parsed.options.turn, 37);
    EXPECT_EQ(parsed.options.rerunPlayer, "./bot-v2");
    EXPECT_EQ(parsed.options.limits.moveLimitMs, 5000);
    // The record's settings hold for what is not given.
    EXPECT_EQ(parsed.options.given.count("move-limit"), 1U);
    EXPECT_EQ(parsed.options.given.count("start-limit"), 0U);

    // A check takes one program or several, whereas an ordinary run with fewer than two players is
    // refused in the table below.
    const Parsed check = parse({"--check", "--games", "20", "a", "b", "c"});
    ASSERT_TRUE(check.error.empty()) << check.error;
    EXPECT_TRUE(check.options.check);
    EXPECT_EQ(check.options.players, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(parse({"--check", "./bot"}).error.empty()) << "one program is enough";
}

struct BadLine {
    std::vector<std::string> args;
    std::string error;  // a part of the message that says what was wrong
};

TEST(ArenaOptions, BadCommandLinesSayWhatWasWrong) {
    // Many of the refused values lie just past an edge or break the form: in a shard I/N, 0/2
    // starts too low and 3/2 goes past N, and 2x has text behind its number. The two bounds of
    // --sprt may not be equal, and nan is no bound. Other lines join words that are good alone but
    // not together, such as --sprt with three players, or lack a partner, such as --combine
    // without --merge.
    const std::vector<BadLine> cases = {
        {{"--frobnicate", "a", "b"}, "unknown option '--frobnicate'"},
        {{"-x", "a", "b"}, "unknown option '-x'"},
        {{"-games", "4", "a", "b"}, "unknown option '-games'"},
        {{"a", "b", "--gam", "4"}, "unknown option '--gam'"},
        {{"a", "b", "--games"}, "'--games' needs a value"},
        {{"a", "b", "--games", "many"}, "'--games' takes a whole number"},
        {{"a", "b", "--games", "0"}, "'--games' takes a whole number"},
        {{"a", "b", "--games", "-2"}, "'--games' takes a whole number"},
        {{"a", "b", "--jobs", "2x"}, "'--jobs' takes a whole number"},
        {{"a", "b", "--seed", "4294967296"}, "'--seed' takes a whole number"},
        {{"a", "b", "--move-limit", "0"}, "'--move-limit' takes a whole number"},
        {{"a", "b", "--start-limit="}, "'--start-limit' takes a whole number"},
        {{"a", "b", "--shard", "3/2"}, "'--shard' takes I/N"},
        {{"a", "b", "--shard", "0/2"}, "'--shard' takes I/N"},
        {{"a", "b", "--shard", "2"}, "'--shard' takes I/N"},
        {{"a", "b", "--json=yes"}, "'--json' takes no value"},
        {{"a", "b", "--map", ""}, "'--map' needs a file name"},
        {{}, "at least two players are needed, 0 given"},
        {{"stupid"}, "at least two players are needed, 1 given"},
        {{"stupid", "human"}, "\"human\" cannot play"},
        {{"--merge"}, "--merge needs at least one file"},
        {{"a", "b", "--results="}, "'--results' needs a file name"},
        {{"a", "b", "--sprt", "5,5"}, "'--sprt' takes ELO0,ELO1"},
        {{"a", "b", "--sprt", "0,2000"}, "'--sprt' takes ELO0,ELO1"},
        {{"a", "b", "--sprt", "0,nan"}, "'--sprt' takes ELO0,ELO1"},
        {{"a", "b", "--sprt", "0,20", "--sprt-beta", "0"}, "'--sprt-beta' takes an error rate"},
        {{"a", "b", "--sprt-alpha", "0.1"}, "'--sprt-alpha' goes with --sprt"},
        {{"a", "b", "c", "--sprt", "0,20"}, "give exactly two players, not 3"},
        {{"a", "b", "--sprt", "0,20", "--shard", "1/4"}, "cannot be split into shards"},
        {{"a", "b", "--sprt", "0,20", "--games", "300000"}, "--games may be at most 200000"},
        {{"a", "b", "--combine"}, "'--combine' goes with --merge"},
        {{"--merge", "x", "--sprt", "0,20"}, "'--sprt' does not go with --merge"},
        {{"--review", "a", "b"}, "give --out DIR too, or one DIR alone"},
        {{"--review", "--games", "4", "records"}, "'--games' does not go with --review DIR"},
        {{"--review", "--merge", "x"}, "'--review' does not go with --merge"},
    };
    for (const BadLine &bad : cases) {
        // Brackets around each word keep an empty argument visible in the failure text, as [], and
        // show where a word with a space ends.
        std::string line;
        for (const std::string &arg : bad.args)
            line += "[" + arg + "] ";
        const Parsed parsed = parse(bad.args);
        // Only a part of the message is compared, so the wording around it may change without
        // touching the table.
        EXPECT_NE(parsed.error.find(bad.error), std::string::npos)
            << line << "gave: " << parsed.error;
        EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace arena
