#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QString>

#include "temporary_folder.h"

#include <functional>
#include <string>
#include <vector>

namespace arena_test {

// A fresh temporary folder for little player programs and the files they
// leave; removed with everything in it at the end.
class ProgramDir {
public:
    ProgramDir() = default;
    ProgramDir(const ProgramDir &) = delete;
    ProgramDir &operator=(const ProgramDir &) = delete;

    // The absolute path of `name` inside the folder.
    std::string path(const std::string &name) const;
    // Writes an executable "#!/bin/sh" script and returns its absolute path.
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

// The JSON objects of JSON lines, one a line; a line that is not one fails
// the test.
std::vector<QJsonObject> jsonLines(const std::string &text);

// The processes whose command line holds `marker`.
std::vector<long long> processesWith(const std::string &marker);

// True once the process is gone or has ended and waits to be reaped; waits
// up to two seconds for that.
bool processEnds(long long processId);

}  // namespace arena_test
