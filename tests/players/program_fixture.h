#pragma once

#include "referee/core/field.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tincta {

// Each test runs in a fresh temporary folder that is also the current
// directory, as the referee's is for the exchange files. Player programs are
// little shell scripts written into it.
class ProgramFixture : public ::testing::Test {
protected:
    ProgramFixture();
    ~ProgramFixture() override;

    // The absolute path of `name` inside the folder.
    std::string path(const std::string &name) const;
    // Writes an executable "#!/bin/sh" script and returns its absolute path.
    std::string writeProgram(const std::string &name, const std::string &body) const;
    void writeFile(const std::string &name, const std::string &bytes) const;
    std::string readFile(const std::string &name) const;
    bool exists(const std::string &name) const;

private:
    TemporaryFolder temporary{"tincta-program"};
    std::string previous;
};

// A full field of varied colours, the same for the same seed.
Field sampleField(unsigned seed);

// Collects the messages that Qt logs while it lives, instead of printing them.
class QtMessages {
public:
    QtMessages();
    ~QtMessages();
    std::vector<std::string> taken() const;
};

// Sends what the process writes to one of its file descriptors (1 or 2) into
// a file while it lives, so that a test can see what reached the terminal.
class DescriptorCapture {
public:
    explicit DescriptorCapture(int descriptor);
    ~DescriptorCapture();
    // Ends the capture and returns what was written.
    std::string finish();

private:
    int descriptor;
    int saved = -1;
    std::string file;
};

// True once the process is gone or has ended and waits to be reaped; waits
// for up to two seconds for that.
bool processEnds(long long processId);

}  // namespace tincta
