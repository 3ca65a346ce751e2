#include "referee/window/q_field_painter.h"

#include <QPainter>

namespace tincta {

QFieldObject::QFieldObject() : pixmap(kColumns * kCellPixels, kRows * kCellPixels) {
    // The half-transparent colours 5 and 6 blend with what lies beneath, so
    // the picture needs one defined background: on white they show as light
    // blue and light red.
    pixmap.fill(Qt::white);
}

QFieldPainter::QFieldPainter(const Field *field) : field(field) {}

QFieldPainter::~QFieldPainter() = default;

void QFieldPainter::paint(std::map<int, QColor> &colours) {
    QPainter painter(&pixmap);
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            const QColor &colour = colours[(*field)[row][column]];
            painter.fillRect(column * kCellPixels, row * kCellPixels, kCellPixels, kCellPixels,
                             colour);
        }
    }
}

}  // namespace tincta
