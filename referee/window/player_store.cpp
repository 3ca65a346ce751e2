/*
 * Returned pointers stay valid as the store grows: only its owning pointers move.
 */
#include "referee/window/player_store.h"

tincta::ITinctaLogic *makePlayer(PlayerStore &store, tincta::PlayerKind kind,
                                 const std::string &path) {
    store.emplace_back(tincta::createLogic(kind, path));
    return store.back().get();
}
