#include "arena/results/terminal_text.h"

#include <algorithm>
#include <cstdio>

namespace arena {

namespace {

// The length of the well-formed UTF-8 sequence that starts at `at`, with
// its code point in `code`; 0 when the byte there starts none (a stray
// continuation byte, an overlong form, a surrogate, beyond U+10FFFF, or a
// sequence cut short).
std::size_t sequenceAt(const std::string &text, std::size_t at, char32_t *code) {
    const auto byte = [&text](std::size_t i) {
        return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
    };
    const unsigned lead = byte(at);
    if (lead < 0x80) {
        *code = lead;
        return 1;
    }
    // The range of the second byte, narrower after some leads: that is
    // where overlong forms, surrogates and code points past U+10FFFF lie.
    unsigned low = 0x80, high = 0xbf;
    std::size_t length = 0;
    char32_t value = 0;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        value = lead & 0x1f;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        value = lead & 0x0f;
        low = lead == 0xe0 ? 0xa0 : low;
        high = lead == 0xed ? 0x9f : high;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        value = lead & 0x07;
        low = lead == 0xf0 ? 0x90 : low;
        high = lead == 0xf4 ? 0x8f : high;
    } else {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned next = byte(at + i);
        if (next < low || next > high)
            return 0;
        low = 0x80;
        high = 0xbf;
        value = value << 6 | (next & 0x3f);
    }
    *code = value;
    return length;
}

// What a terminal acts on, or shows in another order than it came.
bool controls(char32_t code) {
    return code < 0x20 || (code >= 0x7f && code <= 0x9f) || code == 0x061c || code == 0x200e ||
           code == 0x200f || (code >= 0x202a && code <= 0x202e) ||
           (code >= 0x2066 && code <= 0x2069);
}

}  // namespace

std::string printable(std::string text, TextLines lines) {
    for (std::size_t at = 0; at < text.size();) {
        char32_t code = 0;
        const std::size_t length = sequenceAt(text, at, &code);
        if (length == 0) {
            text[at++] = '?';
            continue;
        }
        if (controls(code) && !(code == '\n' && lines == TextLines::Many))
            std::fill_n(text.begin() + static_cast<std::ptrdiff_t>(at), length, '?');
        at += length;
    }
    return text;
}

std::string terminalSafeJson(const std::string &json) {
    std::string safe;
    safe.reserve(json.size());
    for (std::size_t at = 0; at < json.size();) {
        char32_t code = 0;
        const std::size_t length = sequenceAt(json, at, &code);
        // Only inside strings: outside them JSON is ASCII. Qt escapes the C0
        // controls itself, and writes no bad UTF-8.
        if (length == 0 || (code >= 0x7f && controls(code))) {
            char escape[12];
            std::snprintf(escape, sizeof escape, "\\u%04x",
                          length == 0 ? 0xfffdu : static_cast<unsigned>(code));
            safe += escape;
            at += std::max<std::size_t>(length, 1);
            continue;
        }
        safe.append(json, at, length);
        at += length;
    }
    return safe;
}

std::string lastLines(const std::string &text, int lines, std::size_t bytes) {
    std::string kept;
    std::size_t end = text.size();
    for (int found = 0; found < lines && end > 0;) {
        const std::size_t begin = text.rfind('\n', end - 1);
        const std::size_t from = begin == std::string::npos ? 0 : begin + 1;
        const std::string line = text.substr(from, end - from);
        if (line.find_first_not_of(" \t\r") != std::string::npos) {
            kept = kept.empty() ? line : line + "\n" + kept;
            ++found;
        }
        if (begin == std::string::npos)
            break;
        end = begin;
    }
    if (kept.size() > bytes)
        kept = kept.substr(kept.size() - bytes);
    return kept;
}

}  // namespace arena
