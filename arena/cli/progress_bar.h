#pragma once

#include <chrono>
#include <iosfwd>
#include <optional>
#include <string>

namespace arena {

// A one-line bar of games played, the time taken and an estimate of the
// time left, redrawn in place. It is for people watching a terminal, so it
// draws nothing when `enabled` is false.
class ProgressBar {
public:
    ProgressBar(std::ostream &out, int total, bool enabled);

    // `secondsLeft` is the estimate of the time left, when there is one.
    void show(int done, std::optional<double> secondsLeft = std::nullopt);
    // Shown after the rest of the line from the next show() on (the SPRT's
    // LLR and its bounds).
    void setNote(const std::string &text) { note = text; }
    // No time left shown: for a run that may end long before its last
    // game (the SPRT's), where none can be told.
    void leaveOutTimeLeft() { timeLeft = false; }
    // Clears the line, so that what follows starts on a clean one.
    void finish();

private:
    std::ostream &out;
    int total;
    bool enabled;
    bool drawn = false;
    bool timeLeft = true;
    std::string note;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

// The bar's text after `done` of `total` games in `elapsed` seconds, with
// the time left (TimeLeft's estimate; without one, the games to come are
// taken to last as long as those played); none without `timeLeft`.
std::string progressLine(int done, int total, double elapsed,
                         std::optional<double> secondsLeft = std::nullopt, bool timeLeft = true);

}  // namespace arena
