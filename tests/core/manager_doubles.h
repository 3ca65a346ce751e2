#pragma once

#include "referee/core/field.h"
#include "referee/core/tincta_gui.h"
#include "referee/core/tincta_logic.h"

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace tincta {

// A display that writes down every call the manager makes, in order, so a
// test can compare a turn's calls as one list.
class RecordingGui : public ITinctaGui {
public:
    void onBeginUpdate() override { calls.push_back("onBeginUpdate"); }
    void beginUpdate() override {
        calls.push_back("begin");
        inTurn = true;
        if (trace)
            traceAtBegin = trace->str();
    }
    void endUpdate() override {
        calls.push_back("end");
        inTurn = false;
    }
    void setField(const Field *field) override {
        calls.push_back("field");
        lastField = field;
        if (field)
            fieldAtSet = *field;
    }
    void setScore(int team, int score) override {
        calls.push_back("score " + std::to_string(team) + " " + std::to_string(score));
    }
    void draw() override { calls.push_back("draw"); }

    std::vector<std::string> calls;
    bool inTurn = false;
    const Field *lastField = nullptr;
    Field fieldAtSet;
    // When set, the trace as it stood when the latest turn began.
    const std::ostringstream *trace = nullptr;
    std::string traceAtBegin;
};

// A player that gives the scripted answers first and then asks `then`; it
// keeps a copy of every field it was shown.
class ScriptedPlayer : public ITinctaLogic {
public:
    explicit ScriptedPlayer(std::vector<int> answers = {},
                            std::function<int(const Field &)> then = nullptr)
        : answers(std::move(answers)), then(std::move(then)) {}

    int chooseColour(const Field &field) override {
        seen.push_back(field);
        addresses.push_back(&field);
        if (gui)
            calledInTurn.push_back(gui->inTurn);
        if (next < answers.size())
            return answers[next++];
        return then ? then(field) : 0;
    }

    std::vector<int> answers;
    std::size_t next = 0;
    std::function<int(const Field &)> then;
    std::vector<Field> seen;
    std::vector<const Field *> addresses;
    const RecordingGui *gui = nullptr;
    std::vector<bool> calledInTurn;
};

// The lowest colour that is neither corner's colour nor `avoid`: on a field
// whose regions all border only `avoid`, such a move changes no score.
inline int lowestColourExcept(const Field &field, int avoid) {
    for (int colour = 1; colour <= kColours; ++colour)
        if (colour != field[0][0] && colour != field[kRows - 1][kColumns - 1] && colour != avoid)
            return colour;
    return 0;
}

}  // namespace tincta
