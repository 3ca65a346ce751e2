#include "preflight.h"

#include "exchange_files.h"
#include "file_tree.h"
#include "game_pool.h"
#include "interrupt_guard.h"
#include "seat_runner.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace arena {

Preflight preflight(const RunGames &games, InterruptGuard &guard, std::string *error) {
    const std::string field = tincta::fieldToText(games.maps.map(0).field);
    const bool sandboxed = !games.launch.bwrap.empty();
    for (std::size_t i = 0; i < games.players.size(); ++i) {
        const PlayerSpec &player = games.players[i];
        if (player.kind != tincta::kProgramPlayer)
            continue;
        // As deep in the scratch directory as a seat's folder of a game,
        // so that what a program does to the folders around its own goes
        // where it goes in the games.
        const std::string name = "preflight-" + std::to_string(i);
        const std::string game = games.scratch + "/" + name;
        const std::string dir = game + "/team0";
        const std::string log = game + ".stderr";
        if (!sandboxed && (::mkdir(game.c_str(), 0700) != 0 || ::mkdir(dir.c_str(), 0700) != 0)) {
            *error = "cannot make the folder '" + dir + "': " + std::strerror(errno);
            return Preflight::ArenaFailed;
        }
        if (guard.interrupted())
            return Preflight::Passed;
        SeatSettings settings = seatSettings(games.launch, player, 0, 0, dir);
        settings.errorLog = log;
        settings.guard = &guard;
        settings.startLimitMs = games.startLimitMs;
        settings.moveLimitMs = games.moveLimitMs;
        std::string why;
        SeatRunner::Trial trial;
        {
            SeatRunner runner(std::move(settings));
            trial = runner.tryStart(field, &why);
        }
        const bool ran = trial == SeatRunner::Trial::Runs;
        const std::string said =
            trial == SeatRunner::Trial::CannotRun ? launcherWords(log) : std::string();
        std::string ignored;
        launch::removeName(games.scratch, name, &ignored);
        launch::removeName(games.scratch, name + ".stderr", &ignored);
        if (trial == SeatRunner::Trial::ArenaFailed) {
            *error = "cannot start player '" + player.name + "': " + why;
            return Preflight::ArenaFailed;
        }
        if (!ran) {
            *error = "player '" + player.name + "' cannot run in its " +
                     (sandboxed ? "sandbox" : "seat") + ": " + why +
                     (said.empty() ? std::string() : " (" + said + ")");
            return Preflight::PlayerCannotRun;
        }
    }
    return Preflight::Passed;
}

}  // namespace arena
