#include "play_game.h"

#include "interrupt_guard.h"
#include "timed_logic.h"
#include "tincta_gui.h"
#include "tincta_logic_team01.h"
#include "tincta_manager.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>

namespace arena {

namespace {

// The manager always talks to a display; a game without a window has one
// that shows nothing.
class HeadlessGui : public tincta::ITinctaGui {
public:
    void onBeginUpdate() override {}
    void beginUpdate() override {}
    void endUpdate() override {}
    void setField(const tincta::Field *) override {}
    void setScore(int, int) override {}
    void draw() override {}
};

// The manager sees only the colour that a program player returned; the
// player knows whether the program gave none at all.
Verdict verdictOf(tincta::OutReason reason, tincta::ProgramOutcome outcome) {
    switch (reason) {
    case tincta::OutReason::BadColour:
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
    if (!error && size > limit)
        std::filesystem::resize_file(path, limit, error);
}

}  // namespace

PlayedGame playGame(const GameSetup &setup) {
    const bool keepRecords = !setup.recordDir.empty();
    std::ofstream traceFile;
    if (keepRecords)
        traceFile.open(setup.recordDir + "/trace.txt");
    std::ostream nowhere(nullptr);
    std::ostream &trace = keepRecords ? static_cast<std::ostream &>(traceFile) : nowhere;

    tincta::TinctaManager manager(trace, trace);
    HeadlessGui gui;
    std::unique_ptr<tincta::ITinctaLogic> players[2];
    std::unique_ptr<TimedLogic> timed[2];
    tincta::TinctaLogicTeam01 *programs[2] = {nullptr, nullptr};
    std::string logs[2];

    PlayedGame played;
    GameResult &result = played.result;
    result.index = setup.index;
    result.map = setup.map;
    result.seed = setup.gameMap->seed;
    result.mapFile = setup.gameMap->file;

    for (int team = 0; team < 2; ++team) {
        const PlayerSpec &spec = *setup.seats[team];
        tincta::ProgramSettings settings;
        settings.startLimitMs = setup.startLimitMs;
        settings.moveLimitMs = setup.moveLimitMs;
        settings.directory = setup.workDir;
        settings.ownProcessGroup = true;
        settings.trace = &trace;
        if (keepRecords)
            logs[team] = settings.errorLog =
                setup.recordDir + "/team" + std::to_string(team) + ".stderr";
        if (setup.guard) {
            InterruptGuard *guard = setup.guard;
            const int slot = setup.slot;
            settings.onStarted = [guard, slot](long long group) {
                guard->programStarted(slot, group);
            };
        }
        players[team].reset(tincta::createLogic(spec.kind, spec.command, settings));
        programs[team] = dynamic_cast<tincta::TinctaLogicTeam01 *>(players[team].get());
        timed[team] = std::make_unique<TimedLogic>(*players[team]);
        manager.setLogic(team, timed[team].get());

        result.teams[team].player = spec.name;
        result.teams[team].playerIndex = setup.playerIndex[team];
    }
    manager.setGui(&gui);
    manager.loadField(setup.gameMap->field);

    const auto interrupted = [&] { return setup.guard && setup.guard->interrupted(); };
    for (int turn = 0; !manager.finished; ++turn) {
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

        const tincta::TurnReport &report = manager.lastTurn();
        TurnRecord record;
        record.turn = report.turn;
        record.team = report.team;
        record.played = report.played;
        record.colour = report.colour;
        record.scores[0] = report.scores.first;
        record.scores[1] = report.scores.second;
        if (report.played) {
            record.ms = timed[report.team]->lastMoveMs();
            result.teams[report.team].moveMs.push_back(record.ms);
            if (programs[report.team] && keepRecords)
                capLog(logs[report.team], setup.stderrLimit);
        }
        for (int team = 0; team < 2; ++team) {
            if (report.out[team] == tincta::OutReason::None)
                continue;
            const tincta::ProgramOutcome outcome = team == report.team && programs[team]
                                                       ? programs[team]->lastOutcome()
                                                       : tincta::ProgramOutcome::None;
            const Verdict verdict = verdictOf(report.out[team], outcome);
            record.out[team] = verdict;
            TeamResult &out = result.teams[team];
            out.verdict = verdict;
            out.outTurn = report.turn;
            if (verdict == Verdict::BadColour || verdict == Verdict::CornerColour)
                out.value = report.colour;
        }
        result.turns = turn + 1;
        result.teams[0].score = report.scores.first;
        result.teams[1].score = report.scores.second;
        played.turns.push_back(record);
    }
    return played;
}

}  // namespace arena
