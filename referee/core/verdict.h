#pragma once

#include <optional>
#include <string>

namespace tincta {

// Why a team went out of a game, in the one set of words that every tool
// uses. The manager tells a colour outside 1..6 from a corner's colour and
// sees the two ends that every game has; a program player tells why its
// program gave no colour at all.
enum class Verdict {
    None,          // still in the game
    BadColour,     // named a colour outside 1..6
    CornerColour,  // named the colour of either corner
    NotStarted,    // its program did not start within the start limit
    TimedOut,      // its program did not end within the move limit
    NoAnswer,      // its program ended without a readable number
    BadFolder,     // what its program left in its folder kept its turn from being prepared
    EqualPairs,    // the last eight score pairs were equal: both teams go out
    FieldCovered,  // the two regions covered the field after its turn
};

inline constexpr int kVerdictCount = static_cast<int>(Verdict::FieldCovered) + 1;

// A player's own verdicts, as against the two ends that every game has:
// the ones counted against it, each in a column of the standings.
inline constexpr Verdict kPlayerVerdicts[] = {Verdict::BadColour,  Verdict::CornerColour,
                                              Verdict::NotStarted, Verdict::TimedOut,
                                              Verdict::NoAnswer,   Verdict::BadFolder};

// Whether the verdict is one of kPlayerVerdicts: a team went out by its
// own move, not by an end that every game has.
bool isPlayersOwn(Verdict verdict);

// The verdict's name wherever a machine or a table shows it: "bad-colour",
// "corner-colour", "not-started", "timed-out", "no-answer", "bad-folder",
// "equal-pairs", "field-covered", and "none" for a team still in.
const char *verdictName(Verdict verdict);
std::optional<Verdict> verdictFromName(const std::string &name);

// A verdict by which a player broke a rule or failed to play. Time-outs are
// counted apart, and the two ends of a game are nobody's failure.
bool isFailure(Verdict verdict);

// The verdict in words for people, to follow "team 1 is out: ". A bad or a
// corner colour names `colour`; a corner colour says whether it was the
// team's own corner's (`ownCorner`) or the other one's.
std::string verdictWords(Verdict verdict, int colour = 0, bool ownCorner = false);

// The same words with the colour as "%1" and the corner as "%2", for pages
// that fill them in themselves, and the two words for the corner.
const char *verdictWordsPattern(Verdict verdict);
const char *cornerWords(bool ownCorner);

}  // namespace tincta
