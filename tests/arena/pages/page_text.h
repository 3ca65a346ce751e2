#pragma once

#include <QJsonDocument>
#include <QJsonObject>

#include <string>

namespace pages_test {

// Reading the pages and files that the arena writes, for the tests that open them in a browser.

QJsonObject parseObject(const std::string &text);

// `text` with the HTML entities that a dumped DOM uses turned back.
std::string unescapeHtml(std::string text);

// The text of the element with this id, when it holds text only.
std::string elementText(const std::string &dom, const std::string &id);

// The folder of game `game` under `out`: "OUT/game-000012".
std::string gameDir(const std::string &out, int game);

// The JSON text of the page's script element with this id.
QJsonDocument embedded(const std::string &page, const std::string &id);

}  // namespace pages_test
