#pragma once

#include "referee/window/player_store.h"

#include <QtContainerFwd>

#include <array>
#include <string>
#include <vector>

namespace tincta {
class TinctaManager;
}

// The command line as the program received it, one byte string an argument,
// the program's name first. Map paths and command texts are handed on in
// exactly these bytes, so that a name that is not valid text in the locale's
// encoding still reaches the file system as it was typed.
using CommandLine = std::vector<std::string>;

// The arguments of main, byte for byte.
CommandLine commandLine(int argc, char **argv);
// The arguments in the file system's encoding; arguments that were already
// decoded lose what the decoding lost.
CommandLine commandLine(const QStringList &arguments);

// Applies the options "--first", "--second" (each followed by "stupid",
// "human" or a program's command text) and "--map" (followed by a map path)
// to `manager`, one at a time in the order given. Every player made goes to
// `players`. Anything else on the command line is skipped without a word.
// `teamPlayers`, when given, ends up naming what plays each team: "stupid"
// or the program's command text; "human" leaves it as it was.
void applyOptions(tincta::TinctaManager &manager, const CommandLine &arguments,
                  PlayerStore &players, std::array<std::string, 2> *teamPlayers = nullptr);
