#pragma once

#include "referee/core/tincta_gui.h"

namespace tincta {

// The manager always talks to a display; a game played without a window
// (a console tool, a test, a benchmark) has one that shows nothing.
class NullGui : public ITinctaGui {
public:
    void onBeginUpdate() override {}
    void beginUpdate() override {}
    void endUpdate() override {}
    void setField(const Field *) override {}
    void setScore(int, int) override {}
    void draw() override {}
};

}  // namespace tincta
