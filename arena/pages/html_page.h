#pragma once

#include <string>
#include <utility>
#include <vector>

namespace arena {

// The pieces from which the arena's HTML pages are made. The page templates
// live in arena/pages/templates/ and are built into the program, so that every page
// written is one file that needs nothing else.

// The text of the template `name` ("replay.html", "index.html", "style.css",
// "replay.js", "index.js").
std::string pageTemplate(const std::string &name);

// The page script `name` ("replay.js", "index.js") as its page holds it, on
// lines of its own between "<script>" and "</script>": its text, with the
// reader of the page's data (read_data.js) in place of the line
// "// @@READ_DATA@@" at that line's indentation and followed by a blank
// line, without the script's last line end, which the page's line of the
// marker gives.
std::string pageScript(const std::string &name);

// `text` with the first place of every marker replaced by its text, the
// markers found in `text` alone; a marker that occurs nowhere is left out
// silently.
std::string fillTemplate(std::string text,
                         const std::vector<std::pair<std::string, std::string>> &markers);

// The page's style sheet with the field's colours as custom properties
// (--cell-1 ... --cell-6, --cell-background), taken from the view's table.
std::string pageStyle();

// JSON text made safe to stand inside a <script> element: "<" occurs in
// JSON only inside strings, where \u003c means the same, so no "</script>"
// or "<!--" in a player's name can end the element early.
std::string scriptSafeJson(const std::string &json);

}  // namespace arena
