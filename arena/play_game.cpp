/*
 * Plays one game between two seats through the referee's manager and gathers what each turn did.
 * Constructing a GameRun opens the trace, puts each player behind a TimedLogic and loads the
 * field. play then runs turns until the manager is finished or the guard reports an interrupt, and
 * hands each completed turn's report to record, which extends the turn list and updates the game's
 * result together.
 */
#include "play_game.h"

#include "interrupt_guard.h"
#include "null_gui.h"
#include "timed_logic.h"
#include "tincta_logic_team01.h"
#include "tincta_manager.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>

namespace arena {

namespace {

// The manager sees only the colour that a program player returned; the
// player knows whether the program gave none at all.
Verdict verdictOf(tincta::OutReason reason, tincta::ProgramOutcome outcome) {
    switch (reason) {
    case tincta::OutReason::BadColour:
        // The program's outcome refines a bad colour only: with TimedOut the verdict is TimedOut,
        // while a program that did answer falls through to BadColour.
        switch (outcome) {
        case tincta::ProgramOutcome::NotStarted:
            return Verdict::NotStarted;
        case tincta::ProgramOutcome::TimedOut:
            return Verdict::TimedOut;
        case tincta::ProgramOutcome::NoAnswer:
            return Verdict::NoAnswer;
        default:
            return Verdict::BadColour;
        }
    case tincta::OutReason::CornerColour:
        return Verdict::CornerColour;
    case tincta::OutReason::EqualPairs:
        return Verdict::EqualPairs;
    case tincta::OutReason::FieldCovered:
        return Verdict::FieldCovered;
    default:
        return Verdict::None;
    }
}

// The program appends to its log for the whole game; cutting it after each
// turn bounds the disk it takes, and the arena never holds it in memory.
void capLog(const std::string &path, std::uintmax_t limit) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    // Cutting keeps the first `limit` bytes and drops what came later. A size that cannot be read
    // or a cut that fails is passed over, so the game goes on.
    if (!error && size > limit)
        std::filesystem::resize_file(path, limit, error);
}

// One player in its seat, as the manager and the records see it.
struct Seat {
    // Declared ahead of `timed`, which holds a reference to it: members are destroyed in reverse
    // order, so the wrapper goes first.
    std::unique_ptr<tincta::ITinctaLogic> player;
    std::unique_ptr<TimedLogic> timed;             // what the manager holds
    tincta::TinctaLogicTeam01 *program = nullptr;  // the player, when it runs a program
    std::string log;                               // its standard error, when kept
};

// One game, good for a single play(), which moves the collected records out. It keeps a reference
// to the setup, which must outlive it.
class GameRun {
public:
    explicit GameRun(const GameSetup &setup);
    PlayedGame play();

private:
    void seat(int team);
    void record(const tincta::TurnReport &report);
    bool interrupted() const { return setup.guard && setup.guard->interrupted(); }

    const GameSetup &setup;
    // The order of these members matters. `trace` is bound to one of the two streams above it, and
    // the manager writes to it while being constructed, so both streams must exist by then. The
    // seats' players hold a pointer to `trace` too, and being declared later they are destroyed
    // before the streams.
    std::ofstream traceFile;
    // A stream without a buffer discards what is written to it, so the manager and players need no
    // special case when no records are kept.
    std::ostream nowhere{nullptr};
    std::ostream &trace;
    tincta::TinctaManager manager;
    tincta::NullGui gui;
    Seat seats[2];
    PlayedGame played;
};

// The manager's constructor writes the first trace line, so the file is
// opened before the manager is made.
std::ofstream openTrace(const GameSetup &setup) {
    if (setup.recordDir.empty())
        return std::ofstream();
    return std::ofstream(setup.recordDir + "/trace.txt");
}

GameRun::GameRun(const GameSetup &setup)
    : setup(setup), traceFile(openTrace(setup)),
      trace(setup.recordDir.empty() ? nowhere : traceFile), manager(trace, trace) {
    for (int team = 0; team < 2; ++team)
        seat(team);
    manager.setGui(&gui);
    manager.loadField(setup.gameMap->field);

    GameResult &result = played.result;
    result.index = setup.index;
    result.map = setup.map;
    result.seed = setup.gameMap->seed;
    result.mapFile = setup.gameMap->file;
}

void GameRun::seat(int team) {
    const PlayerSpec &entry = *setup.seats[team];
    tincta::ProgramSettings settings;
    settings.startLimitMs = setup.startLimitMs;
    settings.moveLimitMs = setup.moveLimitMs;
    settings.directory = setup.workDir;
    settings.ownProcessGroup = true;
    settings.trace = &trace;
    Seat &seat = seats[team];
    if (!setup.recordDir.empty())
        seat.log = settings.errorLog = setup.recordDir + "/team" + std::to_string(team) + ".stderr";
    if (setup.guard) {
        InterruptGuard *guard = setup.guard;
        const int slot = setup.slot;
        // Guard and slot are captured by value, so the callback does not depend on this function's
        // locals or on the GameRun.
        settings.onStarted = [guard, slot](long long group) { guard->programStarted(slot, group); };
    }
    seat.player.reset(tincta::createLogic(entry.kind, entry.command, settings));
    // Null when the player is not of this type; record then asks for no program outcome and cuts
    // no log.
    seat.program = dynamic_cast<tincta::TinctaLogicTeam01 *>(seat.player.get());
    seat.timed = std::make_unique<TimedLogic>(*seat.player);
    manager.setLogic(team, seat.timed.get());

    played.result.teams[team].player = entry.name;
    played.result.teams[team].playerIndex = setup.playerIndex[team];
}

PlayedGame GameRun::play() {
    for (int turn = 0; !manager.finished; ++turn) {
        // Checked before the turn so that none begins after an interrupt, and again after it so
        // that a turn cut short is not recorded.
        if (interrupted()) {
            played.interrupted = true;
            break;
        }
        manager.playTurn(turn);
        if (setup.guard)
            setup.guard->programEnded(setup.slot);
        // A turn during which the programs were ended proves nothing.
        if (interrupted()) {
            played.interrupted = true;
            break;
        }
        record(manager.lastTurn());
    }
    // The stream's state also remembers a failed open or an earlier failed write, so this one test
    // covers the whole trace.
    played.traceLost = !setup.recordDir.empty() && !traceFile.flush();
    // A member is not moved implicitly on return; without std::move the whole turn list would be
    // copied.
    return std::move(played);
}

void GameRun::record(const tincta::TurnReport &report) {
    GameResult &result = played.result;
    TurnRecord turn;
    turn.turn = report.turn;
    turn.team = report.team;
    turn.played = report.played;
    turn.colour = report.colour;
    turn.scores[0] = report.scores.first;
    turn.scores[1] = report.scores.second;
    const Seat &mover = seats[report.team];
    // A team that passed made no move, and its timer still holds an earlier one; skipping it keeps
    // moveMs to one entry for each move played.
    if (report.played) {
        turn.ms = mover.timed->lastMoveMs();
        result.teams[report.team].moveMs.push_back(turn.ms);
        if (mover.program && !mover.log.empty())
            capLog(mover.log, setup.stderrLimit);
    }
    // Both teams are looked at, since the report has a reason for each. Only the mover's program
    // is asked for its outcome, as the other team's would belong to an earlier turn.
    for (int team = 0; team < 2; ++team) {
        if (report.out[team] == tincta::OutReason::None)
            continue;
        const tincta::ProgramOutcome outcome = team == report.team && mover.program
                                                   ? mover.program->lastOutcome()
                                                   : tincta::ProgramOutcome::None;
        const Verdict verdict = verdictOf(report.out[team], outcome);
        turn.out[team] = verdict;
        TeamResult &out = result.teams[team];
        out.verdict = verdict;
        out.outTurn = report.turn;
        // The colour is kept only where it is what the verdict is about; the other verdicts leave
        // `value` untouched.
        if (verdict == Verdict::BadColour || verdict == Verdict::CornerColour)
            out.value = report.colour;
    }
    // Turns count from 0, so a game whose last report is turn 7 has 8 turns.
    result.turns = report.turn + 1;
    result.teams[0].score = report.scores.first;
    result.teams[1].score = report.scores.second;
    played.turns.push_back(turn);
}

}  // namespace

PlayedGame playGame(const GameSetup &setup) {
    return GameRun(setup).play();
}

}  // namespace arena
