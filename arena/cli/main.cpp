#include "arena_main.h"
#include "exit_status.h"

#include <QCoreApplication>

#include <fcntl.h>
#include <iostream>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>
#include <vector>

int main(int argc, char *argv[]) {
    // First of all: no process of the arena's user, a program run without
    // a sandbox among them, may trace the arena or open its memory, its
    // descriptors or its environment (which holds what --env NAME passes).
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    const std::vector<std::string> args(argv + 1, argv + argc);
    // With standard output closed, the first file that the arena opens
    // would take its place and receive the results.
    if (::fcntl(STDOUT_FILENO, F_GETFD) == -1) {
        std::cerr << "arena: cannot write the results: standard output is closed\n";
        return arena::kExitFailed;
    }
    // The program players start their programs through Qt.
    QCoreApplication application(argc, argv);
    return arena::arenaMain(args, std::cout, std::cerr, ::isatty(STDERR_FILENO));
}
