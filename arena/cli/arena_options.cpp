/*
 * Reads the command line into ArenaOptions, refuses what does not fit together, and makes the
 * run's plan from the result. A Reader checks the spelling against the kOptions table, lets Qt
 * parse, reads and bounds the values, and then sorts out what the remaining words mean: players,
 * files to merge, a directory to review or none at all. Each step returns false with one message
 * in error, and the first failure ends the reading. The steps build on each other, so their order
 * matters.
 */
#include "arena/cli/arena_options.h"

#include "command_line/command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <set>

namespace arena {

namespace {

// The options, and the name of the value each takes; a flag takes none.
struct OptionSpec {
    // Without the leading dashes, as Qt wants it and as findOption compares it.
    const char *name;
    // Null marks a flag. checkSpellings and the registration in read both go by this, so they
    // cannot disagree on which options take a value.
    const char *value;
};

// One option a line, so that the table reads as a list.
// clang-format off
constexpr OptionSpec kOptions[] = {
    {"help", nullptr},
    {"version", nullptr},
    {"json", nullptr},
    {"merge", nullptr},
    {"review", nullptr},
    {"sandbox", nullptr},
    {"no-sandbox", nullptr},
    {"skip-cut", nullptr},
    {"allow-incomplete", nullptr},
    {"combine", nullptr},
    {"games", "N"},
    {"seed", "S"},
    {"map", "FILE"},
    {"jobs", "N"},
    {"shard", "I/N"},
    {"start-limit", "MS"},
    {"move-limit", "MS"},
    {"out", "DIR"},
    {"title", "TEXT"},
    {"results", "FILE"},
    {"stderr-limit", "B"},
    {"sprt", "ELO0,ELO1"},
    {"sprt-alpha", "A"},
    {"sprt-beta", "B"},
    {"memory-limit", "M"},
    {"cpu-limit", "S"},
    {"file-limit", "M"},
    {"process-limit", "N"},
    {"sandbox-uid", "U"},
    {"disk-limit", "M"},
    {"env", "NAME"},
    {"rerun", "RECORD"},
    {"turn", "K"},
    {"player", "COMMAND"},
    {"field", "DIR"},
    {"check", nullptr},
};
// clang-format on

const OptionSpec *findOption(const std::string &name) {
    // Only a whole name matches; a shortened "--game" is unknown. The pointer leads into the
    // constant table and stays valid.
    for (const OptionSpec &spec : kOptions)
        if (name == spec.name)
            return &spec;
    return nullptr;
}

// Arguments are bytes, not text: a command or a path that is not valid in
// the locale's encoding must reach the file system as it was typed, so each
// byte stands for one character on its way through the parser.
QString bytes(const std::string &text) {
    // Latin-1 maps the bytes 0 to 255 to the characters with the same numbers. The two UTF-8 bytes
    // C3 A9 thus become two characters, and not one, but come back as the same two bytes.
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Exact only for characters up to 255, which is what the other overload makes. Text from another
// source may hold characters that Latin-1 cannot carry.
std::string bytes(const QString &text) {
    return text.toLatin1().toStdString();
}

// A whole decimal number in [low, high], nothing before or after it.
std::optional<long long> wholeNumber(const std::string &text, long long low, long long high) {
    // Both bounds are cast to unsigned, so low must not be negative. The result fits a long long
    // because it is at most high.
    unsigned long long value = 0;
    if (!tincta_whole_number(text.c_str(), static_cast<unsigned long long>(low),
                             static_cast<unsigned long long>(high), &value))
        return std::nullopt;
    return static_cast<long long>(value);
}

// A decimal number such as "-5", "0.05" or "1e-3", nothing before or after
// it.
std::optional<double> decimalNumber(const std::string &text) {
    // strtod alone would also take leading blanks, "inf", "nan" and hexadecimal numbers; the list
    // of characters shuts these out first.
    if (text.empty() || text.size() > 32 ||
        text.find_first_not_of("0123456789+-.eE") != std::string::npos)
        return std::nullopt;
    char *end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The end must be reached, so that "5e" or "1-2" is not read as its first digits. A number too
    // large for a double, such as "1e999", comes back infinite and is refused as well.
    if (end != text.c_str() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Holds the state of one reading: the caller's arguments, options and error by reference, and the
// Qt parser. The references must outlive it. read is meant to be called once, since it registers
// the options in the parser; has, text and number give an answer only after the parser has parsed.
class Reader {
public:
    Reader(const std::vector<std::string> &args, ArenaOptions &options, std::string &error)
        : args(args), options(options), error(error) {}

    bool read();

private:
    bool checkSpellings();
    bool readValues();
    bool readWords(const std::vector<std::string> &words);
    bool readRerun(const std::vector<std::string> &words);
    bool readSprt();
    bool checkCombinations();
    // name must be one from kOptions: Qt knows no other and would answer false, which would hide a
    // misspelt name here.
    bool has(const char *name) const { return parser.isSet(QString::fromLatin1(name)); }
    // When an option is repeated, Qt gives the last value: "--games 2 --games 6" means 6. Options
    // that collect their values use parser.values instead.
    std::string text(const char *name) const {
        return bytes(parser.value(QString::fromLatin1(name)));
    }
    template <typename T> bool number(const char *name, long long low, long long high, T &out);
    // Returns false whatever the message, so that a step can leave with "return fail(...)".
    bool fail(std::string message) {
        error = std::move(message);
        return false;
    }

    const std::vector<std::string> &args;
    ArenaOptions &options;
    std::string &error;
    QCommandLineParser parser;
};

// The parser reads what is well spelt; what it would take otherwise is
// refused here first, from the same table, in the arena's own words: a
// single dash before a word ("-games"), an unknown option, a value given
// to a flag, a missing value. QCommandLineParser cannot say these itself:
// it says them in words of its own ("Unknown option 'frob'.", "Missing
// value after '--games'."), and it reads "-games" as "--games" or as
// "-g -a -m -e -s", as its single-dash mode says, where the arena refuses
// it whole.
bool Reader::checkSpellings() {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        // After "--" everything is a plain word, even when it starts with a dash, so there is
        // nothing left to check.
        if (arg == "--")
            return true;
        // Words and a lone "-" are no options; -h is the one short option there is.
        if (arg.size() < 2 || arg[0] != '-' || arg == "-h")
            continue;
        if (arg.compare(0, 2, "--") != 0)
            return fail("unknown option '" + arg + "'; see --help");
        // Without "=" this is npos, and the substr below then takes the whole argument as the
        // name.
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        // Drops the two dashes. An argument such as "--=5" leaves an empty name, which is in no
        // table and so is unknown.
        const OptionSpec *spec = findOption(name.substr(2));
        if (!spec)
            return fail("unknown option '" + name + "'; see --help");
        if (!spec->value && equals != std::string::npos)
            return fail("option '" + name + "' takes no value");
        // The increment both looks for the value and steps over it, so a value is never checked as
        // an option: in "--sprt -5,5" the "-5,5" is taken as it stands. It does not run for a flag
        // or for the form with "=".
        if (spec->value && equals == std::string::npos && ++i >= args.size())
            return fail("option '" + name + "' needs a value; see --help");
    }
    return true;
}

// Reads one option into out, and leaves out alone when the option was not given, so that the
// default set before stays. Being absent is no failure. The caller must choose bounds that fit T,
// because the value is cast without another check.
template <typename T> bool Reader::number(const char *name, long long low, long long high, T &out) {
    if (!has(name))
        return true;
    const std::string value = text(name);
    const std::optional<long long> parsed = wholeNumber(value, low, high);
    // The message gives the bounds and the text as typed: "--games 0" is told that the number runs
    // from 1 to 1000000.
    if (!parsed)
        return fail(std::string("option '--") + name + "' takes a whole number from " +
                    std::to_string(low) + " to " + std::to_string(high) + ", not '" + value + "'");
    out = static_cast<T>(*parsed);
    return true;
}

// Runs the steps in order: spelling, Qt's parse, flags, values, then the words. Nothing of options
// may be relied on when this returns false, since earlier steps may have filled some of it.
bool Reader::read() {
    if (!checkSpellings())
        return false;
    // Registered from the same table that checkSpellings used, so an option added there is known
    // to both.
    for (const OptionSpec &spec : kOptions) {
        QStringList names{QString::fromLatin1(spec.name)};
        // "h" becomes a second name of the same option, so has("help") is true for -h too.
        if (std::string(spec.name) == "help")
            names.prepend(QStringLiteral("h"));
        parser.addOption(spec.value
                             ? QCommandLineOption(names, QString(), QString::fromLatin1(spec.value))
                             : QCommandLineOption(names));
    }
    // Single dashes other than -h have been refused by now; this mode only keeps Qt from splitting
    // a word into letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Qt takes the first entry of the list as the program's name and skips it, and args does not
    // hold one.
    QStringList list{QStringLiteral("arena")};
    for (const std::string &arg : args)
        list << bytes(arg);
    // parse, and not process, because process would print its message and end the whole program by
    // itself on an error.
    if (!parser.parse(list))
        return fail(bytes(parser.errorText()));

    // Remembers which options were typed, which the values alone cannot tell: a given value may
    // equal its default.
    for (const OptionSpec &spec : kOptions)
        if (has(spec.name))
            options.given.insert(spec.name);
    options.help = has("help");
    options.version = has("version");
    options.json = has("json");
    options.merge = has("merge");
    options.review = has("review");
    // Refused rather than letting the later one win, because the choice decides what rights the
    // programs get.
    if (has("sandbox") && has("no-sandbox"))
        return fail("options '--sandbox' and '--no-sandbox' do not go together");
    // The sandbox is on unless it was refused by name. sandboxGiven keeps apart a run that said
    // --sandbox from one that said nothing, as sandbox is true in both.
    options.sandbox = !has("no-sandbox");
    options.sandboxGiven = has("sandbox") || has("no-sandbox");
    options.skipCut = has("skip-cut");
    options.allowIncomplete = has("allow-incomplete");
    options.combine = has("combine");
    // Comes before the way out for --help, so "--help --games 0" is still an error.
    if (!readValues() || !readSprt())
        return false;
    // Help and version need no players, so the words are not looked at.
    if (options.help || options.version)
        return true;
    std::vector<std::string> words;
    for (const QString &word : parser.positionalArguments())
        words.push_back(bytes(word));
    // Any one of the four leads there, so that a lone --turn is told that it needs --rerun and not
    // that players are missing.
    if (has("rerun") || has("turn") || has("player") || has("field"))
        return readRerun(words);
    // readWords must come first, since checkCombinations counts the players that it stores.
    return readWords(words) && checkCombinations();
}

// A re-run plays one recorded turn: of the options, only those that set
// how a program plays go with it, and no players.
bool Reader::readRerun(const std::vector<std::string> &words) {
    // The message names the first of the three that was given, in the order turn, player, field.
    if (!has("rerun"))
        return fail(std::string("option '--") +
                    (has("turn")     ? "turn"
                     : has("player") ? "player"
                                     : "field") +
                    "' goes with --rerun RECORD; see --help");
    options.rerun = text("rerun");
    if (options.rerun.empty())
        return fail("option '--rerun' needs a game's record: its folder or its replay.json");
    if (!has("turn"))
        return fail("--rerun needs --turn K, the number of the turn to play again (as the replay "
                    "page shows it, #K)");
    // 0 is a turn of its own here, unlike the counts in readValues, which start at 1.
    if (!number("turn", 0, INT_MAX, options.turn))
        return false;
    if (has("player")) {
        options.rerunPlayer = text("player");
        if (options.rerunPlayer.empty())
            return fail("option '--player' needs a program's command text");
    }
    if (has("field")) {
        options.fieldDir = text("field");
        if (options.fieldDir.empty())
            return fail("option '--field' needs a directory name");
    }
    // The program comes from the record or from --player. A word left over is most likely a
    // command given without its option, so it is named in the message.
    if (!words.empty())
        return fail("--rerun plays the program of the record's turn, or --player COMMAND: give no "
                    "players, not '" +
                    words.front() + "'");
    // A list of what is allowed, not of what is refused: an option added to kOptions does not go
    // with --rerun until it is put in here too. The set is built once and then kept.
    for (const OptionSpec &spec : kOptions) {
        static const std::set<std::string> kGoesWith = {
            "rerun",         "turn",         "player",     "field",
            "json",          "start-limit",  "move-limit", "sandbox",
            "no-sandbox",    "memory-limit", "cpu-limit",  "file-limit",
            "process-limit", "sandbox-uid",  "disk-limit", "env"};
        if (has(spec.name) && kGoesWith.count(spec.name) == 0)
            return fail(std::string("option '--") + spec.name + "' does not go with --rerun");
    }
    return true;
}

// Fills options.sprt only when the bounds and both rates are good. Without --sprt it stays as it
// was, and the two rates alone are refused because nothing would use them.
bool Reader::readSprt() {
    if (!has("sprt")) {
        for (const char *name : {"sprt-alpha", "sprt-beta"})
            if (has(name))
                return fail(std::string("option '--") + name + "' goes with --sprt; see --help");
        return true;
    }
    const std::string value = text("sprt");
    // Splits at the first comma: "0,20" gives 0 and 20. In "0,20,30" the second part is "20,30",
    // which decimalNumber refuses because of its comma.
    const std::size_t comma = value.find(',');
    const auto elo0 =
        comma == std::string::npos ? std::nullopt : decimalNumber(value.substr(0, comma));
    const auto elo1 =
        comma == std::string::npos ? std::nullopt : decimalNumber(value.substr(comma + 1));
    // Equal bounds are refused too: the test chooses between two hypotheses, and they must differ.
    // The null checks come first, so the values are read only when both parsed.
    if (!elo0 || !elo1 || *elo0 >= *elo1 || std::fabs(*elo0) > 1000 || std::fabs(*elo1) > 1000)
        return fail("option '--sprt' takes ELO0,ELO1, two Elo differences from -1000 to 1000 "
                    "with ELO0 < ELO1 (e.g. 0,20), not '" +
                    value + "'");
    SprtSettings sprt;
    sprt.elo0 = *elo0;
    sprt.elo1 = *elo1;
    // Each name is paired with a pointer into the local sprt, so the loop writes the rate in
    // place. A rate that was not given keeps the default of SprtSettings.
    for (const auto &[name, rate] : {std::pair<const char *, double *>{"sprt-alpha", &sprt.alpha},
                                     std::pair<const char *, double *>{"sprt-beta", &sprt.beta}}) {
        if (!has(name))
            continue;
        const std::string given = text(name);
        const std::optional<double> parsed = decimalNumber(given);
        // 0.5 is allowed and 0 is not. A rate of 0 would ask for a test that never errs, which no
        // finite number of games can give.
        if (!parsed || *parsed <= 0.0 || *parsed > 0.5)
            return fail(std::string("option '--") + name +
                        "' takes an error rate above 0 and at most 0.5, not '" + given + "'");
        *rate = *parsed;
    }
    // Copied only now, after the last check that can fail.
    options.sprt = sprt;
    return true;
}

// Options that make sense only together, or only apart.
bool Reader::checkCombinations() {
    if (options.merge) {
        // These belong to playing games. For --check this is the only word the user gets, since
        // readWords leaves for --merge before it looks at that option.
        for (const char *name : {"results", "sprt", "check"})
            if (has(name))
                return fail(std::string("option '--") + name + "' does not go with --merge");
        return true;
    }
    // Reached only without --merge. Its third companion, --skip-cut, has already been refused in
    // readWords.
    for (const char *name : {"allow-incomplete", "combine"})
        if (has(name))
            return fail(std::string("option '--") + name + "' goes with --merge; see --help");
    if (options.sprt) {
        if (options.players.size() != 2)
            return fail("--sprt tests one player against another: give exactly two players, not " +
                        std::to_string(options.players.size()));
        // The test must see all pairs to know when to stop, and a shard would see only its own.
        if (options.shard.count != 1)
            return fail("--sprt decides as the pairs come in, so it cannot be split into shards");
        // A typed number is kept, even a small one; only the ordinary default, too small for such
        // a test, is replaced. The upper bound needs a check of its own because readValues allows
        // more games than a test may have.
        if (!options.gamesGiven)
            options.games = kDefaultSprtGames;
        else if (options.games > kMostSprtGames)
            return fail("with --sprt, --games may be at most " + std::to_string(kMostSprtGames) +
                        ", not " + std::to_string(options.games));
    }
    return true;
}

// Reads each option that carries a value and checks it by itself; what options mean together is
// mostly left to readWords and checkCombinations. It runs for every mode, so a bad number is
// refused even where the mode would not use it.
bool Reader::readValues() {
    // All the values in the order given, which counts because the maps are used in turn.
    for (const QString &map : parser.values(QStringLiteral("map"))) {
        if (map.isEmpty())
            return fail("option '--map' needs a file name");
        options.maps.push_back(bytes(map));
    }
    for (const QString &entry : parser.values(QStringLiteral("env"))) {
        const std::string text = bytes(entry);
        // Cut at the first "=", so "A=b=c" has the name A and the value "b=c". Without "=" the
        // whole text is the name.
        const std::string name = text.substr(0, text.find('='));
        // An empty name, as in "=x", and one that starts with a digit, as in "1A", are refused
        // before the characters are looked at.
        bool valid = !name.empty() && !(name[0] >= '0' && name[0] <= '9');
        // Compared with plain ranges and not with isalpha, whose answer depends on the locale. A
        // byte beyond ASCII therefore makes the name invalid on every machine.
        for (const char c : name)
            valid = valid && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                              (c >= '0' && c <= '9') || c == '_');
        if (!valid)
            return fail("option '--env' takes NAME or NAME=VALUE, NAME of letters, digits and "
                        "\"_\", not '" +
                        text + "'");
        // Kept whole, value included; runPlanOf hands it on to passEnvironment.
        options.environment.push_back(text);
    }
    if (has("out")) {
        options.outDir = text("out");
        if (options.outDir.empty())
            return fail("option '--out' needs a directory name");
    }
    if (has("title")) {
        // Needs outDir, so --out must be read above this. The order on the command line does not
        // matter.
        if (options.outDir.empty())
            return fail("option '--title' goes with --out, the run's page; see --help");
        options.title = text("title");
    }
    if (has("results")) {
        options.resultsFile = text("results");
        if (options.resultsFile.empty())
            return fail("option '--results' needs a file name");
    }
    if (has("shard")) {
        const std::string value = text("shard");
        const std::optional<Shard> shard = readShard(value);
        if (!shard)
            return fail("option '--shard' takes I/N with 1 <= I <= N, not '" + value + "'");
        options.shard = *shard;
    }
    // Lets checkCombinations tell a typed --games 2 from the default, which it may replace.
    options.gamesGiven = has("games");
    // The chain below stops at the first bad number, so the message names one option only. Of
    // these, the seed and the standard error's limit may be 0. The upper bound of the user ids
    // leaves 4096 ids above the base within 32 bits, so that ids counted up from it do not wrap
    // around.
    ProgramLimits &limits = options.limits;
    // Qt takes a negative wait as "wait for ever", so the limits start at 1.
    return number("games", 1, 1000000, options.games) &&
           number("seed", 0, UINT32_MAX, options.seed) && number("jobs", 1, 1024, options.jobs) &&
           number("move-limit", 1, INT_MAX, limits.moveLimitMs) &&
           number("start-limit", 1, INT_MAX, limits.startLimitMs) &&
           number("stderr-limit", 0, LLONG_MAX / 2, limits.stderrLimit) &&
           number("memory-limit", 1, 1LL << 40, limits.memoryMiB) &&
           number("cpu-limit", 1, 1LL << 40, limits.cpuSeconds) &&
           number("file-limit", 1, 1LL << 40, limits.fileMiB) &&
           number("process-limit", 1, 1LL << 40, limits.processes) &&
           number("disk-limit", 1, 1LL << 20, limits.diskMiB) &&
           number("sandbox-uid", 1, UINT32_MAX - 4096, limits.uidBase);
}

// Decides what the words are. The modes are tried from the most special to the plain run, and each
// returns as soon as it has taken the words, so a check placed further down does not hold for
// those above.
bool Reader::readWords(const std::vector<std::string> &words) {
    if (options.review && options.merge)
        return fail("option '--review' does not go with --merge");
    // One word alone, and no run: the records of an earlier run.
    if (options.review && words.size() == 1 && options.outDir.empty()) {
        // Only --jobs has a meaning when old records are reviewed. Others are refused by name, so
        // that nobody believes that a limit or a seed took effect.
        for (const OptionSpec &spec : kOptions)
            if (has(spec.name) && std::string(spec.name) != "review" &&
                std::string(spec.name) != "jobs")
                return fail(std::string("option '--") + spec.name +
                            "' does not go with --review DIR; see --help");
        // Its being set is what marks this mode: arenaMain tests reviewDir, while the review flag
        // is also true for a run that reviews its own games.
        options.reviewDir = words[0];
        if (options.reviewDir.empty())
            return fail("--review needs a directory name");
        return true;
    }
    // Left over here are --review without a word, or with several, and no --out: there would be no
    // records to keep the review in.
    if (options.review && options.outDir.empty())
        return fail("option '--review' keeps its review in the records of each game: give "
                    "--out DIR too, or one DIR alone to review the records in it");
    // The words are file names here. This stands before the loop over the players, so a file
    // called "human" can be merged.
    if (options.merge) {
        options.mergeFiles = words;
        if (words.empty())
            return fail("--merge needs at least one file of JSON lines; see --help");
        return true;
    }
    // Reached only when nothing is merged, where there are no files with a cut last line.
    if (options.skipCut)
        return fail("option '--skip-cut' goes with --merge; see --help");
    // Set here and not with the other flags in read, so it stays false for the modes that have
    // already returned.
    options.check = has("check");
    for (const std::string &word : words) {
        // The referee's "human" keeps the player a team already has; here no
        // team has one.
        if (word == "human")
            return fail(
                "\"human\" cannot play without a window; name \"stupid\" or a player program");
    }
    // Stored as typed; splitting a command or a NAME= in front of it is not done here.
    options.players = words;
    // One program is enough for a check, since it plays against prepared fields and not against
    // another player.
    if (options.check) {
        if (words.empty())
            return fail(
                "--check needs a player program to check, or the players of a run; see --help");
        return true;
    }
    if (words.size() < 2)
        return fail("at least two players are needed, " + std::to_string(words.size()) +
                    " given; see --help");
    return true;
}

}  // namespace

// Starts from fresh defaults, so nothing of an earlier reading stays in options. On false, error
// holds the message and options may be half filled; on true, error is left as it was.
bool parseArenaOptions(const std::vector<std::string> &args, ArenaOptions *options,
                       std::string *error) {
    *options = ArenaOptions();
    return Reader(args, *options, *error).read();
}

// Takes from the options what describes the games themselves. The players and the maps are not
// copied, so the caller has to see to them.
RunPlan runPlanOf(const ArenaOptions &options) {
    RunPlan run;
    // Rounds up to an even number, because each map is played once from each seat: 5 + 1 gives 6,
    // and 4 + 0 stays 4. The largest number allowed is even, so rounding does not pass it.
    run.gamesPerPair = options.games + options.games % 2;
    run.seed = options.seed;
    run.limits = options.limits;
    run.sandbox = options.sandbox;
    passEnvironment(options.environment, &run);
    run.sprt = options.sprt;
    run.shard = options.shard;
    return run;
}

// Written by hand and tied to nothing in the code. A new entry in kOptions, another default or
// another bound in readValues must be put into this text as well, or the help will say something
// else than the parser does. The raw string keeps its line breaks and ends with one, so it can be
// printed as it is.
std::string arenaHelp() {
    return R"(Usage: arena [OPTIONS] PLAYER PLAYER [PLAYER...]
   or: arena [--json] [--skip-cut] [--allow-incomplete] [--combine]
             [--out DIR [--title TEXT]] --merge FILE...
   or: arena [--jobs N] --review DIR
   or: arena --rerun RECORD --turn K [--player COMMAND] [--field DIR] [--json]
   or: arena --check [OPTIONS] PLAYER [PLAYER...]

Plays games of the colour-flooding game without a window, by the referee's
own rules, and prints who won and why. With two players it plays a match,
with more a round robin of all pairs. PLAYER is "stupid" (the built-in greedy
player) or the command text of a player program, as the referee's --first and
--second take it: blanks separate the program from its arguments, double
quotes group a word that holds blanks. NAME=PLAYER shows the player as NAME
(letters, digits, "-", "_", "."); a command whose first word holds "=" must
be named. An interpreter alone followed by a file, as in python3 bot.py
without quotes, is refused: quote them as one player, "python3 bot.py".
Before the first game each program plays a trial turn in exactly the seat
it plays in; one that gives no answer there stops the run. Each seat of
each game runs its program in a fresh folder of its own, so a word of the
command text that names an existing file relative to the current directory
(the program itself when it holds a "/", or a script it is given) is made
absolute first. A program gets a clean environment (PATH, HOME and TMPDIR
its folder, LANG), runs under a seccomp filter, on the processors of its
game's slot, in a sandbox of its seat (below), and nothing it starts
outlives its turn.

Every map is played twice, once from each seat, so that no player gains from
the corner it starts in; team 0 moves first.

Options:
  --games N          games per pair, rounded up to an even number (default 2;
                     with --map, two per map file)
  --seed S           map k of a pair is drawn by the referee's own generator
                     seeded with S + k (default 1). --seed 1 gives map 0 the
                     very field the referee starts with, since an unseeded
                     generator draws as one seeded with 1.
  --map FILE         play on this map file (a regular file with at least one
                     cell, a byte 1 to 6), read as "referee --map" reads it;
                     repeatable. The maps are used in turn, one for each two
                     games of a pair; --seed is then not used.
  --jobs N           games played side by side (default: one per CPU that the
                     arena may use, as its affinity mask says: 1 under
                     "taskset -c 0" or in a Slurm task of one CPU); the
                     results do not depend on it, the move times do
  --shard I/N        play only the I-th of N slices of the schedule (game g
                     belongs to slice g mod N + 1); combine the runs' JSON
                     lines with --merge
  --start-limit MS   how long a program may take to start (default 30000)
  --move-limit MS    how long it may then take to answer (default 3000)
  --json             JSON lines on standard output instead of the table: one
                     "game" object as each game ends, then one "summary"
  --results FILE     keep every game in FILE (JSON lines, appended as each
                     game ends, and a summary at the end), and play only the
                     planned games that FILE does not hold yet: the same
                     command after a crash or Ctrl-C plays what is missing,
                     one with a new player only its games. The table, the
                     summary and --out count every planned game in FILE.
                     One arena at a time may use FILE.
  --sprt ELO0,ELO1   with two players A and B: play map pairs until the
                     generalized SPRT accepts H0 (A is ELO0 Elo better than
                     B) or H1 (ELO1 better), or --games is reached (default
                     100000, at most 200000); games in flight then are
                     finished and counted
  --sprt-alpha A     the chance of accepting H1 when H0 holds (default 0.05)
  --sprt-beta B      the chance of accepting H0 when H1 holds (default 0.05)
  --out DIR          keep each game's records in DIR/game-NNNNNN/: "map.txt"
                     (loadable with "referee --map"), "replay.json",
                     "trace.txt" (the referee's trace lines of that game) and
                     "team0.stderr", "team1.stderr" (each program's standard
                     error, cut to --stderr-limit)
  --review           with --out: judge every move of every program with the
                     deep player's search at a fixed depth (the same numbers
                     on every machine, about a second a game of 160 turns)
                     and keep its costliest moves in each game's replay,
                     which its page marks. With one DIR alone and no
                     players, review the records of an earlier run in DIR
                     (or one game's folder), each rewritten whole, and tell
                     each program's costliest move; --jobs records at once
  --stderr-limit B   bytes kept of each program's standard error per game
                     (default 1048576)
  --title TEXT       with --out: the title of the run's page DIR/index.html
                     (default: the players and the date); the page is
                     written at the start and again as games end, at most
                     every few seconds, so that a run can be published as it
                     goes
  --disk-limit M     what each seat's folder may hold, in MiB, and 64 files
                     for each MiB (default 64); in a sandbox the folder is
                     its /tmp, a file system of that size
  --env NAME         pass NAME from the arena's environment to every program
                     (or NAME=VALUE, a value that counts in the games'
                     identity, recorded only as its SHA-256); repeatable
  --no-sandbox       run the programs without a sandbox, with the rights of
                     the user who runs the arena: they can read and change
                     that user's files, the arena's own included. Only for
                     programs you trust that far. By default (--sandbox)
                     every program runs in a sandbox (bubblewrap, Debian
                     package bubblewrap) of its seat: its own PID, network,
                     IPC and UTS namespaces and no network, only the
                     system's folders (/usr, /bin, /lib*, /etc) and its own
                     files read-only, a fresh /proc, the null and random
                     devices, its folder as its own bounded /tmp, and the
                     limits below. A run with programs that cannot make the
                     sandbox stops before the first game (exit 2); it never
                     runs a program without it unasked.
  --sandbox          the default: every program in a sandbox of its seat
  --memory-limit M   address space of each sandboxed process, in MiB
                     (default 2048), and memory of each seat as a whole where
                     the arena may make cgroups
  --cpu-limit S      CPU seconds of each sandboxed process (default 10)
  --file-limit M     largest file a sandboxed program writes, in MiB
                     (default 64)
  --process-limit N  processes and threads of each sandboxed seat
                     (default 128)
  --sandbox-uid U    as root, the programs of game slot s run as user and
                     group B + 2 s + team, B the start of the first block of
                     2048 user ids from U (default 1900000000) that no other
                     arena on the machine holds
  --merge FILE...    read JSON lines of earlier runs (e.g. of several shards)
                     and print the standings of all their games together; a
                     game found in several files counts once, one game with
                     two different outcomes is an error. The summaries'
                     plans say which games there must be: a merge that lacks
                     some names them and exits with status 3. With --out
                     DIR, DIR/index.html shows the merged run, its games
                     linking to the game pages found in DIR
  --skip-cut         with --merge: leave out a file's last line that was cut
                     short (a run that did not finish) instead of stopping
  --allow-incomplete
                     with --merge: merge files that lack planned games
  --combine          with --merge: merge files of different plans (other
                     players, games, maps or limits), counting each distinct
                     game once
  --rerun RECORD     with --turn K: play the program that moved at turn #K of
                     a game's record (its folder under --out, or its
                     replay.json) again on exactly the field it was given, in
                     a fresh seat with the run's limits and sandbox, and
                     print the recorded colour and time, the colour and time
                     now, and "the same" or "differs" (exit 0 when the same,
                     1 when it differs). The limits, sandbox and --env
                     options given here take the place of the record's.
  --turn K           the turn to play again, as the replay page numbers it
  --player COMMAND   with --rerun: play this program (a fixed version, say) on
                     that field instead
  --field DIR        with --rerun: write the tincta.in that the program was
                     given into DIR and run nothing, so that it can be started
                     there by hand or under a debugger
  --check            play each PLAYER program on fields built to catch each
                     trap of the contract (a team-1 view, either corner's
                     colour gaining most, one legal colour, a covered field,
                     files left from an earlier turn, the limits), each in a
                     seat as a run with these options makes it, and print a
                     line per check with what went wrong in words; with
                     --json a JSON line per program. Plays no game. Exit 0
                     when every program passed every check, 1 when one
                     failed. A check fails only for what a game would put a
                     team out for (and a team-1 view played for the wrong
                     region); a weaker move or a move near the limit warns.
  --version          the version, as every summary records it
  -h, --help         this text

Verdicts: a team goes out for "bad-colour" (a colour outside 1..6, with the
value), "corner-colour" (the colour of either corner), "not-started",
"timed-out", "no-answer" (the program left no readable number),
"bad-folder" (what it left in its folder kept its turn from being prepared),
"equal-pairs" (eight equal score pairs in a row; both teams) or
"field-covered" (the two regions cover the field after its turn). The game
ends when both teams are out; the higher score wins.

A game is known by its map (the seed, or the map file and a digest of its
bytes), the name and command of the player in each seat, and the limits,
the sandbox (or --no-sandbox) and its limits, never by its number in a
schedule.

Standings: per player the rating and its interval, the points (a win 1, a
draw 1/2), games, wins, draws, losses, mean score, mean margin (own score
minus the opponent's), a column per verdict the player is blamed for (bad
colour, corner colour, not started, timed out, no answer, bad folder) and
the median
(within 0.05%) and worst wall time of a move (of a program: from its start
to its end, start-up included, the arena's own work around it not); ranked
by rating, then points. A line flags each player whose worst move took more
than half the move limit. Then a head-to-head table of wins-draws-losses.
Games start round by round across the pairs. The rating is a
Bradley-Terry strength fitted by minorise-maximise iterations, a draw
counting half a win to each side; every player also gets one virtual draw
against a fixed reference player, so that a player who wins or loses every
game still has a finite rating. It is shown on the Elo scale (400 log10 of
the strength) relative to the players' mean, with a 95% interval of 1.96
standard errors from the inverse Fisher information. Each map played from
both seats by two players is a pair: its pentanomial counts the maps by
the first player's points over the two games (0, 1/2, 1, 3/2, 2), and the
pairs give an Elo difference with its 95% interval. The first seat's share
of the games that were not drawn follows.

Ctrl-C ends the running programs and stops; the games that had ended keep
their records and JSON lines. SIGTERM, SIGHUP and a reader of the output
that went away (SIGPIPE) do the same. Exit status: 0 when every game was
played, 130 after Ctrl-C (128 + the signal after the others), 2 for bad
usage (including a map file that does not open or holds no cell, an
--out directory that cannot be made, a program that cannot run in its
seat, two players of one name, a
--results file in use by another arena or not the arena's, or a --merge
file that does not open, holds a line that is not the arena's or one over
1 MiB, or files of different plans without --combine), 3 for a merge whose
files lack planned games (without --allow-incomplete), 1 when the run could
not go on (TMPDIR is no directory or full, results or records could not be
written, as root no free block of user ids).
)";
}

}  // namespace arena
