#include <QCoreApplication>

#include <gtest/gtest.h>

// The starters run through QProcess, which wants an application object for
// the lifetime of the tests.
int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
