/*
 * Supplies the facts that a run's index page states about the run itself. Moments become text
 * first; the default title cuts its date from the front of such a text, and the JSON object stamps
 * itself with the time of the call. Nothing is kept between calls.
 */
#include "arena/pages/run_page.h"

#include <QString>

#include <cmath>
#include <ctime>

namespace arena {

std::string isoTime(std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    ::localtime_r(&seconds, &local);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
    // strftime's offset is "+0200"; ISO 8601 as browsers read it wants "+02:00".
    std::string iso = text;
    // "+0200" becomes "+02:00". The size test keeps the insert position from wrapping below zero
    // on an empty text.
    if (iso.size() >= 5)
        iso.insert(iso.size() - 2, ":");
    return iso;
}

std::string defaultTitle(const std::vector<std::string> &players, const std::string &started) {
    std::string names;
    if (players.size() == 2) {
        names = players[0] + " vs " + players[1];
    } else if (players.size() <= 4) {
        // Three players give "a, b and c"; one stands alone.
        for (std::size_t k = 0; k < players.size(); ++k)
            names += (k == 0 ? "" : k + 1 == players.size() ? " and " : ", ") + players[k];
    } else {
        names = std::to_string(players.size()) + " players";
    }
    return names + ", " + started.substr(0, 10);
}

QJsonObject runObject(const std::string &title, const char *state, const std::string &started,
                      std::optional<double> secondsLeft, std::optional<double> rewriteWithin) {
    QJsonObject run;
    run["title"] = QString::fromStdString(title);
    run["state"] = state;
    if (!started.empty())
        run["started"] = QString::fromStdString(started);
    run["written"] = QString::fromStdString(isoTime(std::chrono::system_clock::now()));
    if (secondsLeft)
        run["seconds_left"] = std::round(*secondsLeft);
    // Rounded up, so that the page never promises a rewrite sooner than the caller did: 30.2
    // becomes 31.
    if (rewriteWithin)
        run["rewrite_within_s"] = std::ceil(*rewriteWithin);
    return run;
}

}  // namespace arena
