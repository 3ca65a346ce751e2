#pragma once

#include "referee/core/field.h"

namespace tincta {

// The display that the manager keeps up to date. Every turn lies between one
// beginUpdate and one endUpdate; within that bracket the field may be turned
// or half-changed, so the display must not draw it.
class ITinctaGui {
public:
    // A hook for the display's own use inside beginUpdate; the manager never
    // calls it.
    virtual void onBeginUpdate() = 0;
    virtual void beginUpdate() = 0;
    virtual void endUpdate() = 0;
    // Always the manager's own field, which outlives the display's use of it.
    virtual void setField(const Field *field) = 0;
    virtual void setScore(int team, int score) = 0;
    // Called by the view when it paints, never by the manager.
    virtual void draw() = 0;
    virtual ~ITinctaGui() {}
};

}  // namespace tincta
