/*
 * Carries a turn's result to the screen: setField keeps only an address, setScore changes a label
 * at once, and draw renders the field off screen before copying it to the view. Each beginUpdate
 * needs an endUpdate on the same thread, since draw waits for the same mutex.
 */
#include "referee/window/tincta_gui_qt_impl.h"

#include "referee/window/q_field_painter.h"
#include "referee/window/tincta_widget.h"

#include <QLabel>
#include <QMutexLocker>
#include <QPainter>
#include <QString>

namespace tincta {

void TinctaGuiQtImpl::setView(TinctaWidget *newView) {
    view = newView;
    // Colours 5 and 6 are half-transparent and so appear lighter than 3 and 1.
    colours.insert({1, QColor(Qt::red)});
    colours.insert({2, QColor(Qt::green)});
    colours.insert({3, QColor(Qt::blue)});
    colours.insert({4, QColor(Qt::yellow)});
    colours.insert({5, QColor(0, 0, 255, 127)});
    colours.insert({6, QColor(255, 0, 0, 127)});
}

void TinctaGuiQtImpl::onBeginUpdate() {}

void TinctaGuiQtImpl::beginUpdate() {
    mutex.lock();
    onBeginUpdate();
}

void TinctaGuiQtImpl::endUpdate() {
    mutex.unlock();
}

void TinctaGuiQtImpl::setField(const Field *newField) {
    field = newField;
}

void TinctaGuiQtImpl::setScore(int team, int score) {
    // A view with fewer than two labels is skipped rather than indexed past its end.
    if (!view || team < 0 || team > 1 || static_cast<std::size_t>(team) >= view->labels.size())
        return;
    view->labels[team]->setText(QStringLiteral("team: %1 score: %2").arg(team).arg(score));
}

void TinctaGuiQtImpl::draw() {
    QMutexLocker lock(&mutex);
    if (!field || !view)
        return;
    QFieldPainter renderer(field);
    renderer.paint(colours);
    // Qt lets a widget be painted only during its own paint event, so draw must be called from
    // there.
    QPainter painter(view);
    painter.drawPixmap(0, 0, renderer.pixmap);
}

TinctaGuiQtImpl::~TinctaGuiQtImpl() = default;

ITinctaGui *createGui() {
    return new TinctaGuiQtImpl();
}

}  // namespace tincta
