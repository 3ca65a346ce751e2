#pragma once

#include <string>

namespace tincta {

class ITinctaLogic;
struct ProgramSettings;

// Selects the class that createLogic makes.
using PlayerKind = int;
constexpr PlayerKind kProgramPlayer = 1;  // TinctaLogicTeam01, runs `path`
constexpr PlayerKind kBuiltInPlayer = 2;  // TinctaLogicTeam02; so is every other kind

// A new player, owned by the caller; never null. For a program player
// `path` is the command text of its program; a built-in player ignores it.
ITinctaLogic *createLogic(PlayerKind kind, const std::string &path);
// The same, with the way a program player runs its program; a built-in
// player ignores `settings`.
ITinctaLogic *createLogic(PlayerKind kind, const std::string &path,
                          const ProgramSettings &settings);

}  // namespace tincta
