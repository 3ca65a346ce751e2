/*
 * Checks the text of the arena's progress line and what the bar writes to a stream. The first test
 * calls the formatting function with fixed times, so no clock is involved; the others draw into a
 * string stream and compare its contents, terminal codes included.
 */
#include "arena/cli/progress_bar.h"

#include <gtest/gtest.h>

#include <sstream>

namespace arena {
namespace {

TEST(ProgressBar, ShowsGamesTimeTakenAndTimeLeft) {
    struct Case {
        int done;
        int total;
        double elapsed;
        std::string line;
    };
    // Without an estimate the time left follows from the pace: 3 games in 30 s are 10 s a game, so
    // the other 7 take 70 s, shown as 1:10. The bar has 30 cells, of which 3/10 fills 9.
    const std::vector<Case> cases = {
        {0, 10, 0.2, "[..............................] 0/10 games, 0:00"},
        {3, 10, 30.0, "[#########.....................] 3/10 games, 0:30, about 1:10 left"},
        {1, 3, 1800.0, "[##########....................] 1/3 games, 30:00, about 1:00:00 left"},
        {10, 10, 3725.4, "[##############################] 10/10 games, 1:02:05"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(progressLine(c.done, c.total, c.elapsed), c.line) << c.done << "/" << c.total;
    // An estimate from the work done takes the place of that guess.
    EXPECT_EQ(progressLine(3, 10, 30.0, 486.4),
              "[#########.....................] 3/10 games, 0:30, about 8:06 left");
    // A run that may end at any game (the SPRT's) shows none.
    EXPECT_EQ(progressLine(3, 10, 30.0, std::nullopt, false),
              "[#########.....................] 3/10 games, 0:30");
}

TEST(ProgressBar, DrawsNothingWhenNotEnabled) {
    std::ostringstream out;
    ProgressBar bar(out, 10, false);
    bar.show(3);
    bar.finish();
    EXPECT_EQ(out.str(), "");

    ProgressBar shown(out, 10, true);
    shown.show(3);
    EXPECT_NE(out.str().find("3/10 games"), std::string::npos);
    shown.finish();
    // A carriage return and the code that clears to the end of the line, four characters together,
    // remove the bar.
    EXPECT_EQ(out.str().substr(out.str().size() - 4), "\r\033[K");
}

TEST(ProgressBar, ShowsTheSprtsLlrAfterTheGames) {
    std::ostringstream out;
    ProgressBar bar(out, 10, true);
    bar.setNote("LLR 1.23 [-2.94, 2.94]");
    bar.leaveOutTimeLeft();
    bar.show(3, 40.0);
    const std::string line = out.str();
    // The note comes last, directly before the clearing code, which wipes what a longer earlier
    // line left behind.
    const std::string end = ", LLR 1.23 [-2.94, 2.94]\033[K";
    ASSERT_GT(line.size(), end.size());
    EXPECT_EQ(line.substr(line.size() - end.size()), end) << line;
    EXPECT_LT(line.find("3/10 games"), line.size() - end.size()) << line;
    EXPECT_EQ(line.find("left"), std::string::npos) << line;
}

}  // namespace
}  // namespace arena
