#include "referee/window/status_text.h"

#include <QFontMetrics>

#include <algorithm>

namespace {

// Between the turn's message and the players.
const QString kSeparator = QStringLiteral("   |   ");

QString named(const TeamPlayers &players) {
    return QStringLiteral("team 0: %1, team 1: %2").arg(players[0], players[1]);
}

}  // namespace

QString statusText(const QString &message, const TeamPlayers &players, const QFontMetrics &metrics,
                   int width) {
    const QString lead = message.isEmpty() ? QString() : message + kSeparator;
    const QString whole = lead + named(players);
    if (metrics.horizontalAdvance(whole) <= width)
        return whole;
    // The room left for the two texts, shared so that a short one leaves
    // the rest to the other; each keeps a few letters of both ends at least.
    const int room = width - metrics.horizontalAdvance(lead + named({QString(), QString()}));
    const int least = metrics.horizontalAdvance(QStringLiteral("abcd\u2026wxyz"));
    // The turn's message comes first: where it leaves no room for the
    // players even shortened, as a game's last message may, it stands
    // alone rather than lose its end (the score) to the bar's edge.
    if (!message.isEmpty() && room < 2 * least)
        return message;
    const int first = metrics.horizontalAdvance(players[0]);
    const int second = metrics.horizontalAdvance(players[1]);
    int widths[2] = {room / 2, room - room / 2};
    if (first < widths[0])
        widths[1] = room - first;
    else if (second < widths[1])
        widths[0] = room - second;
    TeamPlayers shortened;
    for (int team = 0; team < 2; ++team)
        shortened[team] =
            metrics.elidedText(players[team], Qt::ElideMiddle, std::max(least, widths[team]));
    return lead + named(shortened);
}
