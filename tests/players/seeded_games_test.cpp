// Whole games played by the referee's rules and built-in player, turn by
// turn against the same games played by the plain recursive rules and
// player that the tests keep as the oracle.

#include "referee/core/null_gui.h"
#include "referee/core/tincta_manager.h"
#include "referee/players/tincta_logic_team02.h"
#include "tests/core/reference_rules.h"
#include "tests/players/reference_greedy.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace tincta {
namespace {

// A player that names colours drawn from its own seeded generator: mostly
// allowed ones, now and then a colour outside 1..6 or a corner's colour, so
// that games take turns the greedy player never would and teams go out in
// every way.
class SeededPlayer : public ITinctaLogic {
public:
    explicit SeededPlayer(unsigned seed) : random(seed) {}

    int chooseColour(const Field &field) override {
        const int own = field[0][0];
        const int opponent = field.back().back();
        const int roll = draw(60);
        if (roll == 0)
            return draw(2) == 0 ? 0 : 7;
        if (roll == 1)
            return draw(2) == 0 ? own : opponent;
        std::vector<int> allowed;
        for (int colour = 1; colour <= kColours; ++colour)
            if (colour != own && colour != opponent)
                allowed.push_back(colour);
        return allowed[draw(static_cast<int>(allowed.size()))];
    }

private:
    int draw(int below) { return std::uniform_int_distribution<int>(0, below - 1)(random); }
    std::mt19937 random;
};

// Who sits in a seat: the greedy player, or a seeded player with this seed.
struct Seat {
    bool greedy;
    unsigned seed;
};

std::unique_ptr<ITinctaLogic> referencePlayer(const Seat &seat) {
    if (seat.greedy)
        return std::make_unique<reference::GreedyPlayer>();
    return std::make_unique<SeededPlayer>(seat.seed);
}

std::unique_ptr<ITinctaLogic> refereePlayer(const Seat &seat) {
    if (seat.greedy)
        return std::make_unique<TinctaLogicTeam02>();
    return std::make_unique<SeededPlayer>(seat.seed);
}

// What one turn did, and the field and the teams as it left them.
struct Turn {
    int team;
    bool played;
    int colour;
    ScorePair scores;
    bool active[2];
    Field field;
};

bool operator==(const Turn &a, const Turn &b) {
    return a.team == b.team && a.played == b.played && a.colour == b.colour &&
           a.scores == b.scores && a.active[0] == b.active[0] && a.active[1] == b.active[1] &&
           a.field == b.field;
}

std::ostream &operator<<(std::ostream &out, const Turn &turn) {
    return out << "team " << turn.team << (turn.played ? " played " : " passed ") << turn.colour
               << ", scores " << turn.scores.first << ":" << turn.scores.second << ", active "
               << turn.active[0] << turn.active[1];
}

constexpr int kTurnLimit = 3000;

std::vector<Turn> refereeGame(const Field &start, const Seat seats[2]) {
    std::ostream null(nullptr);
    TinctaManager manager(null, null);
    NullGui gui;
    std::unique_ptr<ITinctaLogic> players[2] = {refereePlayer(seats[0]), refereePlayer(seats[1])};
    manager.setLogic(0, players[0].get());
    manager.setLogic(1, players[1].get());
    manager.setGui(&gui);
    manager.loadField(start);
    std::vector<Turn> turns;
    for (int number = 0; !manager.finished && number < kTurnLimit; ++number) {
        manager.playTurn(number);
        const TurnReport &report = manager.lastTurn();
        turns.push_back({report.team,
                         report.played,
                         report.move.colour,
                         report.scores,
                         {players[0]->active, players[1]->active},
                         manager.field});
    }
    return turns;
}

// The game by the rules as they are defined, written out step by step.
std::vector<Turn> referenceGame(Field field, const Seat seats[2]) {
    std::unique_ptr<ITinctaLogic> players[2] = {referencePlayer(seats[0]),
                                                referencePlayer(seats[1])};
    std::deque<ScorePair> history;
    std::vector<Turn> turns;
    int current = 1;
    while (players[0]->active || players[1]->active) {
        if (static_cast<int>(turns.size()) == kTurnLimit)
            break;
        current = (current + 1) % 2;
        ITinctaLogic &player = *players[current];
        bool played = false;
        int colour = 0;
        if (player.active) {
            if (current == 1)
                reference::rotateField(field);
            colour = player.chooseColour(field);
            played = true;
            if (colour < 1 || colour > kColours)
                player.active = false;
            else if (colour == field[0][0] || colour == field[kRows - 1][kColumns - 1])
                player.active = false;
            else
                reference::recolour(field, colour, -1, 0, 0);
            if (current == 1)
                reference::rotateField(field);
        }
        const ScorePair scores = reference::territories(field);
        history.push_back(scores);
        if (history.size() > 8)
            history.pop_front();
        bool equal = history.size() == 8;
        for (const ScorePair &pair : history)
            equal = equal && pair == history.front();
        if (equal)
            players[0]->active = players[1]->active = false;
        if (scores.first + scores.second == kCells)
            player.active = false;
        turns.push_back(
            {current, played, colour, scores, {players[0]->active, players[1]->active}, field});
    }
    return turns;
}

TEST(SeededGames, EveryTurnEqualsTheGameByThePlainRules) {
    const std::vector<reference::FieldCase> fields = reference::fieldCases(12);
    int games = 0;
    int turns = 0;
    for (std::size_t index = 0; index < fields.size(); ++index) {
        const unsigned seed = static_cast<unsigned>(index) + 1;
        const Seat lineUps[][2] = {
            {{true, 0}, {true, 0}},
            {{true, 0}, {false, seed}},
            {{false, seed}, {true, 0}},
        };
        for (const auto &seats : lineUps) {
            SCOPED_TRACE(fields[index].name + (seats[0].greedy ? ", greedy" : ", seeded") +
                         (seats[1].greedy ? " against greedy" : " against seeded"));
            const std::vector<Turn> expected = referenceGame(fields[index].field, seats);
            const std::vector<Turn> played = refereeGame(fields[index].field, seats);
            ASSERT_LT(expected.size(), static_cast<std::size_t>(kTurnLimit));
            ASSERT_EQ(played.size(), expected.size());
            for (std::size_t turn = 0; turn < played.size(); ++turn)
                ASSERT_EQ(played[turn], expected[turn]) << "turn " << turn;
            ++games;
            turns += static_cast<int>(played.size());
        }
    }
    // The fields and seats above must make long games, not only short ones.
    EXPECT_GT(turns, games * 40);
}

}  // namespace
}  // namespace tincta
