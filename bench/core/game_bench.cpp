#include "referee/core/null_gui.h"
#include "referee/core/tincta_gui.h"
#include "referee/core/tincta_manager.h"
#include "referee/players/tincta_logic_team02.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ostream>

namespace tincta {
namespace {

// A whole game of two built-in players on the field that every run of the
// referee starts from, traces and display switched off.
void BM_GreedyGame(benchmark::State &state) {
    std::ostream null(nullptr);
    long long turns = 0;
    for (auto _ : state) {
        TinctaManager manager(null, null);
        NullGui gui;
        TinctaLogicTeam02 zero;
        TinctaLogicTeam02 one;
        manager.setLogic(0, &zero);
        manager.setLogic(1, &one);
        manager.setGui(&gui);
        std::srand(1);
        manager.loadMap("");
        int turn = 0;
        while (!manager.finished)
            manager.playTurn(turn++);
        turns += turn;
        benchmark::DoNotOptimize(manager.history.back());
    }
    state.counters["turns"] =
        benchmark::Counter(static_cast<double>(turns), benchmark::Counter::kIsRate);
    state.counters["turns_per_game"] =
        benchmark::Counter(static_cast<double>(turns), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_GreedyGame)->Unit(benchmark::kMicrosecond);

// One answer of the built-in player on the default field.
void BM_GreedyChoice(benchmark::State &state) {
    std::srand(1);
    const Field field = randomField();
    TinctaLogicTeam02 player;
    for (auto _ : state)
        benchmark::DoNotOptimize(player.chooseColour(field));
}
BENCHMARK(BM_GreedyChoice)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tincta
