#include <QCoreApplication>

#include <gtest/gtest.h>

// Games run their player programs through QProcess, which wants an
// application object for the lifetime of the tests.
int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
