/*
 * Keeps the names and sentences of the verdicts in one table and answers lookups from it in both
 * directions. Names and patterns are handed out as pointers to string literals, so they stay valid
 * for the whole run. verdictWords copies a pattern and fills its markers, while two separate
 * predicates sort verdicts into groups.
 */
#include "referee/core/verdict.h"

namespace tincta {

namespace {

struct VerdictText {
    Verdict verdict;
    const char *name;
    const char *words;
};

// Names must stay unique, because verdictFromName returns the first match. %1 stands for the
// colour and %2 for the corner phrase.
constexpr VerdictText kVerdictTexts[] = {
    {Verdict::None, "none", "it is still in the game"},
    {Verdict::BadColour, "bad-colour", "it named colour %1, outside 1..6"},
    {Verdict::CornerColour, "corner-colour", "it named colour %1, %2"},
    {Verdict::NotStarted, "not-started", "its program did not start"},
    {Verdict::TimedOut, "timed-out", "its program was too slow"},
    {Verdict::NoAnswer, "no-answer", "its program gave no answer"},
    {Verdict::BadFolder, "bad-folder", "its program left its folder unfit for a turn"},
    {Verdict::EqualPairs, "equal-pairs", "eight equal score pairs in a row"},
    {Verdict::FieldCovered, "field-covered", "the two regions cover the field"},
};

const VerdictText &textOf(Verdict verdict) {
    for (const VerdictText &entry : kVerdictTexts)
        if (entry.verdict == verdict)
            return entry;
    // A value without an entry reads as None, the first row, so that row must stay first.
    return kVerdictTexts[0];
}

// Replaces the first occurrence only; a text without the marker stays unchanged, which lets
// verdictWords treat every pattern alike.
void replace(std::string &text, const std::string &marker, const std::string &by) {
    const std::size_t at = text.find(marker);
    if (at != std::string::npos)
        text.replace(at, marker.size(), by);
}

}  // namespace

const char *verdictName(Verdict verdict) {
    return textOf(verdict).name;
}

// The match is exact, and "none" yields Verdict::None, which differs from the empty result for an
// unknown name.
std::optional<Verdict> verdictFromName(const std::string &name) {
    for (const VerdictText &entry : kVerdictTexts)
        if (name == entry.name)
            return entry.verdict;
    return std::nullopt;
}

bool isPlayersOwn(Verdict verdict) {
    for (const Verdict own : kPlayerVerdicts)
        if (own == verdict)
            return true;
    return false;
}

bool isFailure(Verdict verdict) {
    switch (verdict) {
    case Verdict::BadColour:
    case Verdict::CornerColour:
    case Verdict::NotStarted:
    case Verdict::NoAnswer:
    case Verdict::BadFolder:
        return true;
    // TimedOut lands here although isPlayersOwn accepts it, so the two tests are not
    // interchangeable.
    default:
        return false;
    }
}

const char *verdictWordsPattern(Verdict verdict) {
    return textOf(verdict).words;
}

const char *cornerWords(bool ownCorner) {
    return ownCorner ? "its own corner's colour" : "the other corner's colour";
}

// CornerColour with colour 3 and ownCorner true gives "it named colour 3, its own corner's
// colour".
std::string verdictWords(Verdict verdict, int colour, bool ownCorner) {
    std::string words = verdictWordsPattern(verdict);
    replace(words, "%1", std::to_string(colour));
    replace(words, "%2", cornerWords(ownCorner));
    return words;
}

}  // namespace tincta
