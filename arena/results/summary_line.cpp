/*
 * Writes a summary as one line of JSON with a fixed order of keys at its start, and reads that
 * start back. The line is put together by hand because QJsonObject keeps its keys sorted, not in
 * the order of insertion. summaryHead first parses the whole text and falls back on the fixed
 * start only when that fails, so the two functions must agree on the opening characters.
 */
#include "arena/results/summary_line.h"

#include "arena/results/terminal_text.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>

namespace arena {

namespace {

// Takes only objects, strings and booleans; another kind of value would come out as a boolean.
std::string compact(const QJsonValue &value) {
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact).toStdString();
    if (value.isString()) {
        // QJsonDocument holds an object or an array, not a bare string, so the string is escaped
        // inside an array of one and the brackets are cut off.
        const std::string array =
            QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).toStdString();
        return array.substr(1, array.size() - 2);
    }
    return value.toBool() ? "true" : "false";
}

// The length of the JSON object that starts at `from` in `text`, or 0 when
// the text ends first. Braces inside strings do not count.
std::size_t objectLength(const std::string &text, std::size_t from) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = from; i < text.size(); ++i) {
        const char c = text[i];
        // The character after a backslash is skipped, so an escaped quote does not end the string.
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{') {
            ++depth;
        } else if (c == '}' && --depth == 0) {
            return i - from + 1;
        }
    }
    return 0;
}

std::optional<QJsonObject> objectOf(const std::string &text) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    // A text that fails to parse gives a null document, so this covers broken JSON as well as an
    // array.
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

}  // namespace

std::string summaryLine(const QJsonObject &summary) {
    QJsonObject rest = summary;
    std::string line =
        "{\"type\":\"summary\",\"interrupted\":" + compact(summary["interrupted"].toBool());
    if (summary["started"].isString())
        line += ",\"started\":" + compact(summary["started"]);
    line += ",\"settings\":" + compact(summary["settings"].toObject());
    // Keys already written must leave the rest, or the line would hold them twice.
    for (const char *key : {"type", "interrupted", "started", "settings"})
        rest.remove(QLatin1String(key));
    const std::string tail = QJsonDocument(rest).toJson(QJsonDocument::Compact).toStdString();
    // The rest loses its opening brace and brings the closing one: {"games":4} is added as
    // ,"games":4}.
    return terminalSafeJson(tail == "{}" ? line + "}" : line + "," + tail.substr(1));
}

std::optional<QJsonObject> summaryHead(const std::string &text) {
    if (const std::optional<QJsonObject> whole = objectOf(text)) {
        if ((*whole)["type"].toString() != QLatin1String("summary"))
            return std::nullopt;
        QJsonObject head;
        for (const char *key : {"type", "interrupted", "started", "settings", "sprt"})
            if (whole->contains(QLatin1String(key)))
                head[QLatin1String(key)] = (*whole)[QLatin1String(key)];
        return head;
    }
    // The start of a long line, as summaryLine writes it.
    const std::string start = "{\"type\":\"summary\",\"interrupted\":";
    if (text.compare(0, start.size(), start) != 0)
        return std::nullopt;
    const std::string settingsKey = ",\"settings\":";
    // A quote inside the `started` string is escaped, so the first match is the key itself.
    const std::size_t at = text.find(settingsKey, start.size());
    if (at == std::string::npos)
        return std::nullopt;
    const std::size_t from = at + settingsKey.size();
    const std::size_t length = objectLength(text, from);
    if (length == 0)
        return std::nullopt;
    // What follows the settings may be cut anywhere, so it is dropped and the outer object closed
    // by hand.
    return objectOf(text.substr(0, from + length) + "}");
}

}  // namespace arena
