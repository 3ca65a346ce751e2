#pragma once

#include <QJsonObject>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace arena {

// What the run's index page says of the run beside its summary.

// A moment as ISO 8601 in local time with its offset:
// "2024-05-01T14:03:07+02:00".
std::string isoTime(std::chrono::system_clock::time_point when);

// The page's title when the organiser gave none: the players (two as
// "a vs b", up to four by name, more by count) and the date of `started`
// (ISO 8601, its first ten characters).
std::string defaultTitle(const std::vector<std::string> &players, const std::string &started);

// The page's "run" object: its title, its state ("running", "finished",
// "interrupted", "stopped", "merged"), when the run started, when this
// page was written (now), and while it runs the estimate of the time left
// and how long at most until the page is written again: a page older than
// that tells its reader that the run is not running.
QJsonObject runObject(const std::string &title, const char *state, const std::string &started,
                      std::optional<double> secondsLeft = std::nullopt,
                      std::optional<double> rewriteWithin = std::nullopt);

}  // namespace arena
