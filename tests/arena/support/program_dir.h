#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QString>

#include "tests/support/temporary_folder.h"

#include <functional>
#include <string>
#include <vector>

namespace arena_test {

// A fresh temporary folder for little player programs and the files they
// leave; removed with everything in it at the end. Every user may enter it
// and read and run its scripts: as root, sandboxed programs run as users of
// their own.
class ProgramDir {
public:
    ProgramDir();
    ProgramDir(const ProgramDir &) = delete;
    ProgramDir &operator=(const ProgramDir &) = delete;

    // The absolute path of `name` inside the folder.
    std::string path(const std::string &name) const;
    // Writes a "#!/bin/sh" script that everyone may run and returns its
    // absolute path.
    std::string script(const std::string &name, const std::string &body) const;
    void write(const std::string &name, const std::string &bytes) const;
    std::string read(const std::string &name) const;

    std::string root() const { return temporary.path().string(); }

private:
    tincta::TemporaryFolder temporary{"arena-test"};
};

// A player program that reads its corners from the field file and answers
// the colour to its right, or else the one below it, or else the lowest
// allowed colour: legal, deterministic, and unlike the greedy player.
std::string neighbourScript();

// A shell condition that holds in the arena's trial turn before the first
// game, whose field's top row is all of colour 1 (as no drawn field's is):
// for a program that is to misbehave in the games alone.
std::string onTrialField();

// How a program run by `run` ended: its exit status (-1 when it crashed or
// did not end within two minutes) and what it printed.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// `prepare` may change the process's environment or streams before it starts.
Outcome run(const QString &program, const std::vector<std::string> &args,
            const std::string &workingDir = "",
            const std::function<void(QProcess &)> &prepare = {});

// The user that "as an ordinary user" runs as when the tests run as root:
// nobody.
constexpr unsigned kOrdinaryUser = 65534;

// Whether the tests can run programs as an ordinary user: as root through
// setpriv, or directly when they run as one already.
bool canRunAsOrdinaryUser();

// Runs `program` as `run` does, but as an ordinary user when `asUser` (as
// root, through setpriv to kOrdinaryUser with no groups), with `environment`
// added to the tests' own (NAME, VALUE).
Outcome runAs(bool asUser, const QString &program, const std::vector<std::string> &args,
              const std::vector<std::pair<std::string, std::string>> &environment,
              const std::string &workingDir = "");

// The arena program and its launcher copied into `dir`'s folder "bin",
// which every user may reach and run (the build folder may lie below one
// that an ordinary user cannot enter): the copy's path.
std::string arenaForEveryone(const ProgramDir &dir, const std::string &arena);

// Lets every user enter `path` and read and run what it holds, as a
// program run as another user needs.
void openToEveryone(const std::string &path);

// What a run with --no-sandbox said on standard error but for its note,
// once, that its programs run with the organiser's rights.
std::string withoutSandboxNote(const std::string &err);

// The JSON objects of JSON lines, one a line; a line that is not one fails
// the test.
std::vector<QJsonObject> jsonLines(const std::string &text);

// The processes whose command line holds `marker`.
std::vector<long long> processesWith(const std::string &marker);

// True once the process is gone or has ended and waits to be reaped; waits
// up to two seconds for that.
bool processEnds(long long processId);

}  // namespace arena_test
