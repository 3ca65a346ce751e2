#pragma once

#include <QString>

#include <array>

class QFontMetrics;

// Who plays each team, as the status bar names them: "stupid", or the
// command text of a program, team 0 first.
using TeamPlayers = std::array<QString, 2>;

// The status bar's text: `message` (what the last turn did; empty before
// the first) and then who plays each team, "team 0: stupid, team 1:
// ./mybot --deep". A command text too long for `width` pixels in `metrics`
// is shortened in its middle, so that the interpreter at its start and
// the program's name at its end still show: "python3 /home/…/bots/mine.py".
// A message that leaves no room for the players, even shortened, stands
// alone.
QString statusText(const QString &message, const TeamPlayers &players, const QFontMetrics &metrics,
                   int width);
