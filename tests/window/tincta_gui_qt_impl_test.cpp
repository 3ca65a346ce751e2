#include "referee/core/field_colours.h"
#include "referee/window/q_field_painter.h"
#include "referee/window/tincta_gui_qt_impl.h"
#include "referee/window/tincta_widget.h"
#include "tests/window/window_test_support.h"

#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

using tincta::Field;

// Neighbouring cells always differ (by one to the side, by two downwards), so
// a square drawn a pixel off shows at once.
Field stripedField() {
    Field field = tincta::emptyField();
    for (int row = 0; row < tincta::kRows; ++row)
        for (int column = 0; column < tincta::kColumns; ++column)
            field[row][column] = (2 * row + column) % tincta::kColours + 1;
    return field;
}

// A view joined to its own bridge and labels, as the main window joins them.
class FieldViewTest : public ::testing::Test {
protected:
    FieldViewTest() {
        view.labels = {&one, &two};
        bridge.setView(&view);
        view.gui = &bridge;
    }

    QImage picture() { return view.grab().toImage(); }

    QLabel one{QStringLiteral("One")};
    QLabel two{QStringLiteral("Two")};
    TinctaWidget view;
    tincta::TinctaGuiQtImpl bridge;
};

TEST_F(FieldViewTest, DrawsEveryCellAsA15PixelSquareInItsTableColour) {
    Field field = stripedField();
    // Numbers outside 1..6 get the default colour; two such numbers in five
    // cells must add two table entries, not five.
    field[0][0] = 0;
    field[20][22] = 9;
    field[40][44] = 9;
    field[40][43] = 0;
    field[7][3] = 9;
    bridge.setField(&field);

    const QImage first = picture();
    EXPECT_EQ(pictureMismatch(first, field), "");
    EXPECT_EQ(bridge.colours.size(), 8u);
    EXPECT_EQ(bridge.colours.count(0), 1u);
    EXPECT_EQ(bridge.colours.count(9), 1u);

    // The bridge reads the manager's field at every paint, not a copy.
    field[10][10] = 4;
    field[10][11] = 4;
    const QImage second = picture();
    EXPECT_EQ(pictureMismatch(second, field), "");
    EXPECT_EQ(bridge.colours.size(), 8u);
}

TEST_F(FieldViewTest, TableHoldsTheSixColoursWithHalfAlphaForFiveAndSix) {
    ASSERT_EQ(bridge.colours.size(), 6u);
    EXPECT_EQ(bridge.colours[1], QColor(Qt::red));
    EXPECT_EQ(bridge.colours[2], QColor(Qt::green));
    EXPECT_EQ(bridge.colours[3], QColor(Qt::blue));
    EXPECT_EQ(bridge.colours[4], QColor(Qt::yellow));
    EXPECT_EQ(bridge.colours[5], QColor(0, 0, 255, 127));
    EXPECT_EQ(bridge.colours[6], QColor(255, 0, 0, 127));
}

// The arena's pages draw the field from the plain table; it must be the
// window's own, entry by entry and in the background beneath.
TEST_F(FieldViewTest, PlainColourTableForPagesEqualsTheWindowsTable) {
    std::map<int, QColor> plain;
    for (const tincta::FieldColour &c : tincta::kFieldColours)
        plain[c.number] = QColor(c.red, c.green, c.blue, c.alpha);
    EXPECT_EQ(plain, bridge.colours);
    const tincta::FieldColour &white = tincta::kFieldBackground;
    const Field field = stripedField();
    EXPECT_EQ(tincta::QFieldPainter(&field).pixmap.toImage().pixelColor(0, 0),
              QColor(white.red, white.green, white.blue, white.alpha));
}

TEST_F(FieldViewTest, SecondSetViewReplacesTheViewAndKeepsTheTable) {
    bridge.colours[1] = Qt::black;
    TinctaWidget other;
    bridge.setView(&other);
    EXPECT_EQ(bridge.view, &other);
    EXPECT_EQ(bridge.colours.size(), 6u);
    EXPECT_EQ(bridge.colours[1], QColor(Qt::black));
}

TEST_F(FieldViewTest, WithoutFieldOrBridgeTheViewShowsOnlyItsBackground) {
    const QColor background = view.palette().color(QPalette::Window);
    const QImage withBridge = picture();
    // The lock taken by the paint must have been given back.
    ASSERT_TRUE(bridge.mutex.tryLock());
    bridge.mutex.unlock();

    TinctaWidget lone;
    const QImage withoutBridge = lone.grab().toImage();

    for (const QImage *image : {&withBridge, &withoutBridge}) {
        ASSERT_EQ(image->size(), QSize(675, 615));
        bool uniform = true;
        for (int y = 0; y < image->height() && uniform; ++y)
            for (int x = 0; x < image->width() && uniform; ++x)
                uniform = image->pixelColor(x, y) == background;
        EXPECT_TRUE(uniform);
    }
}

TEST_F(FieldViewTest, ScoresGoToTheLabelOfTheirTeamOnly) {
    bridge.setScore(1, 240);
    bridge.setScore(0, 12);
    EXPECT_EQ(one.text(), QStringLiteral("team: 0 score: 12"));
    EXPECT_EQ(two.text(), QStringLiteral("team: 1 score: 240"));

    bridge.setScore(2, 5);
    bridge.setScore(-1, 5);
    EXPECT_EQ(one.text(), QStringLiteral("team: 0 score: 12"));
    EXPECT_EQ(two.text(), QStringLiteral("team: 1 score: 240"));

    // A bridge not joined to a view yet has no labels to write to.
    tincta::TinctaGuiQtImpl unattached;
    unattached.setScore(0, 1);
}

// Records whether the bridge held its lock when it called the hook.
class HookedBridge : public tincta::TinctaGuiQtImpl {
public:
    void onBeginUpdate() override {
        ++calls;
        heldDuringHook = !mutex.tryLock();
        if (!heldDuringHook)
            mutex.unlock();
    }
    int calls = 0;
    bool heldDuringHook = false;
};

TEST(DisplayBridge, HoldsItsLockFromBeginToEndUpdateAndCallsTheHookInside) {
    HookedBridge bridge;
    bridge.beginUpdate();
    EXPECT_EQ(bridge.calls, 1);
    EXPECT_TRUE(bridge.heldDuringHook);
    EXPECT_FALSE(bridge.mutex.tryLock());
    bridge.endUpdate();
    ASSERT_TRUE(bridge.mutex.tryLock());
    bridge.mutex.unlock();
}

TEST(DisplayBridge, CreateGuiMakesAnUnattachedBridge) {
    std::unique_ptr<tincta::ITinctaGui> made(tincta::createGui());
    auto *bridge = dynamic_cast<tincta::TinctaGuiQtImpl *>(made.get());
    ASSERT_NE(bridge, nullptr);
    EXPECT_EQ(bridge->view, nullptr);
    EXPECT_EQ(bridge->field, nullptr);
    EXPECT_TRUE(bridge->colours.empty());
}

TEST(FieldPainter, StartsFromAWhitePictureOfTheFieldsSize) {
    const Field field = stripedField();
    tincta::QFieldPainter renderer(&field);
    EXPECT_EQ(renderer.pixmap.size(), QSize(675, 615));
    const QImage blank = renderer.pixmap.toImage();
    EXPECT_EQ(blank.pixelColor(0, 0), QColor(Qt::white));
    EXPECT_EQ(blank.pixelColor(674, 614), QColor(Qt::white));
}

}  // namespace
