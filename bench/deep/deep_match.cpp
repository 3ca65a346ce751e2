// deep against deep without a clock: seat-swapped games on the referee's
// seeded maps, played in process through the referee's own manager, each
// side searching to a fixed depth or for a fixed number of nodes. The
// results depend neither on the machine nor on its load, and the same run
// gives the same games, so a change to the search can be measured with many
// games on a busy machine, and a run can be split over several processes by
// their seeds.
//
//   deep_match [--games N] [--seed S] A B
//
// A and B are limits: "dN" searches N plies, "nN" about N nodes (the search
// stops at the first multiple of 128 from N on). A limit may end in
// "@FROM-TO:LIMIT", which uses the second limit on the turns FROM to TO - 1
// instead (turn 0 is team 0's first move), to measure what a phase of the
// game is worth. Map k of the run is the referee's field for seed S + k; it
// is played twice, A moving first in the first game.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "field_reference.h"
#include "maps.h"
#include "search.h"
#include "tincta_logic.h"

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

bool parseLimit(const char *text, const char **end, Limit &limit) {
    if (*text != 'd' && *text != 'n')
        return false;
    char *after = nullptr;
    const long long value = std::strtoll(text + 1, &after, 10);
    if (after == text + 1 || value <= 0)
        return false;
    if (*text == 'd') {
        if (value > deep::kMaxDepth)
            return false;
        limit.depth = static_cast<int>(value);
    } else {
        limit.nodes = static_cast<std::uint64_t>(value);
    }
    *end = after;
    return true;
}

bool parsePlan(const char *text, Plan &plan) {
    const char *at = nullptr;
    if (!parseLimit(text, &at, plan.usual))
        return false;
    if (*at == '\0')
        return true;
    char *after = nullptr;
    if (*at != '@')
        return false;
    plan.from = static_cast<int>(std::strtol(at + 1, &after, 10));
    if (*after != '-')
        return false;
    plan.to = static_cast<int>(std::strtol(after + 1, &after, 10));
    if (*after != ':' || plan.from < 0 || plan.to <= plan.from)
        return false;
    return parseLimit(after + 1, &at, plan.phase) && *at == '\0';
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

int usage() {
    std::fputs("usage: deep_match [--games N] [--seed S] A B\n"
               "A, B: dN (N plies) or nN (about N nodes), optionally followed by\n"
               "@FROM-TO:LIMIT for another limit on the turns FROM to TO - 1\n",
               stderr);
    return 2;
}

}  // namespace

int main(int argc, char **argv) {
    int games = 20;
    unsigned seed = 1;
    const char *names[2] = {nullptr, nullptr};
    int named = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--games") == 0 && i + 1 < argc)
            games = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc)
            seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        else if (named < 2 && argv[i][0] != '-')
            names[named++] = argv[i];
        else
            return usage();
    }
    Plan plans[2];
    if (named != 2 || games < 1 || !parsePlan(names[0], plans[0]) || !parsePlan(names[1], plans[1]))
        return usage();
    games += games % 2;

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
                names[0], names[1], wins, games, 100 * wins / games, low, high,
                static_cast<double>(margins) / games);
    return 0;
}
