#include "arena/cli/arena_main.h"
#include "arena/cli/exit_status.h"

#include <QCoreApplication>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

// Moves the environment that the arena was started with onto the heap and
// blanks the block the kernel put it in. /proc/<pid>/environ shows that
// block, not the process's present environment, and some kernels show it
// to root whatever the arena's dumpable flag: as root without a sandbox,
// root's programs would read every secret of the organiser's environment,
// --env NAME's among them.
void blankStartingEnvironment() {
    std::vector<char *> block;
    std::vector<std::pair<std::string, std::string>> entries;
    for (char **entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        block.push_back(*entry);
        const char *equals = std::strchr(*entry, '=');
        if (equals != nullptr)
            entries.emplace_back(std::string(*entry, static_cast<std::size_t>(equals - *entry)),
                                 std::string(equals + 1));
    }
    ::clearenv();
    for (const auto &[name, value] : entries)
        ::setenv(name.c_str(), value.c_str(), 1);
    for (char *text : block)
        std::memset(text, 0, std::strlen(text));
}

}  // namespace

int main(int argc, char *argv[]) {
    // First of all: no process of the arena's user, a program run without
    // a sandbox among them, may trace the arena or open its memory, its
    // descriptors or its environment (which holds what --env NAME passes).
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    blankStartingEnvironment();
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
