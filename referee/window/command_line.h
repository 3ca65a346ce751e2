#pragma once

#include "player_store.h"

#include <QtContainerFwd>

namespace tincta {
class TinctaManager;
}

// Applies the options "--first", "--second" (each followed by "stupid",
// "human" or a program's command text) and "--map" (followed by a map path)
// to `manager`, one at a time in the order given. `arguments` is the whole
// argument list, the program's name first. Every player made goes to
// `players`. Anything else on the command line is skipped without a word.
void applyOptions(tincta::TinctaManager &manager, const QStringList &arguments,
                  PlayerStore &players);
