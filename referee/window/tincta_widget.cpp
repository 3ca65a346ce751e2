#include "referee/window/tincta_widget.h"

#include "referee/window/q_field_painter.h"
#include "referee/window/tincta_gui_qt_impl.h"

TinctaWidget::TinctaWidget(QWidget *parent) : QWidget(parent) {
    // A fixed size keeps every cell at 15 pixels whatever the layout offers.
    setFixedSize(tincta::kColumns * tincta::kCellPixels, tincta::kRows * tincta::kCellPixels);
}

TinctaWidget::~TinctaWidget() = default;

void TinctaWidget::paintEvent(QPaintEvent *) {
    // The region is not consulted: the bridge always redraws the whole field.
    if (gui)
        gui->draw();
}
