#include "arena/plan/player_command.h"

#include "arena/launcher/program_file.h"
#include "referee/core/move_words.h"

#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace arena {

// A command is bytes, not text: a path that is not valid in the locale's
// encoding must reach the file system as it was typed. So it is split and
// put together again byte by byte, by the rules of the referee's splitting:
// words between blanks, a word in double quotes keeping its blanks, three
// quotes in a row standing for one literal quote. Blanks are the ASCII
// ones; every other byte belongs to its word.

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The quoting that commandWords reads back.
std::string quoted(const std::string &word) {
    std::string text = "\"";
    for (const char c : word)
        text += c == '"' ? std::string("\"\"\"") : std::string(1, c);
    return text + "\"";
}

bool isName(const std::string &text) {
    if (text.empty())
        return false;
    for (const char c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '-' || c == '_' || c == '.'))
            return false;
    return true;
}

// `path` relative to `base` unless it is absolute.
fs::path under(const std::string &base, const std::string &path) {
    return !path.empty() && path.front() == '/' ? fs::path(path) : fs::path(base) / path;
}

bool found(const fs::path &path) {
    std::error_code error;
    return fs::exists(path, error);
}

// `path` without "." and ".." steps or a "/" at its end.
std::string cleaned(const fs::path &path) {
    std::string text = path.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

// Programs that run a script they are given, and without one read it from
// standard input, which is empty here: by the name of the program, with
// any version after it ("python3.11", "perl5.36"), found on the PATH or in
// a folder "bin" ("/usr/bin/python3", "venv/bin/python"). A bot of one's
// own that happens to be called "./node" is not one.
bool isInterpreter(const std::string &program) {
    const fs::path path(program);
    const std::string folder = path.parent_path().filename().string();
    if (program.find('/') != std::string::npos && folder != "bin")
        return false;
    std::string name = path.filename().string();
    while (!name.empty() && ((name.back() >= '0' && name.back() <= '9') || name.back() == '.'))
        name.pop_back();
    for (const char *interpreter :
         {"python", "pypy", "perl", "ruby", "node", "nodejs", "sh", "bash", "dash", "zsh", "ksh",
          "mksh", "java", "lua", "luajit", "php", "Rscript", "tclsh", "julia"})
        if (name == interpreter)
            return true;
    return false;
}

// The #! line of a program file as the system reads it, without the "#!"
// and the line end: within the file's first 256 bytes, up to the first
// line end. Empty when the file is no script. Opened without waiting, so
// that a FIFO put in its place cannot hold the arena up.
std::string scriptLine(const std::string &file) {
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0)
        return std::string();
    struct stat info;
    char head[256];
    ssize_t size = -1;
    if (::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode))
        size = ::read(descriptor, head, sizeof head);
    ::close(descriptor);
    if (size < 2 || head[0] != '#' || head[1] != '!')
        return std::string();
    std::string line(head + 2, static_cast<std::size_t>(size) - 2);
    line = line.substr(0, line.find('\n'));
    // The system drops blanks at the end, but not a carriage return.
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
        line.pop_back();
    return line;
}

// Whether a #! line ending with a carriage return keeps its script from
// starting at all: the system takes the carriage return as part of the
// interpreter's name when nothing follows it ("/usr/bin/python3\r"), and
// env as part of the program's name ("/usr/bin/env python3\r"). Other
// interpreters may cope with it in their argument, as perl does with
// "-w\r".
bool interpreterLost(const std::string &line) {
    if (line.empty() || line.back() != '\r')
        return false;
    const std::size_t start = line.find_first_not_of(" \t");
    const std::size_t end = line.find_first_of(" \t", start);
    const std::string interpreter = line.substr(start, end - start);
    const std::size_t argumentStart =
        end == std::string::npos ? std::string::npos : line.find_first_not_of(" \t", end);
    if (argumentStart == std::string::npos)
        return !found(interpreter);
    const std::string argument = line.substr(argumentStart);
    if (fs::path(interpreter).filename() != "env" || argument.front() == '-' ||
        argument.find('=') != std::string::npos)
        return false;
    return argument.find('/') != std::string::npos ? !found(argument)
                                                   : launch::programFile(argument).empty();
}

}  // namespace

std::vector<std::string> commandWords(const std::string &command) {
    std::vector<std::string> words;
    std::string word;
    int quotes = 0;
    bool inQuotes = false;
    for (const char c : command) {
        if (c == '"') {
            if (++quotes == 3) {
                quotes = 0;
                word += c;
            }
            continue;
        }
        if (quotes == 1)
            inQuotes = !inQuotes;
        quotes = 0;
        if (!inQuotes && isBlank(c)) {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

std::string absoluteCommand(const std::string &command, const std::string &baseDir) {
    std::vector<std::string> words = commandWords(command);
    bool changed = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        std::string &word = words[i];
        // "." and ".." would name the arena's directory, where a program that
        // is given them most likely means its own.
        const bool mayBePath = (i > 0 || word.find('/') != std::string::npos) && word != "." &&
                               word != ".." && word.front() != '/';
        if (mayBePath && found(under(baseDir, word))) {
            word = cleaned(fs::absolute(under(baseDir, word)));
            changed = true;
        }
    }
    if (!changed)
        return command;
    std::string text;
    for (const std::string &word : words)
        text += (text.empty() ? "" : " ") + quoted(word);
    return text;
}

NamedPlayer splitPlayerName(const std::string &word, const std::string &baseDir) {
    const std::size_t equals = word.find('=');
    if (equals == std::string::npos || equals + 1 == word.size() || !isName(word.substr(0, equals)))
        return {"", word};
    if (found(under(baseDir, word)))
        return {"", word};
    return {word.substr(0, equals), word.substr(equals + 1)};
}

std::string forgottenQuotes(const std::vector<std::string> &words, const std::string &baseDir) {
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
        const std::vector<std::string> program =
            commandWords(splitPlayerName(words[i], baseDir).text);
        const std::string &script = words[i + 1];
        if (program.size() != 1 || !isInterpreter(program.front()) ||
            !found(under(baseDir, script)))
            continue;
        // A script's name with a blank needs its own quotes inside the
        // player's.
        const std::string together = script.find_first_of(" \t") == std::string::npos
                                         ? "\"" + words[i] + " " + script + "\""
                                         : "'" + words[i] + " \"" + script + "\"'";
        return "player '" + words[i] +
               "' is an interpreter without a script, and the next player '" + script +
               "' is a file: quote them as one player, " + together;
    }
    return std::string();
}

bool programCanRun(const std::string &command, std::string *error) {
    const std::vector<std::string> words = commandWords(command);
    if (words.empty()) {
        *error = "the command is empty";
        return false;
    }
    const std::string &program = words.front();
    const std::string shown = "'" + program + "'";
    const std::string advice = "; name a program that can run";
    // Found as the launcher will find it when the games start.
    const std::string file = launch::programFile(program);
    if (file.empty()) {
        *error = "program " + shown + " is not found on the PATH" + advice;
        return false;
    }
    std::error_code failure;
    const fs::file_status status = fs::status(file, failure);
    if (!fs::exists(status))
        *error = "program " + shown + " does not exist" + advice;
    else if (!fs::is_regular_file(status) || ::access(file.c_str(), X_OK) != 0)
        *error = "program " + shown + " is not an executable file" + advice;
    else if (interpreterLost(scriptLine(file)))
        *error = "program " + shown + " cannot start: " + tincta::kWindowsLineEndWords;
    else
        return true;
    return false;
}

bool windowsLineEnds(const std::string &file) {
    const std::string line = scriptLine(file);
    return !line.empty() && line.back() == '\r';
}

}  // namespace arena
