/*
 * Holds the verdict functions to tables of expected results: the names in both directions, which
 * verdicts count as failures, and the words for three of them.
 */
#include "referee/core/verdict.h"

#include <gtest/gtest.h>

namespace tincta {
namespace {

TEST(Verdict, EveryVerdictHasOneNameThatReadsBack) {
    const std::pair<Verdict, const char *> names[] = {
        {Verdict::None, "none"},
        {Verdict::BadColour, "bad-colour"},
        {Verdict::CornerColour, "corner-colour"},
        {Verdict::NotStarted, "not-started"},
        {Verdict::TimedOut, "timed-out"},
        {Verdict::NoAnswer, "no-answer"},
        {Verdict::BadFolder, "bad-folder"},
        {Verdict::EqualPairs, "equal-pairs"},
        {Verdict::FieldCovered, "field-covered"},
    };
    // If kVerdictCount grows without a new row above, the test stops here, so the loop cannot pass
    // on an incomplete table.
    ASSERT_EQ(std::size(names), static_cast<std::size_t>(kVerdictCount));
    for (const auto &[verdict, name] : names) {
        EXPECT_STREQ(verdictName(verdict), name);
        // The verdict None must read back as a found value, unlike an unknown name, whose result
        // tests false below.
        EXPECT_EQ(verdictFromName(name), verdict) << name;
    }
    // The summary's older keys are no verdict names.
    for (const char *other : {"resigned", "bad_colour", "timeouts", ""})
        EXPECT_FALSE(verdictFromName(other)) << other;
}

TEST(Verdict, OnlyAPlayersOwnFaultsCountAsFailures) {
    for (const Verdict verdict : {Verdict::BadColour, Verdict::CornerColour, Verdict::NotStarted,
                                  Verdict::NoAnswer, Verdict::BadFolder})
        EXPECT_TRUE(isFailure(verdict)) << verdictName(verdict);
    // These four and the five above cover the whole name table. TimedOut belongs here although its
    // words speak of the player's program.
    for (const Verdict verdict :
         {Verdict::None, Verdict::TimedOut, Verdict::EqualPairs, Verdict::FieldCovered})
        EXPECT_FALSE(isFailure(verdict)) << verdictName(verdict);
}

TEST(Verdict, WordsNameTheColourAndTheCorner) {
    EXPECT_EQ(verdictWords(Verdict::BadColour, 9), "it named colour 9, outside 1..6");
    // The flag tells whose corner already has the colour: true for the player's own.
    EXPECT_EQ(verdictWords(Verdict::CornerColour, 2, true),
              "it named colour 2, its own corner's colour");
    EXPECT_EQ(verdictWords(Verdict::CornerColour, 5, false),
              "it named colour 5, the other corner's colour");
    EXPECT_EQ(verdictWords(Verdict::TimedOut), "its program was too slow");
}

}  // namespace
}  // namespace tincta
