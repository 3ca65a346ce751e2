/*
 * Turns the facts of a MoveRecord into a phrase that says how a team's own move put it out.
 * outWords is the outer step: it asks programEndWords for the detail and falls back on the
 * verdict's fixed words when that comes back empty. programEndWords branches on the recorded
 * failure and leaves start errors, signals and answer files to small helpers.
 */
#include "referee/core/move_words.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tincta {

namespace {

// The answer file as it is named to programs.
const std::string kAnswer = "tincta.out";

// What the program did about its answer, when it gave none.
std::string answerWords(const MoveRecord &move) {
    // The file is tested first, so a program that both printed and left a bad file hears about the
    // file.
    if (move.answerFile)
        return "left a " + kAnswer + " that holds no number";
    if (move.outputBytes > 0)
        return "wrote to standard output but not to " + kAnswer;
    return "wrote no " + kAnswer;
}

// Call only with a nonzero startError: strerror would word 0 as a success.
std::string notRunWords(const MoveRecord &move) {
    const int error = move.startError;
    std::string words = "its program could not be run: ";
    words += std::strerror(error);
    // The two a new bot writer meets most.
    if (error == ENOEXEC)
        words += " (a script needs a #! line, or name its interpreter, as in python3 bot.py)";
    else if (error == ENOENT && move.windowsLineEnds)
        words += std::string("; ") + kWindowsLineEndWords;
    else if (error == ENOENT)
        words += " (or the interpreter that its #! line names is missing)";
    else if (error == EACCES)
        words += " (it, or a folder on its path, may not be executed)";
    return words;
}

}  // namespace

const char *const kWindowsLineEndWords =
    "its #! line ends with a carriage return (Windows line ends): convert the script with "
    "dos2unix or sed -i 's/\\r$//'";

std::string signalName(int signal) {
    // The abbreviation comes without its prefix, as SEGV for SIGSEGV, and is null for a number
    // that has none.
    const char *abbreviation = ::sigabbrev_np(signal);
    return abbreviation ? std::string("SIG") + abbreviation : "signal " + std::to_string(signal);
}

std::string programEndWords(const MoveRecord &move) {
    switch (move.failure) {
    case Verdict::NotStarted:
        return move.startError != 0 ? notRunWords(move) : std::string();
    case Verdict::TimedOut: {
        if (!move.wallMs)
            return std::string();
        char words[96];
        std::snprintf(words, sizeof words,
                      move.endUnreported ? "the end of its program was not reported within %.0f ms"
                                         : "its program was still running after %.0f ms",
                      *move.wallMs);
        return words;
    }
    // Only NoAnswer goes on below the switch, where signal and exit status tell the rest.
    case Verdict::NoAnswer:
        break;
    default:
        return std::string();
    }
    // A signal outranks the exit status. A missing answer goes unmentioned here, since the kill
    // explains it.
    if (move.signal != 0) {
        std::string words = "its program was killed by " + signalName(move.signal);
        if (move.answerFile)
            words += " and " + answerWords(move);
        return words;
    }
    // With neither signal nor status recorded, how the program ended is unknown, so the verdict's
    // own words must do.
    if (!move.exitStatus)
        return std::string();
    if (*move.exitStatus != 0)
        return "its program exited with status " + std::to_string(*move.exitStatus) + " and " +
               answerWords(move) +
               (move.windowsLineEnds ? std::string("; ") + kWindowsLineEndWords : "");
    return "its program " + answerWords(move);
}

std::string outWords(Verdict verdict, const MoveRecord &move, bool ownCorner) {
    // The record explains this verdict only when its failure is the same one; a mismatch leaves
    // the detail empty.
    const std::string detail = move.failure == verdict ? programEndWords(move) : std::string();
    if (detail.empty())
        return verdictWords(verdict, move.colour, ownCorner);
    std::string name = verdictName(verdict);
    for (char &c : name)
        if (c == '-')
            c = ' ';
    return name + ": " + detail;
}

}  // namespace tincta
