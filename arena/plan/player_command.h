#pragma once

#include "referee/players/player_factory.h"

#include <string>
#include <vector>

namespace arena {

// A player of the run as its games start it.
struct PlannedPlayer {
    std::string name;  // as the results show it
    tincta::PlayerKind kind = tincta::kBuiltInPlayer;
    std::string command;  // for a program: the command text to run
};

// A player program's command text made fit to run in another directory.
// Every game runs in a fresh directory of its own, where the exchange files
// lie, so a word that names an existing file relative to `baseDir` would no
// longer find it there: such words are made absolute. The first word is
// changed only when it holds a "/", so that a bare program name is still
// looked up on the PATH. A text that needs no change is returned unchanged.
std::string absoluteCommand(const std::string &command, const std::string &baseDir);

// A player word of the command line split into its name and what it runs.
struct NamedPlayer {
    std::string name;  // empty when the word gives none
    std::string text;  // "stupid" or the command text
};

// Reads NAME=TEXT: a name of letters, digits, "-", "_" and ".", an "=" and
// a text that is not empty. A word that names an existing file relative to
// `baseDir` as a whole is never split, and a command whose first word holds
// an "=" must therefore be named ("x=VAR=1 prog" runs "VAR=1 prog").
NamedPlayer splitPlayerName(const std::string &word, const std::string &baseDir);

// The one-line error for player words that are most likely one program
// whose quotes were forgotten: an interpreter alone ("python3",
// "/usr/bin/perl", "py=python3"), which has no script to run, followed by a
// word that names an existing file relative to `baseDir` ("bot.py"). Empty
// when there is none. Only interpreters are looked for, by the name of
// their program: a player of one such word can never play, so no run that
// could is refused.
std::string forgottenQuotes(const std::vector<std::string> &words, const std::string &baseDir);

// Whether `command` can run. Its first word is found the way the program is
// started: on the PATH when it holds no "/", else as the path itself,
// relative to the current directory; it must be a regular file that may be
// executed, and not a script whose #! line, ending with a carriage return,
// names an interpreter that is not there. False, with `error` saying why
// and what to do, when it cannot.
bool programCanRun(const std::string &command, std::string *error);

// Whether the program file at `file` is a script whose #! line ends with a
// carriage return (Windows line ends). A file that is not a regular one is
// not read.
bool windowsLineEnds(const std::string &file);

// The words of a command text, split as the referee splits it.
std::vector<std::string> commandWords(const std::string &command);

}  // namespace arena
