#pragma once

#include "referee/core/tincta_gui.h"

#include <QColor>
#include <QMutex>

#include <map>

class TinctaWidget;

namespace tincta {

// The display bridge between the game manager and the field view. The
// manager hands it the scores and the address of its field once per turn;
// the view asks it to paint. Its mutex is held for the whole of a turn and of
// a paint, so a paint can never show a field that is turned or half-changed.
class TinctaGuiQtImpl : public ITinctaGui {
public:
    // Joins the bridge to its view and fills in the colour table; entries
    // already present are kept.
    void setView(TinctaWidget *view);

    void onBeginUpdate() override;
    void beginUpdate() override;
    void endUpdate() override;
    void setField(const Field *field) override;
    // Only teams 0 and 1 have a label; any other index is ignored.
    void setScore(int team, int score) override;
    void draw() override;
    ~TinctaGuiQtImpl() override;

    TinctaWidget *view = nullptr;
    // The manager's own field, read at every paint; never copied.
    const Field *field = nullptr;
    // Not recursive: a paint inside a turn is a fault in the caller and must
    // not pass unnoticed.
    QMutex mutex;
    std::map<int, QColor> colours;
};

// A new, unattached display bridge; the caller owns it.
ITinctaGui *createGui();

}  // namespace tincta
