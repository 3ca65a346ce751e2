#include "arena_main.h"

#include <QCoreApplication>

#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

int main(int argc, char *argv[]) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // The program players start their programs through Qt.
    QCoreApplication application(argc, argv);
    return arena::arenaMain(args, std::cout, std::cerr, ::isatty(STDERR_FILENO));
}
