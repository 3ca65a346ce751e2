#include "arena/play/play_game.h"

#include "arena/plan/player_command.h"
#include "arena/play/interrupt_guard.h"
#include "arena/play/seat_runner.h"
#include "arena/play/timed_logic.h"
#include "arena/play/turn_error.h"
#include "arena/results/move_times.h"
#include "arena/results/terminal_text.h"
#include "referee/core/move_words.h"
#include "referee/core/null_gui.h"
#include "referee/core/tincta_manager.h"
#include "referee/players/tincta_logic_team01.h"

#include <cerrno>
#include <filesystem>
#include <memory>
#include <ostream>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace arena {

namespace {

// One player in its seat, as the manager and the records see it.
struct Seat {
    std::unique_ptr<tincta::ITinctaLogic> player;
    std::unique_ptr<TimedLogic> timed;   // what the manager holds
    std::shared_ptr<SeatRunner> runner;  // how the program runs, for a program
    std::string log;                     // its standard error, for a program
    bool cut = false;                    // the log reached its limit
    std::uintmax_t logEnd = 0;           // the log's size after the last turn
};

// The program appends to its log for the whole game; cutting it after each
// turn bounds the disk it takes, and the arena never holds it in memory.
// Once cut, the log says so at its end, and later output is dropped.
void capLog(Seat &seat, std::uintmax_t limit) {
    const std::string note = "\n--- cut here: only the first " + std::to_string(limit) +
                             " bytes of the standard error are kept ---\n";
    const std::uintmax_t kept = seat.cut ? limit + note.size() : limit;
    if (logSize(seat.log) <= kept)
        return;
    std::error_code error;
    std::filesystem::resize_file(seat.log, kept, error);
    if (seat.cut || error)
        return;
    const int file = ::open(seat.log.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
    seat.cut =
        file >= 0 && ::write(file, note.data(), note.size()) == static_cast<ssize_t>(note.size());
    if (file >= 0)
        ::close(file);
}

class GameRun {
public:
    explicit GameRun(const GameSetup &setup);
    PlayedGame play();

private:
    void seat(int team);
    std::shared_ptr<SeatRunner> makeRunner(const PlayerSpec &entry, int team,
                                           const std::string &log);
    void record(const tincta::TurnReport &turn);

    const GameSetup &setup;
    // The trace of a game with records, kept until the records are written
    // whole: a few lines a turn.
    std::ostringstream traceText;
    std::ostream nowhere{nullptr};
    std::ostream &trace;
    tincta::TinctaManager manager;
    tincta::NullGui gui;
    Seat seats[2];
    PlayedGame played;
    std::string failure;  // setting up a seat failed
};

// The manager's constructor writes the first trace line, so the trace is
// chosen before the manager is made.
GameRun::GameRun(const GameSetup &setup)
    : setup(setup), trace(setup.recordDir.empty() ? nowhere : traceText), manager(trace, trace) {
    for (int team = 0; team < 2; ++team)
        seat(team);
    manager.setGui(&gui);
    manager.loadField(setup.gameMap->field);

    GameResult &result = played.record.result;
    result.id = setup.id;
    result.index = setup.index;
    result.map = setup.map;
    result.seed = setup.gameMap->seed;
    result.mapFile = setup.gameMap->file;
}

void GameRun::seat(int team) {
    const PlayerSpec &entry = *setup.seats[team];
    Seat &seat = seats[team];
    tincta::ProgramSettings settings;
    settings.startLimitMs = setup.launch->limits.startLimitMs;
    settings.moveLimitMs = setup.launch->limits.moveLimitMs;
    settings.trace = &trace;
    // Kept with the records, or else beside the seat's folder (never in
    // it, where the program could change it) until the game ends.
    const std::string logName = "/team" + std::to_string(team) + ".stderr";
    seat.log = (setup.recordDir.empty() ? setup.workDir : setup.recordDir) + logName;
    seat.logEnd = logSize(seat.log);
    if (entry.kind == tincta::kProgramPlayer)
        settings.runner = seat.runner = makeRunner(entry, team, seat.log);
    seat.player.reset(tincta::createLogic(entry.kind, entry.command, settings));
    seat.timed = std::make_unique<TimedLogic>(*seat.player);
    manager.setLogic(team, seat.timed.get());

    TeamResult &result = played.record.result.teams[team];
    result.player = entry.name;
    result.playerIndex = setup.playerIndex[team];
}

std::shared_ptr<SeatRunner> GameRun::makeRunner(const PlayerSpec &entry, int team,
                                                const std::string &log) {
    // Without a sandbox, a folder that the seat's program alone works in.
    const std::string dir = setup.workDir + "/team" + std::to_string(team);
    SeatSettings settings = seatSettings(*setup.launch, entry, setup.slot, team, dir);
    settings.errorLog = log;
    settings.guard = setup.guard;
    if (settings.bwrap.empty() && ::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        failure = "cannot make the seat folder '" + dir + "'";
    return std::make_shared<SeatRunner>(std::move(settings));
}

PlayedGame GameRun::play() {
    if (!failure.empty()) {
        played.failure = failure;
        return std::move(played);
    }
    for (int turn = 0; !manager.finished; ++turn) {
        if (setup.guard->interrupted()) {
            played.interrupted = true;
            break;
        }
        for (Seat &seat : seats)
            if (seat.runner)
                seat.runner->setTurn(turn);
        manager.playTurn(turn);
        // A turn during which the programs were ended proves nothing.
        if (setup.guard->interrupted()) {
            played.interrupted = true;
            break;
        }
        const tincta::TurnReport &report = manager.lastTurn();
        if (!report.move.fault.empty()) {
            played.failure = report.move.fault;
            break;
        }
        record(report);
    }
    played.trace = traceText.str();
    return std::move(played);
}

void GameRun::record(const tincta::TurnReport &turn) {
    GameResult &result = played.record.result;
    Seat &mover = seats[turn.team];
    std::string error;
    TurnNotes notes;
    if (turn.played) {
        TeamResult &team = result.teams[turn.team];
        team.moveMs.push_back(turn.move.wallMs.value_or(0.0));
        if (mover.runner) {
            team.cpuMs.push_back(wholeMicroseconds(turn.move.cpuMs.value_or(0.0)));
            // This turn's part is copied before the log is cut to its limit,
            // its notes from what the log keeps of it.
            error = turnError(mover.log, mover.logEnd, kTurnErrorBytes);
            notes = turnNotes(mover.log, mover.logEnd,
                              mover.cut ? mover.logEnd
                                        : std::max(mover.logEnd, setup.launch->limits.stderrLimit));
            capLog(mover, setup.launch->limits.stderrLimit);
            mover.logEnd = logSize(mover.log);
        }
    }
    for (int team = 0; team < 2; ++team) {
        const Verdict verdict = turn.out[team];
        if (verdict == Verdict::None)
            continue;
        TeamResult &out = result.teams[team];
        out.verdict = verdict;
        out.outTurn = turn.turn;
        if (verdict == Verdict::BadColour || verdict == Verdict::CornerColour)
            out.value = turn.move.colour;
        if (team != turn.team)
            continue;
        const tincta::MoveRecord &move = turn.move;
        if (move.signal != 0)
            out.signal = signalName(move.signal);
        if (!turn.played || !tincta::isPlayersOwn(verdict))
            continue;
        out.exitStatus = move.exitStatus;
        out.outputBytes = move.outputBytes;
        // A rejected colour changes nothing: the corners are still the ones
        // the move was judged against.
        const int corner = team == 0 ? manager.field[0][0]
                                     : manager.field[tincta::kRows - 1][tincta::kColumns - 1];
        out.outWords = tincta::outWords(verdict, move, move.colour == corner);
        out.stderrTail = lastLines(error, 5, 600);
    }
    played.record.errors.push_back(error);
    played.record.notes.push_back(std::move(notes));
    result.turns = turn.turn + 1;
    result.teams[0].score = turn.scores.first;
    result.teams[1].score = turn.scores.second;
    played.record.turns.push_back(turn);
}

}  // namespace

PlayedGame playGame(const GameSetup &setup) {
    return GameRun(setup).play();
}

}  // namespace arena
