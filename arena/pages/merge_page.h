#pragma once

#include <QJsonObject>

#include <string>
#include <vector>

namespace arena {

// The page of a merged run, DIR/index.html: the merge's `summary` and
// every game that the `files` hold, once each, linking to its game page
// where DIR holds it (the slices of a tournament that shared DIR). The
// files are read again, one line at a time, so the page costs no more
// memory than the merge did. `title` empty: the players and the date.
// False, with `error` saying why, when the page could not be written.
bool writeMergePage(const std::string &dir, const std::vector<std::string> &files,
                    const QJsonObject &summary, std::string title, std::string *error);

}  // namespace arena
