#include "arena/results/turn_notes.h"

#include "referee/core/field.h"

#include <cctype>
#include <optional>

namespace arena {

namespace {

// Enough of a line to tell a note and keep its bytes, and to find the
// boundary of the character that the cut falls in.
constexpr std::size_t kLineBytes = kNotePrefix.size() + kNoteBytes + 4;

bool blank(char c) {
    return c == ' ' || c == '\t';
}

// A whole number of at most four digits at `at`, blanks before it.
std::optional<int> number(std::string_view text, std::size_t &at, bool needBlank) {
    const std::size_t start = at;
    while (at < text.size() && blank(text[at]))
        ++at;
    if (needBlank && at == start)
        return std::nullopt;
    const std::size_t digits = at;
    int value = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) &&
           at - digits < 4)
        value = 10 * value + (text[at++] - '0');
    if (at == digits || (at < text.size() && !blank(text[at])))
        return std::nullopt;
    return value;
}

// "mark ROW COL" with a cell of the field, blanks around the numbers.
std::optional<std::pair<int, int>> markOf(std::string_view text) {
    constexpr std::string_view kMark = "mark";
    if (text.substr(0, kMark.size()) != kMark)
        return std::nullopt;
    std::size_t at = kMark.size();
    const std::optional<int> row = number(text, at, true);
    if (!row)
        return std::nullopt;
    const std::optional<int> column = number(text, at, true);
    if (!column)
        return std::nullopt;
    while (at < text.size() && blank(text[at]))
        ++at;
    if (at != text.size() || *row >= tincta::kRows || *column >= tincta::kColumns)
        return std::nullopt;
    return std::pair{*row, *column};
}

// At most kNoteBytes of `text`, cut before a character that begins there
// or continues into the cut.
std::string noteOf(std::string_view text, bool longer) {
    if (text.size() <= kNoteBytes && !longer)
        return std::string(text);
    std::size_t end = std::min(text.size(), kNoteBytes);
    while (end > 0 && end < text.size() && (static_cast<unsigned char>(text[end]) & 0xc0) == 0x80)
        --end;
    return std::string(text.substr(0, end)) + "\u2026";
}

}  // namespace

void NoteReader::add(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t end = bytes.find('\n', at);
        const std::string_view piece =
            bytes.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        // Only a line that can be a note is kept, and only as much as a note holds.
        const std::size_t room = kLineBytes - std::min(kLineBytes, line.size());
        line.append(piece.substr(0, room));
        longer = longer || piece.size() > room;
        if (end == std::string_view::npos)
            break;
        endLine();
        at = end + 1;
    }
}

TurnNotes NoteReader::finish() {
    if (!line.empty())
        endLine();
    return std::move(notes);
}

void NoteReader::endLine() {
    const std::string whole = std::move(line);
    const bool cut = longer;
    line.clear();
    longer = false;
    std::string_view text = whole;
    if (text.substr(0, kNotePrefix.size()) != kNotePrefix)
        return;
    text.remove_prefix(kNotePrefix.size());
    if (!cut && !text.empty() && text.back() == '\r')
        text.remove_suffix(1);
    if (text.find_first_not_of(" \t") == std::string_view::npos)
        return;
    const std::optional<std::pair<int, int>> mark = cut ? std::nullopt : markOf(text);
    if (mark && static_cast<int>(notes.marks.size()) < kMostMarks)
        notes.marks.push_back(*mark);
    else if (!mark && static_cast<int>(notes.notes.size()) < kMostNotes)
        notes.notes.push_back(noteOf(text, cut));
    else
        ++notes.leftOut;
}

}  // namespace arena
