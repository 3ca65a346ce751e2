/*
 * Makes the run's temporary directory and sees to its removal in two ways: the destructor removes
 * it when the object goes, and a launcher child removes it when the arena ends without getting
 * that far. Both work from `root`, which stays empty if the directory could not be made. The child
 * learns of the arena's end from a pipe whose write end the kernel closes with the process.
 */
#include "arena/play/scratch_space.h"

#include "arena/launcher/file_tree.h"
#include "arena/play/child_processes.h"
#include "arena/play/launcher_image.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>
#include <filesystem>
#include <ostream>

#include <fcntl.h>
#include <unistd.h>

namespace arena {

ScratchSpace::ScratchSpace() {
    QTemporaryDir made(QDir::tempPath() + QStringLiteral("/arena-XXXXXX"));
    if (!made.isValid())
        return;
    // Removed below, by a walk that no mode a program left can stop.
    made.setAutoRemove(false);
    root = made.path().toStdString();
}

ScratchSpace::~ScratchSpace() {
    if (root.empty())
        return;
    // The walk takes a parent folder and a name in it, so the path is split. A failure leaves the
    // directory behind without a word.
    const std::filesystem::path path(root);
    std::string error;
    launch::removeName(path.parent_path().string(), path.filename().string(), &error);
}

void ScratchSpace::removeWhenArenaEnds(const LauncherImage &launcher,
                                       const std::vector<std::string> &alsoFolders) const {
    int pipe[2];
    // Close-on-exec matters for the write end: a program that inherited it would hold the pipe
    // open after the arena's death, and the remover would go on waiting.
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        return;
    ChildStreams streams;
    streams.control = pipe[0];
    streams.image = launcher.descriptor();
    streams.runImage = true;
    std::vector<std::string> argv = {launcher.path(), "--remove-when-closed", root};
    argv.insert(argv.end(), alsoFolders.begin(), alsoFolders.end());
    // The arena's environment may hold secrets (--env NAME): none of it.
    const std::vector<std::string> noEnvironment;
    ChildPlacement placement;
    placement.environment = &noEnvironment;
    startChild(argv, std::string(), streams, placement);
    ::close(pipe[0]);
    // The write end stays open, unused, for as long as the arena lives.
}

bool temporaryDirectoryOk(std::ostream &err) {
    std::error_code error;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
    if (!error && !temp.empty())
        return true;
    const char *named = std::getenv("TMPDIR");
    err << "arena: no directory for the games: ";
    if (named && *named)
        err << "TMPDIR '" << named << "' is missing or not a directory";
    else
        err << error.message();
    err << "; set TMPDIR to a directory\n";
    return false;
}

}  // namespace arena
