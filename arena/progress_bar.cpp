/*
 * Draws the count of games as a bar that overwrites itself from the start of the line, and erases
 * it at the end only if it was drawn.
 */
#include "progress_bar.h"

#include <ostream>
#include <string>

namespace arena {

namespace {

constexpr int kWidth = 30;

}  // namespace

ProgressBar::ProgressBar(std::ostream &out, int total, bool enabled)
    : out(out), total(total), enabled(enabled) {}

void ProgressBar::show(int done) {
    if (!enabled || total <= 0)
        return;
    // Widened before multiplying, so that the product cannot overflow an int. The division rounds
    // down: 5 of 20 games fill 7 of the 30 cells.
    const int filled = static_cast<int>(static_cast<long long>(done) * kWidth / total);
    out << "\r[" << std::string(filled, '#') << std::string(kWidth - filled, '.') << "] " << done
        << "/" << total << " games" << std::flush;
    drawn = true;
}

void ProgressBar::finish() {
    if (!drawn)
        return;
    out << "\r\033[K" << std::flush;
    drawn = false;
}

}  // namespace arena
