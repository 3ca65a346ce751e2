#pragma once

#include <QWidget>

#include <vector>

class QLabel;
class QPaintEvent;

namespace tincta {
class TinctaGuiQtImpl;
}

// The square on which the field is shown: 45 columns and 41 rows of 15-pixel
// cells. It does no drawing of its own; every paint goes to the display
// bridge, which alone knows when the field may be read.
class TinctaWidget : public QWidget {
    Q_OBJECT
public:
    explicit TinctaWidget(QWidget *parent = nullptr);
    ~TinctaWidget() override;

    // The score labels, indexed by team. They belong to the window's widget
    // tree, not to the view.
    std::vector<QLabel *> labels;
    // The bridge that paints this view; not owned. Without one the view
    // shows only the window's background.
    tincta::TinctaGuiQtImpl *gui = nullptr;

signals:
    void tinctaViewChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
};
