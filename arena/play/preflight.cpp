#include "preflight.h"

#include "exchange_files.h"
#include "file_tree.h"
#include "game_pool.h"
#include "interrupt_guard.h"
#include "seat_runner.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include <sys/stat.h>

namespace arena {

namespace {

// The first thing the launcher or bubblewrap said, as one printable line.
std::string firstWords(const std::string &log) {
    std::ifstream file(log);
    for (std::string line; std::getline(file, line);) {
        if (line.empty() || line.rfind("--- turn ", 0) == 0)
            continue;
        if (line.size() > 200)
            line = line.substr(0, 200) + "...";
        for (char &c : line)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                c = '?';
        return line;
    }
    return std::string();
}

}  // namespace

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
        bool ran;
        {
            SeatRunner runner(std::move(settings));
            ran = runner.tryStart(field, &why);
        }
        const std::string said = ran ? std::string() : firstWords(log);
        std::string ignored;
        launch::removeName(games.scratch, name, &ignored);
        launch::removeName(games.scratch, name + ".stderr", &ignored);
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
