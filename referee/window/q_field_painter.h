#pragma once

#include "referee/core/field.h"

#include <QColor>
#include <QPixmap>

#include <map>

namespace tincta {

// Width and height of one cell on the screen, in pixels.
constexpr int kCellPixels = 15;

// The off-screen picture of one paint, sized to hold the whole field.
class QFieldObject {
public:
    QFieldObject();

    QPixmap pixmap;
};

// Renders a field into its own fresh pixmap; made for one paint and thrown
// away after it, so nothing drawn earlier can show through.
class QFieldPainter : public QFieldObject {
public:
    explicit QFieldPainter(const Field *field);

    // The table is not const: a colour number without an entry gets a
    // default colour entry, so that each such number is added only once.
    virtual void paint(std::map<int, QColor> &colours);
    virtual ~QFieldPainter();

    const Field *field;
};

}  // namespace tincta
