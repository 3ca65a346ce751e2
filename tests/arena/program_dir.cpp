/*
 * Gives tests a temporary folder for files and shell scripts, a small shell player to put there,
 * and a wait for a process to end. The file methods build their names through path, and the
 * destructor removes the folder with its contents.
 */
#include "program_dir.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <signal.h>

namespace fs = std::filesystem;

namespace arena_test {

ProgramDir::ProgramDir() {
    // mkdtemp overwrites the X's in place, so the string must be writable and then holds the real
    // name.
    std::string pattern = (fs::temp_directory_path() / "arena-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()))
        folder = pattern;
}

ProgramDir::~ProgramDir() {
    // With an error code, a failed removal is not thrown out of the destructor.
    std::error_code error;
    if (!folder.empty())
        fs::remove_all(folder, error);
}

std::string ProgramDir::path(const std::string &name) const {
    return folder + "/" + name;
}

std::string ProgramDir::script(const std::string &name, const std::string &body) const {
    // write closes the file before it returns; Linux refuses to execute a file that is still open
    // for writing.
    write(name, "#!/bin/sh\n" + body + "\n");
    fs::permissions(path(name), fs::perms::owner_all, fs::perm_options::add);
    return path(name);
}

void ProgramDir::write(const std::string &name, const std::string &bytes) const {
    std::ofstream file(path(name), std::ios::binary | std::ios::trunc);
    file << bytes;
}

std::string ProgramDir::read(const std::string &name) const {
    std::ifstream file(path(name), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Parameter expansion cuts out single characters: for a first row of 352, rest is 52, own is 3 and
// right is 5. With 4 below and an opponent of 5, the 5 is refused and 4 is written.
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

bool processEnds(long long processId) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < deadline) {
        // A stat file that cannot be read means the process is gone; Z marks a zombie and X a dead
        // process.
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
