#include "arena/pages/html_page.h"

#include "referee/core/field_colours.h"

#include <QFile>

#include <algorithm>
#include <cstdio>

namespace arena {

namespace {

std::string cssColour(const tincta::FieldColour &colour) {
    char text[64];
    // The alpha as a fraction of 255, with digits enough that the browser
    // arrives at the same 8-bit value as the window.
    std::snprintf(text, sizeof text, "rgba(%d, %d, %d, %.6f)", colour.red, colour.green,
                  colour.blue, colour.alpha / 255.0);
    return text;
}

}  // namespace

std::string pageTemplate(const std::string &name) {
    QFile file(QStringLiteral(":/templates/") + QString::fromStdString(name));
    if (!file.open(QIODevice::ReadOnly))
        return std::string();
    return file.readAll().toStdString();
}

namespace {

// `script` with the lines of `fragment` in place of the line that holds
// `marker`, each at that line's indentation.
std::string takeIn(const std::string &script, const std::string &marker,
                   const std::string &fragment) {
    const std::size_t at = script.find(marker);
    if (at == std::string::npos)
        return script;
    const std::size_t newline = script.rfind('\n', at);
    const std::size_t lineStart = newline == std::string::npos ? 0 : newline + 1;
    const std::string indent = script.substr(lineStart, at - lineStart);
    std::string lines;
    std::size_t from = 0;
    while (from < fragment.size()) {
        const std::size_t end = std::min(fragment.find('\n', from), fragment.size());
        if (end > from)
            lines += indent + fragment.substr(from, end - from);
        lines += '\n';
        from = end + 1;
    }
    // The marker's own line end follows: a blank line after the fragment.
    return script.substr(0, lineStart) + lines + script.substr(at + marker.size());
}

}  // namespace

std::string pageScript(const std::string &name) {
    std::string script =
        takeIn(pageTemplate(name), "// @@READ_DATA@@", pageTemplate("read_data.js"));
    if (!script.empty() && script.back() == '\n')
        script.pop_back();
    return script;
}

std::string fillTemplate(std::string text,
                         const std::vector<std::pair<std::string, std::string>> &markers) {
    // Every marker is looked for in the template alone, never in the text
    // that replaced another: a player's name that reads "@@REPLAY@@" stays
    // a name.
    struct Spot {
        std::size_t at;
        std::size_t length;
        const std::string *replacement;
    };
    std::vector<Spot> spots;
    for (const auto &[marker, replacement] : markers) {
        const std::size_t at = text.find(marker);
        if (at != std::string::npos)
            spots.push_back({at, marker.size(), &replacement});
    }
    std::sort(spots.begin(), spots.end(), [](const Spot &a, const Spot &b) { return a.at < b.at; });
    std::string filled;
    std::size_t from = 0;
    for (const Spot &spot : spots) {
        filled.append(text, from, spot.at - from);
        filled += *spot.replacement;
        from = spot.at + spot.length;
    }
    filled.append(text, from, std::string::npos);
    return filled;
}

std::string pageStyle() {
    std::string properties = ":root {\n";
    for (const tincta::FieldColour &colour : tincta::kFieldColours)
        properties +=
            "  --cell-" + std::to_string(colour.number) + ": " + cssColour(colour) + ";\n";
    properties += "  --cell-background: " + cssColour(tincta::kFieldBackground) + ";\n}\n";
    return properties + pageTemplate("style.css");
}

std::string scriptSafeJson(const std::string &json) {
    std::string safe;
    safe.reserve(json.size());
    for (char c : json) {
        if (c == '<')
            safe += "\\u003c";
        else
            safe += c;
    }
    return safe;
}

}  // namespace arena
