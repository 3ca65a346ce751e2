/*
 * Helpers that pull text and JSON out of finished pages by searching the HTML as a string, without
 * a full HTML parser. elementText passes what it finds through unescapeHtml, while embedded hands
 * script data straight to the JSON parser.
 */
#include "tests/arena/pages/page_text.h"

#include <QByteArray>

#include <cstdio>
#include <regex>
#include <utility>

namespace pages_test {

QJsonObject parseObject(const std::string &text) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
}

std::string unescapeHtml(std::string text) {
    // The ampersand is left out here and turned back last: "&amp;lt;" must become the text "&lt;",
    // not "<".
    const std::pair<std::string, std::string> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&nbsp;", "\xc2\xa0"}};
    for (const auto &[entity, character] : entities)
        for (std::size_t at; (at = text.find(entity)) != std::string::npos;)
            text.replace(at, entity.size(), character);
    for (std::size_t at; (at = text.find("&amp;")) != std::string::npos;)
        text.replace(at, 5, "&");
    return text;
}

std::string elementText(const std::string &dom, const std::string &id) {
    std::smatch match;
    // The match ends at the first "<" after the opening tag, so text behind a child element is not
    // returned.
    if (!std::regex_search(dom, match, std::regex("id=\"" + id + "\"[^>]*>([^<]*)<")))
        return "(no element " + id + ")";
    return unescapeHtml(match[1]);
}

std::string gameDir(const std::string &out, int game) {
    char name[32];
    std::snprintf(name, sizeof name, "/game-%06d", game);
    return out + name;
}

QJsonDocument embedded(const std::string &page, const std::string &id) {
    const std::string open = "<script type=\"application/json\" id=\"" + id + "\">";
    const std::size_t start = page.find(open);
    if (start == std::string::npos)
        return QJsonDocument();
    const std::size_t from = start + open.size();
    // The data ends at the first "</script>", just as in a browser, so an unescaped one inside the
    // JSON would cut it short.
    const std::string json = page.substr(from, page.find("</script>", from) - from);
    return QJsonDocument::fromJson(QByteArray::fromStdString(json));
}

}  // namespace pages_test
