#include "arena/play/program_setup.h"

#include "arena/launcher/program_file.h"
#include "arena/plan/player_command.h"
#include "arena/plan/run_plan.h"
#include "arena/play/processor_slots.h"
#include "arena/play/sandbox.h"
#include "arena/play/seat_runner.h"
#include "arena/results/results_file.h"
#include "arena/results/terminal_text.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <ostream>

#include <sys/stat.h>
#include <unistd.h>

namespace arena {

namespace {

// The path of a regular file that a standard stream writes to, or empty.
std::string regularFileOf(int fd) {
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return std::string();
    std::error_code error;
    const std::filesystem::path path =
        std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
    return error ? std::string() : path.string();
}

// The run's environment for its programs: the base one, then --env, each
// NAME=VALUE as given or NAME with the arena's own value.
bool runEnvironment(const std::vector<std::string> &passed, std::vector<std::string> *environment,
                    std::string *error) {
    *environment = baseEnvironment();
    for (const std::string &entry : passed) {
        const std::size_t equals = entry.find('=');
        const std::string name = entry.substr(0, equals);
        std::string value;
        if (equals != std::string::npos) {
            value = entry.substr(equals + 1);
        } else if (const char *own = std::getenv(name.c_str())) {
            value = own;
        } else {
            *error = "--env " + name + ": " + name +
                     " is not set in the arena's environment; give --env " + name + "=VALUE";
            return false;
        }
        // A later entry of the same name wins.
        for (auto it = environment->begin(); it != environment->end();)
            it = it->compare(0, name.size() + 1, name + "=") == 0 ? environment->erase(it) : it + 1;
        environment->push_back(name + "=" + value);
    }
    return true;
}

// What each program's sandbox shows: the paths its command names, and
// their folders where no other entrant's files or the arena's own lie.
void showPaths(std::vector<PlayerSpec> &players, const std::vector<std::string> &arenaPlaces,
               std::ostream &err) {
    std::vector<std::vector<std::string>> named(players.size());
    for (std::size_t i = 0; i < players.size(); ++i) {
        if (players[i].kind != tincta::kProgramPlayer)
            continue;
        const std::vector<std::string> words = commandWords(players[i].command);
        named[i] =
            namedPaths(words, words.empty() ? std::string() : launch::programFile(words.front()));
    }
    for (std::size_t i = 0; i < players.size(); ++i) {
        if (players[i].kind != tincta::kProgramPlayer)
            continue;
        // A player given twice is one entrant, not two.
        std::vector<std::string> others;
        for (std::size_t j = 0; j < players.size(); ++j)
            if (players[j].command != players[i].command)
                others.insert(others.end(), named[j].begin(), named[j].end());
        players[i].shown = shownPaths(named[i], others, arenaPlaces, &players[i].hidden);
        for (const HiddenFolder &hidden : players[i].hidden)
            if (hidden.why == HiddenFolder::Why::ArenaPlaces)
                err << "arena: note: "
                    << printable("player '" + players[i].name + "': its folder '" + hidden.folder +
                                 "' holds the arena's records, results or scratch directory, so "
                                 "its sandbox shows only the files its command names")
                    << "\n";
    }
}

}  // namespace

// The arena's own places, which no sandbox shows: the scratch directory,
// the records, the results file and the regular files that its output and
// messages go to.
std::vector<std::string> arenaPlaces(const std::string &scratch, const std::string &outDir,
                                     const ResultsFile *results) {
    std::vector<std::string> places = {scratch};
    std::error_code failure;
    if (!outDir.empty())
        places.push_back(std::filesystem::absolute(outDir, failure).lexically_normal().string());
    for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        const std::string file = regularFileOf(fd);
        if (!file.empty())
            places.push_back(file);
    }
    if (results) {
        // The file that was opened, wherever its name leads now.
        const std::string own = results->realPath();
        places.push_back(
            !own.empty()
                ? own
                : std::filesystem::absolute(results->path(), failure).lexically_normal().string());
    }
    return places;
}

bool ProgramSetup::make(const RunPlan &plan, int jobs, const std::vector<std::string> &arenaPlaces,
                        std::vector<PlayerSpec> &players, ProgramLaunch *launch, std::ostream &err,
                        std::string *error, bool *usage) {
    *usage = false;
    const std::string launcher = findLauncher();
    if (launcher.empty()) {
        *error = "cannot find its launcher 'arena-launch' beside the arena program; "
                 "reinstall the arena";
        return false;
    }
    // Read once, before any program runs: whatever becomes of the file
    // later, this run's launchers are the ones it started with.
    launch->launcher = LauncherImage::read(launcher, error);
    if (!launch->launcher)
        return false;
    launch->limits = plan.limits;
    launch->slotProcessors = processorSlots(jobs);
    if (!runEnvironment(plan.environmentEntries, &launch->environment, error)) {
        *usage = true;
        return false;
    }
    // Built-in players need no sandbox, nor bubblewrap.
    if (std::none_of(players.begin(), players.end(), [](const PlayerSpec &player) {
            return player.kind == tincta::kProgramPlayer;
        }))
        return true;
    if (!plan.sandbox) {
        err << "arena: note: --no-sandbox: the programs run with your own rights and can read "
               "and change your files, this arena's included; play only programs you trust\n";
        return true;
    }

    *usage = true;
    launch->bwrap = findBubblewrap();
    if (!checkSandbox(launch->bwrap, error)) {
        *error = "cannot run the programs in a sandbox: " + *error +
                 (launch->bwrap.empty() ? ", or" : ";") +
                 " give --no-sandbox to play without it (the programs then run with your rights)";
        return false;
    }
    *usage = false;
    if (::geteuid() == 0) {
        if (!uids.claim(plan.limits.uidBase, UidBlock::kLockDir, error)) {
            *error = "no user ids for the sandboxed programs: " + *error;
            return false;
        }
        launch->firstUid = uids.first();
    }
    std::string why;
    cgroups = SeatCgroups::make(2 * jobs, plan.limits.memoryMiB * 1024 * 1024,
                                plan.limits.processes, &why);
    launch->cgroups = cgroups.get();
    showPaths(players, arenaPlaces, err);
    return true;
}

std::vector<std::string> ProgramSetup::cgroupFolders() const {
    return cgroups ? cgroups->folders() : std::vector<std::string>();
}

std::string ProgramSetup::cgroupVersion() const {
    return cgroups ? cgroups->version() : std::string();
}

}  // namespace arena
