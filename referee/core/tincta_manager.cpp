#include "referee/core/tincta_manager.h"

#include "referee/core/tincta_gui.h"
#include "referee/core/tincta_logic.h"

#include <iostream>

namespace tincta {

namespace {

// Both teams go out once this many score pairs in a row are equal.
constexpr std::size_t kStalePairs = 8;

bool allEqual(const std::deque<ScorePair> &pairs) {
    for (std::size_t i = 1; i < pairs.size(); ++i)
        if (pairs[i] != pairs[0])
            return false;
    return true;
}

}  // namespace

TinctaManager::TinctaManager() : TinctaManager(std::cout, std::cerr) {}

TinctaManager::TinctaManager(std::ostream &out, std::ostream &err)
    : field(emptyField()), out(out), err(err) {
    this->out << "TinctaManager initialized...\n\n" << std::flush;
}

void TinctaManager::setLogic(int team, ITinctaLogic *logic) {
    teams[team] = logic;
}

void TinctaManager::setGui(ITinctaGui *display) {
    gui = display;
}

void TinctaManager::loadField(const Field &source) {
    field = source;
}

void TinctaManager::playTurn(int turn) {
    out << "\nTurn #" << turn << ":\n" << std::flush;
    gui->beginUpdate();

    current = (current + 1) % 2;
    report = TurnReport();
    report.turn = turn;
    report.team = current;

    ITinctaLogic &player = *teams[current];
    if (player.active) {
        // Every player finds its own region at the top-left cell, so team 1
        // sees the field turned and is judged on the turned field.
        if (current == 1)
            rotateField(field);
        judge(player);
        if (current == 1)
            rotateField(field);
    }

    const ScorePair scores = territories(field);
    report.scores = scores;
    history.push_back(scores);
    gui->setScore(0, scores.first);
    gui->setScore(1, scores.second);
    if (history.size() > kStalePairs)
        history.pop_front();

    if (history.size() == kStalePairs && allEqual(history)) {
        for (int team = 0; team < 2; ++team) {
            if (teams[team]->active)
                report.out[team] = Verdict::EqualPairs;
            teams[team]->active = false;
        }
    }
    // Once the regions cover the field no move can change a score; the team
    // whose turn it was goes out now, the other one at its own next turn.
    if (scores.first + scores.second == kCells) {
        if (teams[current]->active)
            report.out[current] = Verdict::FieldCovered;
        teams[current]->active = false;
    }

    gui->setField(&field);
    gui->endUpdate();

    if (!teams[0]->active && !teams[1]->active)
        finished = true;
}

void TinctaManager::judge(ITinctaLogic &player) {
    const int colour = player.chooseColour(field);
    report.played = true;
    report.move = player.lastMove();
    report.move.colour = colour;
    if (colour < 1 || colour > kColours) {
        err << current << " incorrect move" << std::flush;
        player.active = false;
        // A program that gave no colour at all says why.
        const Verdict failure = report.move.failure;
        report.out[current] = failure != Verdict::None ? failure : Verdict::BadColour;
    } else if (colour == field[0][0] || colour == field[kRows - 1][kColumns - 1]) {
        player.active = false;
        report.out[current] = Verdict::CornerColour;
    } else {
        recolour(field, colour, -1, 0, 0);
    }
}

}  // namespace tincta
