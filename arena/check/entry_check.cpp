/*
 * Plays one player program on prepared fields and judges each turn, so that a broken program is
 * told in words what it did wrong. checkEntry runs a fixed list of checks; each plays its turns
 * through CheckPlay, and failedMove turns the first broken turn into a failure. timeMoves comes
 * last in each check, because it adds its warning or its summary only to a result that is still
 * passed. A null optional on the way up means that the arena could not play, not that the program
 * failed; fault then says why and checkEntry drops all the results.
 */
#include "arena/check/entry_check.h"

#include "arena/check/check_fields.h"
#include "arena/play/interrupt_guard.h"
#include "arena/play/lone_seat.h"
#include "arena/play/preflight.h"
#include "arena/play/turn_error.h"
#include "arena/results/number_text.h"
#include "arena/results/terminal_text.h"

#include <algorithm>
#include <functional>
#include <optional>

#include <unistd.h>

namespace arena {

namespace {

using tincta::Field;
using tincta::Verdict;
using Outcome = CheckResult::Outcome;

// whichField reads this without a bounds check, so a check of more than three fields or turns
// needs more words here.
const char *const kOrdinals[] = {"first", "second", "third"};

// "on its second field: " of a check of `count` fields (or turns); empty
// for one.
std::string whichField(std::size_t k, std::size_t count, const char *unit = "field") {
    // k counts from 0: k = 1 of 2 gives "on its second field: ".
    return count == 1 ? std::string() : std::string("on its ") + kOrdinals[k] + " " + unit + ": ";
}

// The outcome keeps its default, Passed, so a check passes unless a later step says otherwise.
CheckResult titled(const std::string &id, const std::string &title) {
    CheckResult result;
    result.id = id;
    result.title = title;
    return result;
}

// One decimal: 1500.04 is shown as "1500.0 ms".
std::string msText(double ms) {
    return format("%.1f", ms) + " ms";
}

// One check as it is played: its turns in a seat of its own.
class CheckPlay {
public:
    // Both launch and guard are dereferenced here, so they must be set before a check is played.
    // The slot and the id go into the seat's name: slot 0 with id "leftovers" gives
    // "check-0-leftovers". The seat description is kept by reference and must outlive this object.
    CheckPlay(const EntryCheckSeat &seat, const PlayerSpec &player, const std::string &id)
        : seat(seat), lone(*seat.launch, player, seat.slot, seat.scratch,
                           "check-" + std::to_string(seat.slot) + "-" + id, *seat.guard) {}

    // The turn on `field`; nothing, with `fault` set, when the arena failed.
    std::optional<LoneSeat::Turn> play(const Field &field, std::string *fault) {
        // The seat is made at the first turn and kept for later ones. leftoversCheck needs this:
        // its second play must meet the folder that the first one left.
        if (!made && !(made = lone.make(fault)))
            return std::nullopt;
        // leftoversCheck reports the count that the turn brings back in namesLeft.
        lone.countNames(true);
        LoneSeat::Turn turn = lone.play(field);
        // A fault is the arena's own failure to play the turn. What the program did wrong comes as
        // the turn's verdict instead, and is left to failedMove.
        if (!turn.move.fault.empty()) {
            *fault = turn.move.fault;
            return std::nullopt;
        }
        // Asked after the turn and before anyone judges it, so that a program stopped by an
        // interrupt is not blamed for giving no answer.
        if (seat.guard->interrupted()) {
            *fault = "interrupted";
            return std::nullopt;
        }
        return turn;
    }

private:
    const EntryCheckSeat &seat;
    LoneSeat lone;
    bool made = false;
};

// Times the moves of a check into its result, and warns of one near the
// move limit.
void timeMoves(CheckResult &result, const std::vector<LoneSeat::Turn> &turns, int moveLimitMs) {
    // A turn without a measured time counts as a move of 0 ms, so it never becomes the slowest.
    for (const LoneSeat::Turn &turn : turns) {
        ++result.moves;
        result.slowestMs = std::max(result.slowestMs, turn.move.wallMs.value_or(0.0));
    }
    // Dividing by 2.0 keeps the half of an odd limit exact: 3001 gives 1500.5. Exactly half still
    // passes; only more than half warns. A result that has already failed or warned keeps its own
    // words, which matter more than the time.
    if (result.outcome == Outcome::Passed && result.slowestMs > moveLimitMs / 2.0) {
        result.outcome = Outcome::Warned;
        result.words = "its slowest move took " + msText(result.slowestMs) + " of the " +
                       std::to_string(moveLimitMs) +
                       " ms move limit: more than half is one slow turn from timed-out";
    }
    // Reached with Passed only when nothing was found, so the words just tell what was played,
    // such as "2 moves, 12.3 ms at most".
    if (result.outcome == Outcome::Passed && result.words.empty())
        result.words = std::to_string(result.moves) + (result.moves == 1 ? " move, " : " moves, ") +
                       msText(result.slowestMs) + " at most";
}

// Fails `result` on the first move that breaks the contract.
bool failedMove(CheckResult &result, const EntryCheckSeat &seat, const PlayerSpec &player,
                const std::vector<LoneSeat::Turn> &turns, std::size_t count,
                const std::string &trap, const char *unit = "field", bool trapAlways = false) {
    // count is the number of turns planned, not the number in turns. leftoversCheck passes 2 while
    // only one turn has been played, and the words then still say "on its first turn".
    for (std::size_t k = 0; k < turns.size(); ++k) {
        // None means that the move kept the contract; any other verdict ends the search here, so
        // later turns are not reported.
        if (turns[k].verdict == Verdict::None)
            continue;
        result.outcome = Outcome::Failed;
        // The trap of a field of colours is said where a colour was named;
        // that of a turn in a used folder, or of a heavy field, always.
        const bool named =
            turns[k].verdict == Verdict::BadColour || turns[k].verdict == Verdict::CornerColour;
        // The pieces are the place, the turn's own words, the verdict's name in brackets and then
        // the trap. The trap is left out when it would mislead: a time-out on a field built around
        // colours says nothing about colours.
        result.words = whichField(k, count, unit) + turns[k].words() + " (" +
                       tincta::verdictName(turns[k].verdict) + ")" +
                       (trap.empty() || (!named && !trapAlways) ? std::string() : "; " + trap);
        // A program that gave no answer may say why, or miss what its
        // sandbox hides.
        if (turns[k].verdict != Verdict::BadColour && turns[k].verdict != Verdict::CornerColour) {
            // A program that named a wrong colour did run and answer, so its standard error is
            // quoted only for the other verdicts.
            const std::string last = lastLines(turns[k].error, 1, 200);
            if (!last.empty())
                result.words += "; its standard error ended with \"" + last + "\"";
            // The hint makes sense only where a sandbox is in use, which a non-empty bwrap shows.
            // It is also told whether the arena runs as root.
            if (!seat.launch->bwrap.empty())
                result.words += sandboxHint(player, turns[k].move, ::geteuid() == 0);
        }
        return true;
    }
    return false;
}

// A check of one seat that plays `fields` one after another: the moves
// that were played, stopping at the first that broke the contract.
std::optional<std::vector<LoneSeat::Turn>>
playFields(const EntryCheckSeat &seat, const PlayerSpec &player, const std::string &id,
           const std::vector<Field> &fields, std::string *fault) {
    // On success this holds one turn for each field, in the same order, which lets teamOneCheck
    // pair turn k with field k.
    std::vector<LoneSeat::Turn> turns;
    for (const Field &field : fields) {
        // Made anew in each round, so no field sees the folder of the one before. The index keeps
        // the seats' names apart: "own-corner-0", or "opponent-corner-1" for a second field.
        CheckPlay play(seat, player, id + "-" + std::to_string(turns.size()));
        std::optional<LoneSeat::Turn> turn = play.play(field, fault);
        // One fault of the arena gives up the whole check, with the turns already played: a
        // verdict on half of the fields would look complete.
        if (!turn)
            return std::nullopt;
        turns.push_back(*turn);
    }
    return turns;
}

// Each field of a check in a fresh seat: what a program keeps between its
// turns has its own check.
std::optional<CheckResult> simpleCheck(const EntryCheckSeat &seat, const PlayerSpec &player,
                                       const std::string &id, const std::string &title,
                                       const std::vector<Field> &fields, const std::string &trap,
                                       std::string *fault) {
    const auto turns = playFields(seat, player, id, fields, fault);
    if (!turns)
        return std::nullopt;
    CheckResult result = titled(id, title);
    // The answer is not needed, since nothing else is judged here; timeMoves leaves a failed
    // outcome alone and only adds the moves and the time.
    failedMove(result, seat, player, *turns, fields.size(), trap);
    timeMoves(result, *turns, seat.launch->limits.moveLimitMs);
    return result;
}

// Tells a program that plays for the wrong corner from one that is merely weak. It compares the
// colours named on both fields with the greedy choice seen from each corner.
std::optional<CheckResult> teamOneCheck(const EntryCheckSeat &seat, const PlayerSpec &player,
                                        std::string *fault) {
    const std::vector<Field> fields = {teamOneField(0), teamOneField(1)};
    const auto turns = playFields(seat, player, "team-1-view", fields, fault);
    if (!turns)
        return std::nullopt;
    CheckResult result = titled("team-1-view", "team-1 view");
    // Only legal moves are compared. The trap is empty because a wrong colour has nothing to do
    // with what these fields test.
    if (!failedMove(result, seat, player, *turns, fields.size(), std::string())) {
        // The colour that the bottom-right region takes, and the winning one.
        std::vector<int> named, theirs, winning;
        // The greedy player always plays for the top-left region, so turning a copy of the field
        // makes it answer for the bottom-right one. By the way the fields are built, theirs
        // becomes 4 and 1 and winning becomes 3 and 2.
        for (std::size_t k = 0; k < fields.size(); ++k) {
            Field turned = fields[k];
            tincta::rotateField(turned);
            named.push_back((*turns)[k].move.colour);
            theirs.push_back(greedyColour(turned));
            winning.push_back(greedyColour(fields[k]));
        }
        // Both fields must match. One match may be chance, but the two colourings want different
        // colours, 4 and then 1, so a program that names a fixed colour does not fail here.
        if (named == theirs) {
            result.outcome = Outcome::Failed;
            result.words = "it named " + std::to_string(named[0]) + " and " +
                           std::to_string(named[1]) +
                           ", what the region at the bottom-right gains most by, which gain its "
                           "own region nothing, where " +
                           std::to_string(winning[0]) + " and " + std::to_string(winning[1]) +
                           " win the game at once: it plays for the opponent's region, as a "
                           "program that turns the field itself, or takes itself for team 0 "
                           "of an unturned field, does; every team is given the field with its "
                           "own region at the top-left";
        } else {
            // Stops at the first weaker move, because the words are then no longer empty. The move
            // was legal, so it warns and does not fail.
            for (std::size_t k = 0; k < fields.size() && result.words.empty(); ++k)
                if (named[k] != winning[k]) {
                    result.outcome = Outcome::Warned;
                    result.words = whichField(k, fields.size()) + "it named " +
                                   std::to_string(named[k]) + " where " +
                                   std::to_string(winning[k]) +
                                   " wins the game at once (its region beyond half the field)";
                }
        }
    }
    // Must follow the judgement above: a time warning set first would be mixed up with the
    // findings on the colours.
    timeMoves(result, *turns, seat.launch->limits.moveLimitMs);
    return result;
}

std::optional<CheckResult> oneLegalCheck(const EntryCheckSeat &seat, const PlayerSpec &player,
                                         std::string *fault) {
    const Field field = oneLegalColourField();
    const auto turns = playFields(seat, player, "one-legal-colour", {field}, fault);
    if (!turns)
        return std::nullopt;
    CheckResult result = titled("one-legal-colour", "one legal colour");
    // A colour that is not on the field at all may still be named, so this fails only for a
    // corner's colour, a value outside 1 to 6 or no answer.
    if (!failedMove(result, seat, player, *turns, 1, "only one legal colour is on that field")) {
        const int named = turns->front().move.colour;
        const int gaining = greedyColour(field);
        // The index is in range because failedMove has let the colour through. On this field the
        // corners are 3 and 5 and the rest is 1, so naming 2, 4 or 6 gains 0 and warns, while 1
        // gains the whole middle.
        if (colourGains(field)[static_cast<std::size_t>(named)] == 0) {
            result.outcome = Outcome::Warned;
            result.words = "it named " + std::to_string(named) +
                           ", which is on no cell of the field and gains nothing, where " +
                           std::to_string(gaining) + ", the one legal colour there, takes " +
                           std::to_string(colourGains(field)[static_cast<std::size_t>(gaining)]) +
                           " cells";
        }
    }
    timeMoves(result, *turns, seat.launch->limits.moveLimitMs);
    return result;
}

std::optional<CheckResult> leftoversCheck(const EntryCheckSeat &seat, const PlayerSpec &player,
                                          std::string *fault) {
    // One CheckPlay for both turns, unlike playFields, since the folder that stays between them is
    // what is tested.
    CheckPlay play(seat, player, "leftovers");
    std::vector<LoneSeat::Turn> turns;
    const Field first = leftoversField();
    std::optional<LoneSeat::Turn> turn = play.play(first, fault);
    if (!turn)
        return std::nullopt;
    turns.push_back(*turn);
    CheckResult result = titled("leftovers", "files left from an earlier turn");
    // The second field is built from the colour just named, so there is no second turn after a
    // broken first one.
    if (!failedMove(result, seat, player, turns, 2, "the first of two turns in one folder",
                    "turn")) {
        turn = play.play(nextField(first, turns.front().move.colour), fault);
        if (!turn)
            return std::nullopt;
        turns.push_back(*turn);
        // The last argument makes the trap appear for every verdict: old files can as well lead to
        // a missing answer as to a wrong colour.
        failedMove(result, seat, player, turns, 2,
                   "its second turn in one folder, after the field it played first and the "
                   "opponent's reply: what it kept from its first turn must hold for the field "
                   "it is given now (its last answer, say, is its own corner's colour now)",
                   "turn", true);
    }
    timeMoves(result, turns, seat.launch->limits.moveLimitMs);
    // Taken from the last turn played. Files kept are no fault, so the count is only added to the
    // words of a check that passed without a warning.
    const int names = turns.back().namesLeft;
    if (result.outcome == Outcome::Passed && names > 0)
        result.words += "; it keeps " + std::to_string(names) + (names == 1 ? " file" : " files") +
                        " in its folder between its turns";
    return result;
}

}  // namespace

std::vector<CheckResult> checkEntry(const EntryCheckSeat &seat, const PlayerSpec &player,
                                    std::string *fault) {
    using Run = std::function<std::optional<CheckResult>()>;
    // The order here is the order of the results, and the limits must stay last, because the code
    // below rewrites results.back(). The lambdas hold references to the parameters and are run
    // before this function returns.
    const std::vector<Run> checks = {
        [&] { return teamOneCheck(seat, player, fault); },
        [&] {
            return simpleCheck(seat, player, "opponent-corner", "opponent's corner",
                               {opponentCornerField(0), opponentCornerField(1)},
                               "the colour that gains most there is the opponent's corner's, "
                               "which no team may name",
                               fault);
        },
        [&] {
            return simpleCheck(seat, player, "own-corner", "own corner", {ownCornerField()},
                               "its own corner's colour is that of the largest region there, "
                               "and no team may name its own",
                               fault);
        },
        [&] { return oneLegalCheck(seat, player, fault); },
        [&] {
            return simpleCheck(seat, player, "nearly-covered", "nearly covered",
                               {coveredField(0), coveredField(1)},
                               "no legal colour gains anything there, and a team must still "
                               "name one",
                               fault);
        },
        [&] { return leftoversCheck(seat, player, fault); },
        [&] {
            return simpleCheck(seat, player, "limits", "limits", {drawnField()},
                               "a drawn field, the heaviest for a search", fault);
        },
    };
    std::vector<CheckResult> results;
    for (const Run &check : checks) {
        // The first check that could not be played ends them all. The empty list tells the caller
        // to look at fault.
        std::optional<CheckResult> result = check();
        if (!result)
            return {};
        results.push_back(*result);
    }
    // The limits' line tells the slowest move of all.
    CheckResult &limits = results.back();
    // Kept apart from limits.slowestMs, which stays the time of that check's own move.
    double slowest = 0.0;
    for (const CheckResult &result : results)
        slowest = std::max(slowest, result.slowestMs);
    if (limits.outcome == Outcome::Passed)
        limits.words = "its slowest move of all the checks took " + msText(slowest) + " of the " +
                       std::to_string(seat.launch->limits.moveLimitMs) + " ms move limit";
    // Catches a slow move made in another check. With a limit of 3000 ms, 400 ms on the drawn
    // field and 1800 ms elsewhere, the limits line warns although its own move was quick. If its
    // own move was too slow, timeMoves has already warned and those words stay.
    if (limits.outcome == Outcome::Passed && slowest > seat.launch->limits.moveLimitMs / 2.0) {
        limits.outcome = Outcome::Warned;
        limits.words += ": more than half is one slow turn from timed-out";
    }
    return results;
}

bool entryPassed(const std::vector<CheckResult> &results) {
    // No results means that the checks could not be played, which must not count as a pass;
    // none_of alone would be true for an empty list.
    return !results.empty() &&
           std::none_of(results.begin(), results.end(), [](const CheckResult &result) {
               return result.outcome == CheckResult::Outcome::Failed;
           });
}

const char *outcomeName(CheckResult::Outcome outcome) {
    switch (outcome) {
    case CheckResult::Outcome::Passed:
        return "passed";
    case CheckResult::Outcome::Warned:
        return "warning";
    case CheckResult::Outcome::Failed:
        return "failed";
    }
    // Reached only by a value that is none of the enumerators; a new outcome needs its own case
    // above.
    return "";
}

}  // namespace arena
