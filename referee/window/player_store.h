#pragma once

#include "referee/core/tincta_logic.h"
#include "referee/players/player_factory.h"

#include <memory>
#include <string>
#include <vector>

// Every player that the window has made, replaced ones included. The manager
// holds its players by plain pointer only, so they must stay alive for as
// long as the manager can reach them, and be released once it is gone.
using PlayerStore = std::vector<std::unique_ptr<tincta::ITinctaLogic>>;

// Makes a player with the factory, keeps it in `store` and returns it for
// the manager.
tincta::ITinctaLogic *makePlayer(PlayerStore &store, tincta::PlayerKind kind,
                                 const std::string &path);
