#include "arena/results/game_review.h"

#include "arena/results/replay.h"
#include "deep/search.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace arena {

namespace {

struct Judged {
    int turn = 0;
    int played = 0;
    int best = 0;
    int playedValue = 0;  // in quarter cells, for the mover
    int bestValue = 0;
    double loss = 0.0;  // in cells
};

// The field as team `team` is given it, as the search reads it.
void moverCells(tincta::Field field, int team, deep::Cells &cells) {
    if (team == 1)
        tincta::rotateField(field);
    for (int row = 0; row < tincta::kRows; ++row)
        for (int column = 0; column < tincta::kColumns; ++column)
            cells[row * tincta::kColumns + column] = static_cast<std::uint8_t>(field[row][column]);
}

// The played colour against the best: the best is the played one where it
// is worth as much, else the lowest colour of the most worth.
Judged judge(deep::Search &search, const tincta::Field &field, int team, int colour, int depth) {
    deep::Cells cells;
    moverCells(field, team, cells);
    int values[deep::kColours + 1];
    search.valueColours(cells, depth, values);
    Judged judged;
    judged.played = colour;
    judged.playedValue = values[colour];
    judged.best = colour;
    judged.bestValue = values[colour];
    for (int c = 1; c <= deep::kColours; ++c)
        if (values[c] > judged.bestValue) {
            judged.best = c;
            judged.bestValue = values[c];
        }
    // A sure win that the search prefers to an open position that promises
    // more cells costs none.
    judged.loss = std::max(0.0, reviewCells(judged.bestValue) - reviewCells(judged.playedValue));
    return judged;
}

QJsonObject judgedObject(const Judged &judged) {
    QJsonObject object;
    object["turn"] = judged.turn;
    object["played"] = judged.played;
    object["played_value"] = reviewCells(judged.playedValue);
    object["best"] = judged.best;
    object["best_value"] = reviewCells(judged.bestValue);
    object["loss"] = judged.loss;
    return object;
}

}  // namespace

std::string judgedWords(const QJsonObject &judged) {
    const std::string played = "played " + std::to_string(judged["played"].toInt());
    const double loss = judged["loss"].toDouble();
    if (judged["best"].toInt() == judged["played"].toInt() || loss <= 0.0)
        return played + ", the best";
    const long long cells = std::llround(loss);
    return played + "; " + std::to_string(judged["best"].toInt()) + " was better by " +
           (cells == 0   ? std::string("less than a cell")
            : cells == 1 ? std::string("1 cell")
                         : std::to_string(cells) + " cells");
}

double reviewCells(int value) {
    // A decided game is worth kDecided beyond its margin (deep/search.h);
    // no open position comes near half of that.
    if (std::abs(value) >= deep::kDecided / 2)
        value += value > 0 ? -deep::kDecided : deep::kDecided;
    return static_cast<double>(value) / deep::kCellValue;
}

std::optional<QJsonObject> reviewOf(const QJsonObject &replay, const std::function<bool()> &proceed,
                                    int depth) {
    std::optional<tincta::Field> field = replayField(replay);
    if (!field || !replay["turns"].isArray())
        return std::nullopt;
    const QJsonArray teams = replay["result"].toObject()["teams"].toArray();
    bool program[2];
    for (int team = 0; team < 2; ++team)
        program[team] = !teams[team].toObject()["cpu_ms"].toArray().isEmpty();

    // 2 MiB of table and the region graph: once per review, not per move.
    auto search = std::make_unique<deep::Search>();
    std::vector<Judged> judged[2];
    bool out[2] = {false, false};
    for (const QJsonValue &value : replay["turns"].toArray()) {
        const QJsonObject turn = value.toObject();
        const std::optional<ReplayMove> move = replayMove(turn, *field);
        if (!move)
            return std::nullopt;
        if (move->colour != 0 && program[move->team] && !out[move->team ^ 1]) {
            if (proceed && !proceed())
                return std::nullopt;
            Judged one = judge(*search, *field, move->team, move->colour, depth);
            one.turn = turn["turn"].toInt();
            judged[move->team].push_back(one);
        }
        playReplayMove(*move, *field);
        for (const QJsonValue &gone : turn["out"].toArray()) {
            const int team = gone.toObject()["team"].toInt(-1);
            if (team == 0 || team == 1)
                out[team] = true;
        }
    }

    QJsonArray lists;
    for (std::vector<Judged> &moves : judged) {
        std::stable_sort(moves.begin(), moves.end(),
                         [](const Judged &a, const Judged &b) { return a.loss > b.loss; });
        QJsonArray list;
        for (const Judged &one : moves)
            list.append(judgedObject(one));
        lists.append(list);
    }
    QJsonObject review;
    review["depth"] = depth;
    review["teams"] = lists;
    return review;
}

}  // namespace arena
