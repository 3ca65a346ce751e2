/*
 * Checks that turnError returns what a log gained from an offset on, capped at a byte limit, using
 * a log that holds two turns.
 */
#include "arena/play/turn_error.h"

#include "tests/arena/support/program_dir.h"

#include <gtest/gtest.h>

namespace arena {
namespace {

TEST(TurnError, KeepsTheTurnsPartWithoutItsMarkAndCutsTheMiddleOfALongOne) {
    arena_test::ProgramDir dir;
    const std::string earlier = "--- turn 0 ---\nearlier\n";
    const std::string head(2000, 'h'), tail = "Traceback\nValueError: bad\n";
    dir.write("log", earlier + "--- turn 2 ---\n" + head + std::string(5000, 'm') + tail);
    const std::string log = dir.path("log");

    // From offset 0 just the first mark goes; the second turn's mark stays in the text.
    EXPECT_EQ(turnError(log, 0, 4096).rfind("earlier\n--- turn 2 ---\nhhh", 0), 0u);
    const std::string cut = turnError(log, earlier.size(), 100);
    // The turn's 7026 bytes against a limit of 100 keep 25 at the front and 75 at the back, so
    // 6926 are left out.
    const std::string left = std::to_string(2000 + 5000 + tail.size() - 100);
    EXPECT_EQ(cut, std::string(25, 'h') + "\n--- cut here: " + left +
                       " bytes of this turn's standard error are left out ---\n" +
                       std::string(75 - tail.size(), 'm') + tail);
    // Nothing new, or no log at all.
    EXPECT_EQ(turnError(log, earlier.size() + 15 + 7000 + tail.size(), 100), "");
    EXPECT_EQ(turnError(dir.path("missing"), 0, 100), "");
}
}  // namespace
}  // namespace arena
