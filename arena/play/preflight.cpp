/*
 * Tries the run's programs in parallel before the games start and condenses the results into one
 * verdict with its messages. preflight() picks one player for each distinct command and lets
 * worker threads draw them from a shared counter, each worker holding one game slot.
 * playTrialTurn() seats a program, gives it the board from trialField() and sorts the result into
 * a Trial, asking sandboxHint() for advice when a sandbox was in use. The trials are read only
 * after the workers have been joined, and a failure of the arena outranks failures of players.
 */
#include "arena/play/preflight.h"

#include "arena/play/game_pool.h"
#include "arena/play/interrupt_guard.h"
#include "arena/play/lone_seat.h"
#include "arena/play/processor_slots.h"
#include "arena/play/turn_error.h"
#include "arena/results/terminal_text.h"
#include "referee/core/move_words.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include <unistd.h>

namespace arena {

namespace {

// How one program's trial turn went.
struct Trial {
    // Stays Passed for a program that was never tried or whose turn was interrupted, so after an
    // interrupt Passed does not show that the program can play.
    Preflight outcome = Preflight::Passed;
    std::string line;  // why it failed, when it did
};

// Plays the trial turn of `player`, the `number`-th program of the run,
// in seat 0 of game slot `slot`.
Trial playTrialTurn(const RunGames &games, const PlayerSpec &player, std::size_t number, int slot,
                    InterruptGuard &guard) {
    // An empty `bwrap` means the programs run without a sandbox, where advice about hidden folders
    // or --no-sandbox would mislead.
    const bool sandboxed = !games.launch.bwrap.empty();
    Trial trial;
    LoneSeat seat(games.launch, player, slot, games.scratch, "preflight-" + std::to_string(number),
                  guard);
    if (!seat.make(&trial.line)) {
        trial.outcome = Preflight::ArenaFailed;
        return trial;
    }
    const LoneSeat::Turn turn = seat.play(trialField());
    const tincta::MoveRecord &move = turn.move;
    const std::string last = lastLines(turn.error, 1, 200);
    // A turn during which the programs were ended proves nothing.
    if (guard.interrupted())
        return trial;
    // A fault is reported as the arena's own failure, so it has to be tested before `failure`,
    // which is held against the player.
    if (!move.fault.empty()) {
        trial.outcome = Preflight::ArenaFailed;
        trial.line = "cannot start player '" + player.name + "': " + move.fault;
        return trial;
    }
    if (move.failure == tincta::Verdict::None)
        return trial;
    trial.outcome = Preflight::PlayerCannotPlay;
    trial.line = "player '" + player.name + "' failed its trial turn before the first game (" +
                 tincta::outWords(move.failure, move) + ")" +
                 (last.empty() ? "; its standard error was empty"
                               : "; its standard error ended with \"" + last + "\"") +
                 (sandboxed ? sandboxHint(player, move, ::geteuid() == 0) : std::string());
    return trial;
}

}  // namespace

std::string sandboxHint(const PlayerSpec &player, const tincta::MoveRecord &move, bool asRoot) {
    // An ending by signal gets no hint: a NoAnswer with signal 11 yields an empty string, while
    // one with signal 0 goes on to the checks below.
    const bool notFound = move.failure == tincta::Verdict::NotStarted ||
                          (move.failure == tincta::Verdict::NoAnswer && move.signal == 0);
    if (!notFound)
        return std::string();
    // Comes before the hidden folders because a refused permission under the seat's own user is
    // the more direct explanation.
    if (move.startError == EACCES && asRoot)
        return "; as root, programs run as users of their own: their files must be readable, "
               "and their folders passable, by everyone";
    // Its own folder, where a program looks for its modules and files first.
    if (!player.hidden.empty()) {
        // One folder is enough for a hint. The list follows the order of the command's paths, so
        // this is the first one whose folder was held back.
        const HiddenFolder &hidden = player.hidden.front();
        std::string hint = "; its sandbox does not show its folder '" + hidden.folder + "'";
        switch (hidden.why) {
        case HiddenFolder::Why::OtherPlayers:
            return hint +
                   ", which holds another player's program too: give each player a folder of "
                   "its own, or play with --no-sandbox";
        case HiddenFolder::Why::SharedPlace:
            return hint +
                   ", since no sandbox shows a home folder or another of the machine's shared "
                   "places: give the program and the files it needs a folder of its own, or "
                   "play with --no-sandbox";
        case HiddenFolder::Why::ArenaPlaces:
            return hint +
                   ", which holds the arena's records, results or scratch directory: put those "
                   "elsewhere, or play with --no-sandbox";
        }
    }
    // 127 and 126 are the shell's usual statuses for a command not found and one that cannot be
    // executed. This is reached only when no hidden folder offers an explanation.
    if (move.exitStatus && (*move.exitStatus == 126 || *move.exitStatus == 127))
        return "; " + std::to_string(*move.exitStatus) +
               " is the status of a command that is not found or cannot be executed, and its "
               "sandbox shows of the machine only the system's folders and the files its "
               "command names (no version manager's shim): name an interpreter in /usr, or "
               "play with --no-sandbox";
    return std::string();
}

tincta::Field trialField() {
    // Top to bottom; the last band has a row fewer.
    constexpr int kBands[tincta::kColours] = {1, 3, 4, 5, 6, 2};
    // Division rounded up: with six colours, 5 is added before dividing by 6. The last row divided
    // by this height therefore gives at most 5, which keeps the index inside kBands.
    constexpr int kBandRows = (tincta::kRows + tincta::kColours - 1) / tincta::kColours;
    tincta::Field field = tincta::emptyField();
    for (int row = 0; row < tincta::kRows; ++row)
        std::fill(field[row].begin(), field[row].end(), kBands[row / kBandRows]);
    return field;
}

Preflight preflight(const RunGames &games, int jobs, InterruptGuard &guard,
                    std::vector<std::string> *lines) {
    // One player of each program: a command given twice runs the same.
    std::vector<const PlayerSpec *> programs;
    // The first player with a command stands for all who share it: commands A, B, A give two
    // trials, and a failure of A is reported under the first player's name.
    for (const PlayerSpec &player : games.players)
        if (player.kind == tincta::kProgramPlayer &&
            std::none_of(programs.begin(), programs.end(), [&player](const PlayerSpec *other) {
                return other->command == player.command;
            }))
            programs.push_back(&player);

    // Sized before the threads start and never resized, so each worker can write its own element
    // without a lock.
    std::vector<Trial> trials(programs.size());
    std::atomic<std::size_t> next{0};
    const auto work = [&](int slot) {
        keepToSlot(games.launch.slotProcessors, slot);
        // The atomic increment hands each index to one worker only. An interrupt stops further
        // programs from being drawn, and their trials keep the default outcome.
        for (std::size_t k = next++; k < programs.size() && !guard.interrupted(); k = next++)
            trials[k] = playTrialTurn(games, *programs[k], k, slot, guard);
    };
    std::vector<std::thread> threads;
    // With 8 jobs and 3 programs there are 3 workers; with no programs there are none, and the
    // check passes at once.
    const int workers = static_cast<int>(std::min<std::size_t>(std::max(jobs, 1), programs.size()));
    for (int slot = 0; slot < workers; ++slot)
        threads.emplace_back(work, slot);
    for (std::thread &thread : threads)
        thread.join();

    // Replaces whatever `lines` held with the first arena failure, in program order rather than in
    // order of time.
    for (const Trial &trial : trials)
        if (trial.outcome == Preflight::ArenaFailed) {
            *lines = {trial.line};
            return Preflight::ArenaFailed;
        }
    for (const Trial &trial : trials)
        if (trial.outcome == Preflight::PlayerCannotPlay)
            lines->push_back(trial.line);
    // The verdict rests on `lines` itself, so the caller must hand it over empty for Passed to be
    // possible.
    return lines->empty() ? Preflight::Passed : Preflight::PlayerCannotPlay;
}

}  // namespace arena
