// deep against deep without a clock: seat-swapped games on the referee's
// seeded maps, played in process through the referee's own manager, each
// side searching to a fixed depth or for a fixed number of nodes. The
// results depend neither on the machine nor on its load, and the same run
// gives the same games, so a change to the search can be measured with many
// games on a busy machine, and a run can be split over several processes by
// their seeds.
//
//   deep_match [--games N] [--seed S] A B
//   deep_match --help
//
// A and B are limits: "dN" searches N plies, "nN" about N nodes (the search
// stops at the first multiple of 128 from N on). A limit may end in
// "@FROM-TO:LIMIT", which uses the second limit on the turns FROM to TO - 1
// instead (turn 0 is team 0's first move), to measure what a phase of the
// game is worth. Map k of the run is the referee's field for seed S + k; it
// is played twice, A moving first in the first game.
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "arena/plan/maps.h"
#include "command_line/command_line.h"
#include "deep/search.h"
#include "referee/core/tincta_logic.h"
#include "tests/deep/field_reference.h"

namespace {

struct Limit {
    int depth = 0;
    std::uint64_t nodes = 0;
};

struct Plan {
    Limit usual;
    Limit phase;  // on the turns [from, to)
    int from = 0;
    int to = 0;

    Limit at(int turn) const { return turn >= from && turn < to ? phase : usual; }
};

bool parseLimit(const char *text, const char *&end, Limit &limit) {
    if (*text != 'd' && *text != 'n')
        return false;
    unsigned long long value = 0;
    if (*text == 'd') {
        if (!tincta_leading_number(text + 1, 1, deep::kMaxDepth, &value, &end))
            return false;
        limit.depth = static_cast<int>(value);
    } else {
        if (!tincta_leading_number(text + 1, 1, UINT64_MAX, &value, &end))
            return false;
        limit.nodes = value;
    }
    return true;
}

bool parsePlan(const char *text, Plan &plan) {
    const char *at = nullptr;
    if (!parseLimit(text, at, plan.usual))
        return false;
    if (*at == '\0')
        return true;
    unsigned long long from = 0;
    unsigned long long to = 0;
    if (*at != '@' || !tincta_leading_number(at + 1, 0, INT_MAX, &from, &at) || *at != '-' ||
        !tincta_leading_number(at + 1, from + 1, INT_MAX, &to, &at) || *at != ':')
        return false;
    plan.from = static_cast<int>(from);
    plan.to = static_cast<int>(to);
    return parseLimit(at + 1, at, plan.phase) && *at == '\0';
}

// A referee player that asks the search, under the limit its plan gives for
// the turn being played.
class SearchPlayer : public tincta::ITinctaLogic {
public:
    SearchPlayer(deep::Search &search, const Plan &plan, const int &turn)
        : search(search), plan(plan), turn(turn) {}

    int chooseColour(const tincta::Field &field) override {
        deep::Cells cells;
        deep_test::toCells(field, cells);
        const Limit limit = plan.at(turn);
        deep::Limits limits;
        limits.depth = limit.depth;
        limits.nodes = limit.nodes;
        deep::Report report;
        return search.choose(cells, limits, report);
    }

private:
    deep::Search &search;
    const Plan &plan;
    const int &turn;
};

// The Wilson score interval of `wins` in `games`, at 95 %, in per cent.
void wilson(double wins, int games, double &low, double &high) {
    const double z = 1.96;
    const double p = wins / games;
    const double centre = (p + z * z / (2 * games)) / (1 + z * z / games);
    const double half =
        z * std::sqrt(p * (1 - p) / games + z * z / (4.0 * games * games)) / (1 + z * z / games);
    low = 100 * (centre - half);
    high = 100 * (centre + half);
}

constexpr int kMaxGames = 1000000;

const char kUsage[] =
    "Usage: deep_match [--games N] [--seed S] A B\n"
    "Plays deep with limit A against deep with limit B, in process, on the\n"
    "referee's seeded maps, each map twice with the seats swapped, and prints a\n"
    "line per game and the rate of A with its Wilson 95 % interval.\n"
    "\n"
    "  --games N  games to play (1..1000000, default 20; an odd N plays one more)\n"
    "  --seed S   map k is the referee's field for seed S + k (0..4294967295,\n"
    "             default 1)\n"
    "  --help     show this text\n"
    "\n"
    "A and B: dN searches N plies (1..64), nN about N nodes (the search stops at\n"
    "the first multiple of 128 from N on). Either may end in @FROM-TO:LIMIT to\n"
    "search with LIMIT instead on the turns FROM to TO - 1 (turn 0 is the first\n"
    "team's first move).\n";

struct Run {
    int games = 20;
    std::uint32_t seed = 1;
    const char *names[2] = {nullptr, nullptr};
    Plan plans[2];
};

[[gnu::format(printf, 1, 2)]] int badUsage(const char *format, ...) {
    std::fputs("deep_match: ", stderr);
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
    std::fputs("; see deep_match --help\n", stderr);
    return 2;
}

// Reads the command line into `run`: 0 to play, 1 when --help was asked for,
// 2 after saying in one line on standard error what was wrong. Options and
// the two limits may come in any order; after "--" only limits follow.
int parseCommandLine(int argc, char **argv, Run &run) {
    enum { kGames = 256, kSeed, kHelp };  // above every short option's character
    static const option options[] = {
        {"games", required_argument, nullptr, kGames},
        {"seed", required_argument, nullptr, kSeed},
        {"help", no_argument, nullptr, kHelp},
        {nullptr, 0, nullptr, 0},
    };
    opterr = 0;
    optind = 0;
    for (int found; (found = getopt_long(argc, argv, ":", options, nullptr)) != -1;) {
        if (found == '?' && optopt < kGames) {
            // An unknown short option, or a long one (optopt 0).
            if (optopt != 0)
                return badUsage("unknown option '-%c'", optopt);
            return badUsage("unknown option '%s'", argv[optind - 1]);
        }
        // getopt_long moves the limits behind what it has read, so the
        // option just read, and its value if given apart, end at optind.
        const char *arg = found != '?' && found != ':' && optarg && optarg == argv[optind - 1]
                              ? argv[optind - 2]
                              : argv[optind - 1];
        const option *known = tincta_option_in_full(options, found, arg);
        if (!known)
            return badUsage("unknown option '%s'", arg);
        if (found == ':')
            return badUsage("--%s needs a value", known->name);
        if (found == '?')
            return badUsage("--%s takes no value", known->name);
        unsigned long long number = 0;
        switch (found) {
        case kHelp:
            return 1;
        case kGames:
            if (!tincta_whole_number(optarg, 1, kMaxGames, &number))
                return badUsage("--games wants a whole number from 1 to %d, not '%s'", kMaxGames,
                                optarg);
            run.games = static_cast<int>(number);
            break;
        case kSeed:
            if (!tincta_whole_number(optarg, 0, UINT32_MAX, &number))
                return badUsage("--seed wants a whole number from 0 to %u, not '%s'",
                                unsigned{UINT32_MAX}, optarg);
            run.seed = static_cast<std::uint32_t>(number);
            break;
        }
    }
    if (argc - optind != 2)
        return badUsage("wants two limits, A and B, and got %d", argc - optind);
    for (int side = 0; side < 2; ++side) {
        run.names[side] = argv[optind + side];
        if (!parsePlan(run.names[side], run.plans[side]))
            return badUsage("a limit is dN or nN, optionally followed by @FROM-TO:LIMIT, not '%s'",
                            run.names[side]);
    }
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    Run run;
    switch (parseCommandLine(argc, argv, run)) {
    case 0:
        break;
    case 1:
        std::fputs(kUsage, stdout);
        return 0;
    default:
        return 2;
    }
    const int games = run.games + run.games % 2;
    const std::uint32_t seed = run.seed;
    const Plan *plans = run.plans;

    // Each side keeps a search of its own, as each program would.
    auto searches = std::make_unique<deep::Search[]>(2);
    int turn = 0;
    SearchPlayer players[2] = {{searches[0], plans[0], turn}, {searches[1], plans[1], turn}};
    double wins = 0;
    long long margins = 0;
    for (int game = 0; game < games; ++game) {
        const int map = game / 2;
        const int seatOfA = game % 2;
        const tincta::Field field = arena::seededMap(seed + map).field;
        for (SearchPlayer &player : players)
            player.active = true;
        const int margin = seatOfA == 0 ? deep_test::playGame(field, players[0], players[1], turn)
                                        : -deep_test::playGame(field, players[1], players[0], turn);
        wins += margin > 0 ? 1 : margin == 0 ? 0.5 : 0;
        margins += margin;
        std::printf("game %d map %d seed %u A in seat %d: margin of A %+d\n", game, map, seed + map,
                    seatOfA, margin);
        std::fflush(stdout);
    }
    double low = 0;
    double high = 0;
    wilson(wins, games, low, high);
    std::printf("%s against %s: %g of %d games, %.1f %% [%.1f, %.1f], mean margin %+.1f\n",
                run.names[0], run.names[1], wins, games, 100 * wins / games, low, high,
                static_cast<double>(margins) / games);
    return 0;
}
