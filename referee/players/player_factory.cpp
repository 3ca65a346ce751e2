/*
 * The short createLogic delegates to the long one with default settings, so the kind is tested in
 * one place and an unknown number falls through to the built-in player.
 */
#include "referee/players/player_factory.h"

#include "referee/players/tincta_logic_team01.h"
#include "referee/players/tincta_logic_team02.h"

namespace tincta {

ITinctaLogic *createLogic(PlayerKind kind, const std::string &path) {
    return createLogic(kind, path, ProgramSettings());
}

ITinctaLogic *createLogic(PlayerKind kind, const std::string &path,
                          const ProgramSettings &settings) {
    if (kind == kProgramPlayer)
        return new TinctaLogicTeam01(path, settings);
    return new TinctaLogicTeam02();
}

}  // namespace tincta
