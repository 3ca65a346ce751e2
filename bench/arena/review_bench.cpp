// How long a game's review takes, by the depth it judges the moves at: the
// depth of a review (kReviewDepth) is chosen from these figures, so that a
// game of 160 turns is reviewed in at most a few seconds on one processor.
//
// review/depth:N reviews one whole game, both teams taken as programs, so
// that every move is judged: its counters give the turns, the moves
// judged, the milliseconds a move and the seconds that 160 such moves
// take. The games are played in process by the deep player at depth 3
// against the greedy player, on the referee's seeded fields.
#include <benchmark/benchmark.h>

#include "arena/results/game_review.h"
#include "deep/search.h"
#include "referee/core/field.h"
#include "tests/support/field_fixtures.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <chrono>
#include <memory>
#include <string>

namespace {

// The legal colour that gains team 1 most, the lowest of equals.
int greedyColour(const tincta::Field &field) {
    int best = 0;
    int bestScore = -1;
    for (int c = 1; c <= tincta::kColours; ++c) {
        if (c == field[0][0] || c == field[tincta::kRows - 1][tincta::kColumns - 1])
            continue;
        tincta::Field next = field;
        tincta::recolour(next, c, -1, tincta::kRows - 1, tincta::kColumns - 1);
        const int score = tincta::territories(next).second;
        if (score > bestScore) {
            bestScore = score;
            best = c;
        }
    }
    return best;
}

// A replay of a whole game on the seeded field `seed`, as the arena writes
// it, with both teams marked as programs.
QJsonObject playedReplay(unsigned seed) {
    tincta::Field field = tincta::seededField(seed);
    QJsonObject replay;
    QJsonArray rows;
    for (const auto &row : field) {
        std::string text;
        for (int colour : row)
            text += static_cast<char>('0' + colour);
        rows.append(QString::fromStdString(text));
    }
    replay["field"] = rows;

    auto search = std::make_unique<deep::Search>();
    QJsonArray turns;
    tincta::ScorePair last = tincta::territories(field);
    int equal = 1;
    for (int turn = 0; turn < 400 && equal < 8; ++turn) {
        int colour = 0;
        if (turn % 2 == 0) {
            deep::Cells cells;
            for (int r = 0; r < tincta::kRows; ++r)
                for (int c = 0; c < tincta::kColumns; ++c)
                    cells[r * tincta::kColumns + c] = static_cast<std::uint8_t>(field[r][c]);
            deep::Limits limits;
            limits.depth = 3;
            deep::Report report;
            colour = search->choose(cells, limits, report);
            tincta::recolour(field, colour, -1, 0, 0);
        } else {
            colour = greedyColour(field);
            tincta::recolour(field, colour, -1, tincta::kRows - 1, tincta::kColumns - 1);
        }
        const tincta::ScorePair scores = tincta::territories(field);
        QJsonObject object;
        object["turn"] = turn;
        object["team"] = turn % 2;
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
    for (unsigned seed : {7u, 8u}) {
        const QJsonObject replay = playedReplay(seed);
        benchmark::RegisterBenchmark(("review/seed" + std::to_string(seed)).c_str(), reviewAtDepth,
                                     replay)
            ->DenseRange(5, 9)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
