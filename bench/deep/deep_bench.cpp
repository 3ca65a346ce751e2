// How fast the deep player searches and how long its moves take.
//
// search/*: nodes per second of a fixed-depth search on the first, a middle
// and a late position of a game (the node count shows a change to what the
// search visits; deep_test's Search.SignatureOfAFixedDepthSearch holds such
// a count to a recorded figure).
// game/*: a whole game in-process against the greedy player, each move with
// the given budget, timed from the bytes of the field file to the answer;
// the counters give the worst and the mean move, and the depth reached early
// (first ten moves), in the middle and late (last ten moves).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "deep/field_text.h"
#include "deep/search.h"
#include "referee/core/field.h"
#include "referee/players/exchange_files.h"
#include "tests/support/field_fixtures.h"

namespace {

using tincta::Field;

deep::Search &search() {
    static auto object = std::make_unique<deep::Search>();
    return *object;
}

// The greedy player from the bottom-right corner: the legal colour that
// gains most, the smallest of equals.
int greedyColour(const Field &field) {
    const int own = field[tincta::kRows - 1][tincta::kColumns - 1];
    int best = 0;
    int bestScore = -1;
    for (int c = 1; c <= tincta::kColours; ++c) {
        if (c == own || c == field[0][0])
            continue;
        Field next = field;
        tincta::recolour(next, c, -1, tincta::kRows - 1, tincta::kColumns - 1);
        const int score = tincta::territories(next).second;
        if (score > bestScore) {
            bestScore = score;
            best = c;
        }
    }
    return best;
}

struct Move {
    double ms;
    int depth;
    std::uint64_t nodes;
};

// deep (top-left, moving first) against the greedy player on seeded field
// `seed`, until the field is covered or eight score pairs stand equal.
// Calls `visit` with the field text before each of deep's moves.
template <typename Visit>
void playGame(unsigned seed, const deep::Limits &limits, int budgetMs, Visit visit) {
    Field field = tincta::seededField(seed);
    tincta::ScorePair last = tincta::territories(field);
    int equal = 1;
    for (int turn = 0; turn < 400 && equal < 8; ++turn) {
        if (turn % 2 == 0) {
            const std::string text = tincta::fieldToText(field);
            const auto start = deep::Clock::now();
            deep::Limits moveLimits = limits;
            if (budgetMs > 0)
                moveLimits.deadline =
                    start + std::chrono::milliseconds(budgetMs - 10 - budgetMs / 20);
            deep::Cells cells;
            deep::parseField(text.data(), text.size(), cells);
            deep::Report report;
            const int colour = search().choose(cells, moveLimits, report);
            visit(
                text,
                Move{std::chrono::duration<double, std::milli>(deep::Clock::now() - start).count(),
                     report.depth, report.nodes});
            tincta::recolour(field, colour, -1, 0, 0);
        } else {
            tincta::recolour(field, greedyColour(field), -1, tincta::kRows - 1,
                             tincta::kColumns - 1);
        }
        const tincta::ScorePair scores = tincta::territories(field);
        equal = scores == last ? equal + 1 : 1;
        last = scores;
        if (scores.first + scores.second == tincta::kCells)
            break;
    }
}

void searchAtDepth(benchmark::State &state, std::string text, int depth) {
    deep::Cells cells;
    deep::parseField(text.data(), text.size(), cells);
    deep::Limits limits;
    limits.depth = depth;
    std::uint64_t nodes = 0;
    for (auto _ : state) {
        deep::Report report;
        benchmark::DoNotOptimize(search().choose(cells, limits, report));
        nodes += report.nodes;
        state.counters["nodes"] = static_cast<double>(report.nodes);
    }
    state.counters["nodes_per_second"] =
        benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
}

void wholeGame(benchmark::State &state) {
    const int budget = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::vector<Move> moves;
        playGame(7, deep::Limits{}, budget,
                 [&](const std::string &, const Move &move) { moves.push_back(move); });
        double worst = 0;
        double total = 0;
        std::uint64_t nodes = 0;
        for (const Move &m : moves) {
            worst = std::max(worst, m.ms);
            total += m.ms;
            nodes += m.nodes;
        }
        auto meanDepth = [&](std::size_t from, std::size_t to) {
            double sum = 0;
            for (std::size_t i = from; i < to; ++i)
                sum += moves[i].depth;
            return to > from ? sum / (to - from) : 0.0;
        };
        const std::size_t n = moves.size();
        state.counters["moves"] = static_cast<double>(n);
        state.counters["worst_ms"] = worst;
        state.counters["mean_ms"] = total / n;
        state.counters["depth_early"] = meanDepth(0, std::min<std::size_t>(10, n));
        state.counters["depth_middle"] = meanDepth(n / 2 - 5, n / 2 + 5);
        state.counters["depth_late"] = meanDepth(n - std::min<std::size_t>(10, n), n);
        state.counters["knodes_per_second"] = nodes / total;
    }
}

}  // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    // Positions from one game at a shallow fixed depth: the first, the
    // middle and a late one.
    std::vector<std::string> texts;
    deep::Limits shallow;
    shallow.depth = 4;
    playGame(3, shallow, 0, [&](const std::string &text, const Move &) { texts.push_back(text); });
    const std::pair<const char *, std::string> positions[] = {
        {"start", texts.front()},
        {"middle", texts[texts.size() / 2]},
        {"late", texts[texts.size() * 4 / 5]},
    };
    for (const auto &[name, text] : positions)
        benchmark::RegisterBenchmark((std::string("search/") + name + "/depth10").c_str(),
                                     searchAtDepth, text, 10)
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("game/budget_ms", wholeGame)
        ->Arg(100)
        ->Arg(1000)
        ->Unit(benchmark::kSecond)
        ->Iterations(1)
        ->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
