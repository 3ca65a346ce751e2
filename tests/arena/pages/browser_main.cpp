#include <QByteArray>
#include <QGuiApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv) {
    // The window's renderer draws the expected pictures into pixmaps, which
    // need a GUI application; off screen, so that no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
