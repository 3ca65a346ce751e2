#pragma once

#include <iosfwd>

namespace arena {

// A one-line bar of games played, redrawn in place. It is for people
// watching a terminal, so it draws nothing when `enabled` is false.
class ProgressBar {
public:
    ProgressBar(std::ostream &out, int total, bool enabled);

    void show(int done);
    // Clears the line, so that what follows starts on a clean one.
    void finish();

private:
    std::ostream &out;
    int total;
    bool enabled;
    bool drawn = false;
};

}  // namespace arena
