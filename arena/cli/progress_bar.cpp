/*
 * Formats how far a run has come as one line of text and redraws it in place on a stream. show
 * takes the time since the bar was made, lets progressLine build the text and writes over the
 * previous line; finish wipes that line before other output follows.
 */
#include "arena/cli/progress_bar.h"

#include "arena/results/terminal_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>

namespace arena {

namespace {

constexpr int kWidth = 30;

// "0:07", "12:34", "3:02:09".
std::string clock(double seconds) {
    // Rounded before the split into fields, so 3599.6 seconds read "1:00:00" and never "59:60".
    const long long whole = std::llround(std::max(0.0, seconds));
    char text[32];
    if (whole >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60,
                      whole % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
    return text;
}

}  // namespace

std::string progressLine(int done, int total, double elapsed, std::optional<double> secondsLeft,
                         bool timeLeft) {
    // Multiplied first, as done / total alone would be 0 until the end: 7 of 20 games fill 210 /
    // 20 = 10 cells. The total must not be 0, which show checks.
    const int filled = static_cast<int>(static_cast<long long>(done) * kWidth / total);
    std::string line = "[" + std::string(filled, '#') + std::string(kWidth - filled, '.') + "] " +
                       std::to_string(done) + "/" + std::to_string(total) + " games, " +
                       clock(elapsed);
    // Without an estimate, 5 of 20 games in 10 seconds give 2 seconds for each of the 15 left:
    // "0:30".
    if (timeLeft && done > 0 && done < total)
        line += ", about " + clock(secondsLeft.value_or(elapsed / done * (total - done))) + " left";
    return line;
}

ProgressBar::ProgressBar(std::ostream &out, int total, bool enabled)
    : out(out), total(total), enabled(enabled) {}

void ProgressBar::show(int done, std::optional<double> secondsLeft) {
    if (!enabled || total <= 0)
        return;
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    // The line may grow shorter as the estimate does; the escape clears the rest.
    out << "\r"
        << printable(progressLine(done, total, elapsed.count(), secondsLeft, timeLeft) +
                     (note.empty() ? "" : ", " + note))
        << "\033[K" << std::flush;
    drawn = true;
}

void ProgressBar::finish() {
    if (!drawn)
        return;
    out << "\r\033[K" << std::flush;
    drawn = false;
}

}  // namespace arena
