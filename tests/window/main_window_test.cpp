/*
 * Drives a main window through its start, stop and step buttons and checks what the view, labels,
 * timer and manager then hold. The fixture gives each test a fresh window, stopped at turn 0. A
 * press runs its handler at once, while timer ticks need a running event loop, so a test decides
 * by waiting whether the game goes on by itself. The painted view is compared with the manager's
 * field pixel by pixel.
 */
#include "referee/window/main_window.h"
#include "referee/window/tincta_gui_qt_impl.h"
#include "referee/window/tincta_widget.h"
#include "tests/window/window_test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPalette>
#include <QPushButton>
#include <QStatusBar>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <thread>

namespace {

// Counts the paint events that reach one widget.
class PaintCounter : public QObject {
public:
    // Returning false lets the event go on to the widget, so counting does not keep the view from
    // painting.
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
    int paints = 0;
};

// A window with no options: two built-in players on the first random field.
// The manager's trace is kept off the test's output.
class MainWindowTest : public ::testing::Test {
protected:
    QPushButton *button(const char *text) {
        for (QPushButton *candidate : window.findChildren<QPushButton *>())
            if (candidate->text() == QLatin1String(text))
                return candidate;
        ADD_FAILURE() << "no button " << text;
        return nullptr;
    }

    int activeTimers() {
        int count = 0;
        // Timers inside nested widgets are left out, so they cannot change the result. A second
        // running timer made directly under the window would give 2.
        for (QTimer *candidate : window.findChildren<QTimer *>(Qt::FindDirectChildrenOnly))
            count += candidate->isActive() ? 1 : 0;
        return count;
    }

    // Runs the event loop until the turn timer has stopped or `limitMs` has
    // passed.
    void waitForTimerToStop(int limitMs) {
        // qWait serves events between the checks; without that no tick could fire and stop the
        // timer. Reaching the limit is not reported, so the caller checks the timer afterwards.
        QElapsedTimer clock;
        clock.start();
        while (window.timer->isActive() && clock.elapsed() < limitMs)
            QTest::qWait(10);
    }

    // Members are built in this order and destroyed in reverse, so both captures are in place
    // before the window's constructor runs and stay until its destructor is done.
    StreamCapture out{std::cout};
    StreamCapture err{std::cerr};
    main_window window{QStringList{QStringLiteral("referee")}};
};

TEST_F(MainWindowTest, StartsStoppedWithBlankViewAndPlaceholderLabels) {
    EXPECT_EQ(window.objectName(), QStringLiteral("MainWindow"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("MainWindow"));
    EXPECT_EQ(window.centralwidget->objectName(), QStringLiteral("centralwidget"));
    EXPECT_EQ(window.menubar->objectName(), QStringLiteral("menubar"));
    EXPECT_EQ(window.statusbar->objectName(), QStringLiteral("statusbar"));
    EXPECT_EQ(window.centralWidget(), window.centralwidget);

    ASSERT_EQ(window.view->labels.size(), 2u);
    EXPECT_EQ(window.view->labels[0]->text(), QStringLiteral("One"));
    EXPECT_EQ(window.view->labels[1]->text(), QStringLiteral("Two"));
    EXPECT_FALSE(window.timer->isActive());
    EXPECT_EQ(window.turn, 0);
    EXPECT_TRUE(window.manager.history.empty());

    // The display is attached both ways, but has no field before a turn.
    EXPECT_EQ(window.manager.gui, static_cast<tincta::ITinctaGui *>(window.gui));
    EXPECT_EQ(window.view->gui, window.gui);
    EXPECT_EQ(window.gui->view, window.view);
    EXPECT_EQ(window.gui->field, nullptr);

    window.show();
    const QImage blank = window.view->grab().toImage();
    const QColor background = window.view->palette().color(QPalette::Window);
    // The view is 45 columns by 41 rows of 15 pixels, hence 675 x 615. The first, middle and last
    // pixels are sampled.
    ASSERT_EQ(blank.size(), QSize(675, 615));
    EXPECT_EQ(blank.pixelColor(0, 0), background);
    EXPECT_EQ(blank.pixelColor(337, 307), background);
    EXPECT_EQ(blank.pixelColor(674, 614), background);
}

TEST_F(MainWindowTest, LayoutKeepsTheViewAtItsSizeBetweenLabelsAndAboveButtons) {
    window.show();
    // The first size is lower than the view's 615 pixels and the other two leave room to spare, so
    // both squeezing and stretching are tried.
    for (const QSize size : {QSize(744, 592), QSize(1000, 1000), QSize(1400, 760)}) {
        window.resize(size);
        QCoreApplication::processEvents();
        SCOPED_TRACE(size.width());
        EXPECT_EQ(window.view->size(), QSize(675, 615));
    }

    const QRect view = window.view->geometry();
    const QRect one = window.view->labels[0]->geometry();
    const QRect two = window.view->labels[1]->geometry();
    EXPECT_LE(one.bottom(), view.top());
    EXPECT_LT(one.left(), two.left());
    EXPECT_GE(two.top(), view.bottom());
    const QRect start = button("start")->geometry();
    const QRect stop = button("stop")->geometry();
    const QRect step = button("step")->geometry();
    EXPECT_GE(start.top(), two.bottom());
    EXPECT_EQ(start.top(), stop.top());
    EXPECT_EQ(stop.top(), step.top());
    EXPECT_LT(start.left(), stop.left());
    EXPECT_LT(stop.left(), step.left());
    // geometry() is relative to the parent, so the comparisons above need widgets that share one.
    // The view, a label and a button are checked for it.
    for (QWidget *child :
         {static_cast<QWidget *>(window.view), static_cast<QWidget *>(window.view->labels[0]),
          static_cast<QWidget *>(button("step"))})
        EXPECT_EQ(child->parentWidget(), window.centralwidget);
}

TEST_F(MainWindowTest, StepPlaysOneTurnAndShowsItsScoresAndField) {
    window.show();
    // Paints owed to the first showing are served before the counter is installed, so that it
    // counts just those of the press.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    PaintCounter counter;
    window.view->installEventFilter(&counter);
    button("step")->click();
    // The view is painted before the press returns, not queued for later.
    EXPECT_EQ(counter.paints, 1);
    window.view->removeEventFilter(&counter);

    EXPECT_EQ(window.turn, 1);
    ASSERT_EQ(window.manager.history.size(), 1u);
    const tincta::ScorePair scores = window.manager.history.back();
    EXPECT_EQ(window.view->labels[0]->text(),
              QStringLiteral("team: 0 score: %1").arg(scores.first));
    EXPECT_EQ(window.view->labels[1]->text(),
              QStringLiteral("team: 1 score: %1").arg(scores.second));
    EXPECT_NE(out.text().find("\nTurn #0:\n"), std::string::npos);
    EXPECT_FALSE(window.timer->isActive());

    // The bridge holds the address of the manager's field, not a copy, so the picture must match
    // the field as the turn left it.
    EXPECT_EQ(window.gui->field, &window.manager.field);
    EXPECT_EQ(pictureMismatch(window.view->grab().toImage(), window.manager.field), "");
}

TEST_F(MainWindowTest, StartTwiceKeepsOneTimerRestartedByTheSecondPress) {
    button("start")->click();
    EXPECT_TRUE(window.timer->isActive());
    EXPECT_EQ(window.timer->interval(), 100);
    EXPECT_FALSE(window.timer->isSingleShot());

    // No events are served while the thread sleeps, so no tick comes between
    // the presses.
    std::this_thread::sleep_for(std::chrono::milliseconds(70));
    button("start")->click();
    EXPECT_EQ(activeTimers(), 1);
    EXPECT_EQ(window.timer->interval(), 100);
    // Without the restart no more than 30 ms would be left.
    EXPECT_GT(window.timer->remainingTime(), 50);

    button("stop")->click();
    EXPECT_FALSE(window.timer->isActive());
    // Stopping a stopped timer must change nothing. The turn is still 0 because this test never
    // runs the event loop, so no tick is delivered.
    button("stop")->click();
    EXPECT_FALSE(window.timer->isActive());
    EXPECT_EQ(window.turn, 0);
}

TEST_F(MainWindowTest, AfterTheEndStartPlaysExactlyOneMoreTurn) {
    // On a field of one colour both teams go out in their first turns.
    window.manager.loadField(tincta::Field(tincta::kRows, std::vector<int>(tincta::kColumns, 3)));
    button("step")->click();
    EXPECT_FALSE(window.manager.finished);
    button("step")->click();
    ASSERT_TRUE(window.manager.finished);
    ASSERT_EQ(window.turn, 2);

    // Start still runs the timer on a finished game. The first tick, due after about 100 ms, plays
    // the third turn, and the timer must then stop.
    button("start")->click();
    waitForTimerToStop(2000);
    EXPECT_FALSE(window.timer->isActive());
    EXPECT_EQ(window.turn, 3);
    // Long enough for two more ticks, had the timer gone on.
    QTest::qWait(250);
    EXPECT_EQ(window.turn, 3);

    const std::string trace = out.text();
    EXPECT_EQ(occurrences(trace, "\nTurn #"), 3);
    EXPECT_EQ(occurrences(trace, "\nTurn #2:\n"), 1);
    // The whole field, 41 x 45 = 1845 cells, counts for team 0, which leaves none for team 1.
    EXPECT_EQ(window.view->labels[0]->text(), QStringLiteral("team: 0 score: 1845"));
    EXPECT_EQ(window.view->labels[1]->text(), QStringLiteral("team: 1 score: 0"));
}

}  // namespace
