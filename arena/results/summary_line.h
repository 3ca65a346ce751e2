#pragma once

#include <QJsonObject>

#include <optional>
#include <string>

namespace arena {

// The summary as its JSON line (without the line end). Its type, whether
// the run was interrupted, when it started and its settings come first, so
// that a reader that takes only the first part of a long line (the summary
// of a round robin of many players) still finds what a merge needs. Inert
// on a terminal, as terminalSafeJson makes it.
std::string summaryLine(const QJsonObject &summary);

// What a summary line holds of "type", "interrupted", "started", "settings"
// and "sprt", read from the whole line or, but for "sprt", from the start
// of one that was too long to read whole. Nothing when `text` is no summary line of the arena,
// or its start cut before the settings ended.
std::optional<QJsonObject> summaryHead(const std::string &text);

}  // namespace arena
