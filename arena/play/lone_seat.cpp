/*
 * Runs a program turn by turn outside a game and judges each answer against the field the caller
 * passes in. make() must succeed before play(), which uses the runner and the program player
 * without checking them. Both work on the same runner: play() sets the turn number on it, and the
 * player gets it through its settings.
 */
#include "arena/play/lone_seat.h"

#include "arena/launcher/file_tree.h"
#include "arena/play/seat_runner.h"
#include "arena/play/turn_error.h"
#include "referee/core/move_words.h"
#include "referee/players/player_factory.h"
#include "referee/players/tincta_logic_team01.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace arena {

LoneSeat::LoneSeat(const ProgramLaunch &launch, const PlayerSpec &player, int slot,
                   const std::string &scratch, const std::string &name, InterruptGuard &guard)
    : launch(launch), player(player), slot(slot), scratch(scratch), name(name), guard(guard),
      log(scratch + "/" + name + ".stderr") {}

LoneSeat::~LoneSeat() {
    // The launcher ends with the last owner of its runner.
    program.reset();
    runner.reset();
    // What removeName reports is dropped, as a destructor has no caller to tell. The names go only
    // after both owners held here have let go of the runner.
    std::string ignored;
    launch::removeName(scratch, name, &ignored);
    launch::removeName(scratch, name + ".stderr", &ignored);
}

bool LoneSeat::make(std::string *error) {
    const std::string game = scratch + "/" + name;
    const std::string dir = game + "/team0";
    // With a sandbox no folder is made here. Without one, a folder that already exists is a
    // failure too, so a name must be unused in the scratch folder.
    if (launch.bwrap.empty() &&
        (::mkdir(game.c_str(), 0700) != 0 || ::mkdir(dir.c_str(), 0700) != 0)) {
        *error = "cannot make the folder '" + dir + "': " + std::strerror(errno);
        return false;
    }
    SeatSettings seat = seatSettings(launch, player, slot, 0, dir);
    seat.errorLog = log;
    seat.guard = &guard;
    runner = std::make_shared<SeatRunner>(std::move(seat));
    // The program player of the games, which judges the answer as they do.
    tincta::ProgramSettings settings;
    settings.startLimitMs = launch.limits.startLimitMs;
    settings.moveLimitMs = launch.limits.moveLimitMs;
    settings.trace = &nowhere;
    settings.runner = runner;
    program.reset(tincta::createLogic(tincta::kProgramPlayer, player.command, settings));
    return true;
}

LoneSeat::Turn LoneSeat::play(const tincta::Field &field) {
    Turn turn;
    runner->setTurn(turns++);
    runner->countNames(counting);
    program->chooseColour(field);
    turn.move = program->lastMove();
    const int colour = turn.move.colour;
    constexpr int kLastRow = tincta::kRows - 1;
    constexpr int kLastColumn = tincta::kColumns - 1;
    using tincta::Verdict;
    // A fault or a failure is settled before the colour is looked at: the colour is then -1 and
    // would pass for BadColour.
    if (!turn.move.fault.empty())
        turn.verdict = Verdict::None;
    else if (turn.move.failure != Verdict::None)
        turn.verdict = turn.move.failure;
    else if (colour < 1 || colour > tincta::kColours)
        turn.verdict = Verdict::BadColour;
    else if (colour == field[0][0] || colour == field[kLastRow][kLastColumn])
        turn.verdict = Verdict::CornerColour;
    turn.ownCorner = colour == field[0][0];
    turn.namesLeft = runner->namesLeft();
    // logEnd still marks the end of the previous turn's output, so it may move only after this
    // turn's part is read.
    turn.error = turnError(log, logEnd, kTurnErrorBytes);
    logEnd = logSize(log);
    return turn;
}

std::string LoneSeat::Turn::words() const {
    return verdict == tincta::Verdict::None ? std::string()
                                            : tincta::outWords(verdict, move, ownCorner);
}

}  // namespace arena
