/*
 * Gives tests a temporary working folder, executable scripts, and ways to catch what Qt logs or
 * the process prints. The fixture changes the current directory of the whole process, and the Qt
 * messages and captured descriptors are process-wide too, so tests that use them cannot overlap in
 * one process. Each helper undoes its change in its destructor.
 */
#include "tests/players/program_fixture.h"

#include "tests/support/field_fixtures.h"

#include <QString>
#include <QtGlobal>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace tincta {

namespace fs = std::filesystem;

ProgramFixture::ProgramFixture() {
    // The old directory has to be read before the change, as the destructor returns to it.
    previous = fs::current_path().string();
    fs::current_path(temporary.path());
}

// The folder itself goes with `temporary`, once the old directory is back.
ProgramFixture::~ProgramFixture() {
    fs::current_path(previous);
}

std::string ProgramFixture::path(const std::string &name) const {
    return temporary.path().string() + "/" + name;
}

std::string ProgramFixture::writeProgram(const std::string &name, const std::string &body) const {
    const std::string file = path(name);
    fs::create_directories(fs::path(file).parent_path());
    // The unnamed stream closes at the end of this statement, so the script is complete and no
    // longer open for writing when a test runs it.
    std::ofstream(file, std::ios::binary) << "#!/bin/sh\n" << body << "\n";
    ::chmod(file.c_str(), 0755);
    return file;
}

void ProgramFixture::writeFile(const std::string &name, const std::string &bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
}

std::string ProgramFixture::readFile(const std::string &name) const {
    std::ifstream file(path(name), std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

bool ProgramFixture::exists(const std::string &name) const {
    // The link itself is examined, not its target, so a dangling symbolic link still counts as
    // existing.
    return fs::exists(fs::symlink_status(path(name)));
}

Field sampleField(unsigned seed) {
    return seededField(seed);
}

namespace {

// Qt takes a plain function as its handler, so the messages are kept at file scope, and the lock
// is there because any thread may log.
std::mutex messagesLock;
std::vector<std::string> messages;

void keepMessage(QtMsgType, const QMessageLogContext &, const QString &text) {
    std::lock_guard<std::mutex> lock(messagesLock);
    messages.push_back(text.toStdString());
}

}  // namespace

QtMessages::QtMessages() {
    messages.clear();
    qInstallMessageHandler(keepMessage);
}

QtMessages::~QtMessages() {
    // A null handler brings back Qt's default one, not a handler that was installed earlier.
    qInstallMessageHandler(nullptr);
}

std::vector<std::string> QtMessages::taken() const {
    std::lock_guard<std::mutex> lock(messagesLock);
    return messages;
}

// mkstemp replaces the X characters in `pattern` with the real name. `saved` keeps the original
// target alive while `descriptor` points at the file.
DescriptorCapture::DescriptorCapture(int descriptor) : descriptor(descriptor) {
    char pattern[] = "/tmp/tincta-capture-XXXXXX";
    const int target = ::mkstemp(pattern);
    file = pattern;
    saved = ::dup(descriptor);
    ::dup2(target, descriptor);
    ::close(target);
}

DescriptorCapture::~DescriptorCapture() {
    finish();
}

std::string DescriptorCapture::finish() {
    // A negative `saved` marks a capture that has already ended, so the destructor does nothing
    // after an explicit finish().
    if (saved < 0)
        return {};
    ::dup2(saved, descriptor);
    ::close(saved);
    saved = -1;
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    ::unlink(file.c_str());
    return bytes.str();
}

bool processEnds(long long processId) {
    const std::string stat = "/proc/" + std::to_string(processId) + "/stat";
    // 100 attempts with pauses of 20 ms make up the two seconds.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::ifstream in(stat);
        std::string text;
        if (!std::getline(in, text))
            return true;
        // The state letter follows the parenthesised program name.
        const std::size_t close = text.rfind(')');
        // A program name may itself contain a parenthesis, hence the search from the end. In "12
        // (a) b) Z 1" the last one is followed by a space and then the state letter Z, two places
        // on.
        if (close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z')
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

}  // namespace tincta
