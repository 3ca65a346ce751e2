// How long a game's review takes, by the depth it judges the moves at: the
// depth of a review (kReviewDepth) is chosen from these figures, so that a
// game of 160 turns is reviewed in at most a few seconds on one processor.
//
// review/GAME/DEPTH reviews one game, both teams taken as programs, so
// that every move is judged: its counters give the turns, the moves
// judged, the milliseconds a move and the seconds that 160 such moves
// take. The games are played in process on seeded fields: the deep player
// at depth 3 against the greedy player, a strong game that ends early, and
// two players greedy on half their moves, a game that lasts 160 turns.
#include <benchmark/benchmark.h>

#include "arena/results/game_review.h"
#include "arena/results/replay.h"
#include "deep/search.h"
#include "referee/core/field.h"
#include "tests/support/field_fixtures.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// The legal colour that gains `team` most, the lowest of equals.
int greedyColour(const tincta::Field &field, int team) {
    const int row = team == 0 ? 0 : tincta::kRows - 1;
    const int column = team == 0 ? 0 : tincta::kColumns - 1;
    int best = 0;
    int bestScore = -1;
    for (int c = 1; c <= tincta::kColours; ++c) {
        if (c == field[0][0] || c == field[tincta::kRows - 1][tincta::kColumns - 1])
            continue;
        tincta::Field next = field;
        tincta::recolour(next, c, -1, row, column);
        const tincta::ScorePair scores = tincta::territories(next);
        const int score = team == 0 ? scores.first : scores.second;
        if (score > bestScore) {
            bestScore = score;
            best = c;
        }
    }
    return best;
}

// How the teams of a benchmark's game choose.
enum class Play {
    DeepAgainstGreedy,  // deep at depth 3 against the greedy player: a short game
    HalfGreedy,         // both greedy on half their moves, a random legal colour on the rest
};

int colourOf(Play play, const tincta::Field &field, int team, deep::Search &search,
             std::mt19937 &random) {
    if (play == Play::DeepAgainstGreedy && team == 0) {
        deep::Cells cells;
        for (int r = 0; r < tincta::kRows; ++r)
            for (int c = 0; c < tincta::kColumns; ++c)
                cells[r * tincta::kColumns + c] = static_cast<std::uint8_t>(field[r][c]);
        deep::Limits limits;
        limits.depth = 3;
        deep::Report report;
        return search.choose(cells, limits, report);
    }
    if (play == Play::HalfGreedy && random() % 2 == 0) {
        std::vector<int> legal;
        for (int c = 1; c <= tincta::kColours; ++c)
            if (c != field[0][0] && c != field[tincta::kRows - 1][tincta::kColumns - 1])
                legal.push_back(c);
        return legal[random() % legal.size()];
    }
    return greedyColour(field, team);
}

// A replay of a game on the seeded field `seed`, until its end or its
// 160th turn, as the arena writes it, with both teams marked as programs.
QJsonObject playedReplay(unsigned seed, Play play) {
    tincta::Field field = tincta::seededField(seed);
    QJsonObject replay;
    replay["field"] = arena::replayRows(field);

    auto search = std::make_unique<deep::Search>();
    std::mt19937 random(seed);
    QJsonArray turns;
    tincta::ScorePair last = tincta::territories(field);
    int equal = 1;
    for (int turn = 0; turn < 160 && equal < 8; ++turn) {
        const int team = turn % 2;
        const int colour = colourOf(play, field, team, *search, random);
        tincta::recolour(field, colour, -1, team == 0 ? 0 : tincta::kRows - 1,
                         team == 0 ? 0 : tincta::kColumns - 1);
        const tincta::ScorePair scores = tincta::territories(field);
        QJsonObject object;
        object["turn"] = turn;
        object["team"] = team;
        object["played"] = true;
        object["colour"] = colour;
        object["scores"] = QJsonArray{scores.first, scores.second};
        object["out"] = QJsonArray();
        turns.append(object);
        equal = scores == last ? equal + 1 : 1;
        last = scores;
        if (scores.first + scores.second == tincta::kCells)
            break;
    }
    replay["turns"] = turns;
    QJsonObject program;
    program["cpu_ms"] = QJsonArray{1.0};
    replay["result"] = QJsonObject{{"teams", QJsonArray{program, program}}};
    return replay;
}

void reviewAtDepth(benchmark::State &state, const QJsonObject &replay) {
    const int depth = static_cast<int>(state.range(0));
    double judged = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const std::optional<QJsonObject> review = arena::reviewOf(replay, {}, depth);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const QJsonArray teams = (*review)["teams"].toArray();
        judged = teams[0].toArray().size() + teams[1].toArray().size();
    }
    const double perMove = seconds / static_cast<double>(state.iterations()) / judged;
    state.counters["turns"] = replay["turns"].toArray().size();
    state.counters["judged"] = judged;
    state.counters["ms_per_move"] = 1e3 * perMove;
    state.counters["s_per_160_turns"] = 160 * perMove;
}

}  // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    const struct {
        const char *name;
        unsigned seed;
        Play play;
    } games[] = {
        {"deep_against_greedy/seed7", 7, Play::DeepAgainstGreedy},
        {"deep_against_greedy/seed8", 8, Play::DeepAgainstGreedy},
        {"half_greedy/seed13", 13, Play::HalfGreedy},
        {"half_greedy/seed8", 8, Play::HalfGreedy},
    };
    for (const auto &game : games)
        benchmark::RegisterBenchmark((std::string("review/") + game.name).c_str(), reviewAtDepth,
                                     playedReplay(game.seed, game.play))
            ->DenseRange(5, 9)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
