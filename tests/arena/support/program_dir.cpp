/*
 * Gives the tests a temporary directory for player programs, ways to run programs from it, and
 * helpers to examine their output and processes. Files written through ProgramDir are opened to
 * other users where needed, because runAs may start a program under an ordinary user's id when the
 * tests run as root. Both ways of running end in run, which waits for the process and collects its
 * output. The process helpers read /proc, so they need Linux.
 */
#include "tests/arena/support/program_dir.h"

#include "tests/support/file_bytes.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace arena_test {

ProgramDir::ProgramDir() {
    // Another user has to be able to enter the directory before it can reach a program inside.
    openToEveryone(root());
}

std::string ProgramDir::path(const std::string &name) const {
    return temporary.path().string() + "/" + name;
}

std::string ProgramDir::script(const std::string &name, const std::string &body) const {
    write(name, "#!/bin/sh\n" + body + "\n");
    // A freshly written file is not executable, so the script could not be started by its path
    // without this.
    openToEveryone(path(name));
    return path(name);
}

void ProgramDir::write(const std::string &name, const std::string &bytes) const {
    tincta::writeBytes(path(name), bytes);
}

std::string ProgramDir::read(const std::string &name) const {
    return tincta::readBytes(path(name));
}

// The shell cuts single characters out of the field: the first of the top line is the player's own
// colour, the second its right neighbour, the first of line two the one below, and the last of the
// last line the opponent's. With a top line "1234...", a second line "56..." and a last line
// ending in 6, it writes 2. If both neighbours are ruled out, 1 to 6 are tried; two exclusions
// cannot use up six colours.
std::string neighbourScript() {
    // Shell builtins only: a program start per move is cost enough.
    return R"({ IFS= read -r first; IFS= read -r second
  while IFS= read -r line; do last=$line; done; } < tincta.in
own=${first%"${first#?}"}
rest=${first#?}
right=${rest%"${rest#?}"}
below=${second%"${second#?}"}
opponent=${last#"${last%?}"}
for c in $right $below 1 2 3 4 5 6; do
    if [ "$c" != "$own" ] && [ "$c" != "$opponent" ]; then
        echo "$c" > tincta.out
        exit 0
    fi
done)";
}

// A shell condition that succeeds when the first line of tincta.in is 45 ones. The braces make it
// one command, so a script can put it after `if` or before `&&`.
std::string onTrialField() {
    return "{ IFS= read -r top < tincta.in; [ \"$top\" = " + std::string(45, '1') + " ]; }";
}

Outcome run(const QString &program, const std::vector<std::string> &args,
            const std::string &workingDir, const std::function<void(QProcess &)> &prepare) {
    QProcess process;
    if (!workingDir.empty())
        process.setWorkingDirectory(QString::fromStdString(workingDir));
    // This has to come before the start, since the environment and directory are handed over then.
    // It runs after the directory is set and may replace it.
    if (prepare)
        prepare(process);
    QStringList list;
    for (const std::string &arg : args)
        list << QString::fromStdString(arg);
    process.start(program, list);
    Outcome result;
    // After two minutes the process is killed, and the second wait collects it before the QProcess
    // is destroyed. A program that fails to start also ends up here, without the long wait; both
    // return an Outcome with nothing read into it.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput().toStdString();
    result.err = process.readAllStandardError().toStdString();
    return result;
}

// Anyone but root already is an ordinary user. Root tries the switch on /bin/true, so a missing
// setpriv or a refused change of ids gives false.
bool canRunAsOrdinaryUser() {
    if (::geteuid() != 0)
        return true;
    return run(QStringLiteral("setpriv"),
               {"--reuid=65534", "--regid=65534", "--clear-groups", "--", "/bin/true"})
               .status == 0;
}

Outcome runAs(bool asUser, const QString &program, const std::vector<std::string> &args,
              const std::vector<std::pair<std::string, std::string>> &environment,
              const std::string &workingDir) {
    const auto prepare = [&environment](QProcess &process) {
        // Starting from the current environment keeps PATH and the like; a given name replaces an
        // inherited value.
        QProcessEnvironment added = QProcessEnvironment::systemEnvironment();
        for (const auto &[name, value] : environment)
            added.insert(QString::fromStdString(name), QString::fromStdString(value));
        process.setProcessEnvironment(added);
    };
    // Without root rights the ids cannot be switched, so the program then runs as the current user
    // even if `asUser` is set.
    if (!asUser || ::geteuid() != 0)
        return run(program, args, workingDir, prepare);
    const std::string id = std::to_string(kOrdinaryUser);
    // The supplementary groups are cleared because root's would otherwise stay with the new user.
    // The "--" keeps setpriv from reading the program's own options as its own.
    std::vector<std::string> words = {"--reuid=" + id, "--regid=" + id, "--clear-groups", "--",
                                      program.toStdString()};
    words.insert(words.end(), args.begin(), args.end());
    return run(QStringLiteral("setpriv"), words, workingDir, prepare);
}

std::string arenaForEveryone(const ProgramDir &dir, const std::string &arena) {
    const std::string bin = dir.path("bin");
    fs::create_directories(bin);
    const fs::path from(arena);
    // The launcher is copied along so that it again lies beside the arena program. copy_file
    // throws if either is missing, and overwriting lets the same directory be used twice.
    for (const fs::path &program : {from, from.parent_path() / "arena-launch"})
        fs::copy_file(program, bin + "/" + program.filename().string(),
                      fs::copy_options::overwrite_existing);
    // Opening the copies alone would not do: reaching them needs search permission on the
    // directories above.
    openToEveryone(dir.root());
    openToEveryone(bin);
    for (const auto &entry : fs::directory_iterator(bin))
        openToEveryone(entry.path().string());
    return bin + "/" + from.filename().string();
}

// Adds rights and takes none away: a file with mode 0600 ends up with 0755. On a directory the
// execute bits allow entering it.
void openToEveryone(const std::string &path) {
    fs::permissions(path,
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec,
                    fs::perm_options::add);
}

std::string withoutSandboxNote(const std::string &err) {
    const std::string note = "arena: note: --no-sandbox: the programs run with your own rights";
    const std::size_t at = err.find(note);
    if (at == std::string::npos)
        return err;
    // The note goes together with its line end, so "a\n", the note and "b\n" leave "a\nb\n". A
    // note without a line end is cut to the end of the text. One occurrence is removed.
    const std::size_t end = err.find('\n', at);
    return err.substr(0, at) + (end == std::string::npos ? "" : err.substr(end + 1));
}

std::vector<QJsonObject> jsonLines(const std::string &text) {
    std::vector<QJsonObject> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        QJsonParseError error;
        const QJsonDocument document =
            QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
        EXPECT_TRUE(document.isObject()) << "not a JSON object: " << line;
        // A bad line, an empty one included, fails the test but still adds an empty object, so
        // positions in the result match those in the text.
        lines.push_back(document.object());
    }
    return lines;
}

std::vector<long long> processesWith(const std::string &marker) {
    std::vector<long long> found;
    std::error_code error;
    // With the error code, a /proc that cannot be opened gives an empty loop instead of an
    // exception.
    for (const auto &entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // A process may end while it is read: its arguments then read as
        // nothing (the stream library would throw on the failed read).
        std::string cmdline;
        const int file = open((entry.path() / "cmdline").c_str(), O_RDONLY | O_CLOEXEC);
        if (file >= 0) {
            char chunk[4096];
            ssize_t length;
            while ((length = read(file, chunk, sizeof chunk)) > 0)
                cmdline.append(chunk, static_cast<std::size_t>(length));
            close(file);
        }
        // The kernel separates the arguments with NUL bytes. As blanks, they let a marker span two
        // arguments, such as "sleep 1000".
        for (char &c : cmdline)
            if (c == '\0')
                c = ' ';
        if (cmdline.find(marker) != std::string::npos)
            found.push_back(std::stoll(name));
    }
    return found;
}

// Looks every 20 milliseconds for up to two seconds. A process has ended when its stat file cannot
// be read, and also in state Z, where it has exited but its parent has not collected it yet;
// waiting for the entry to vanish could then take until the parent does so.
bool processEnds(long long processId) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream stat("/proc/" + std::to_string(processId) + "/stat");
        std::string pid, name, state;
        // The name is in parentheses and has no blanks for the programs here.
        if (!(stat >> pid >> name >> state) || state == "Z" || state == "X")
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

}  // namespace arena_test
