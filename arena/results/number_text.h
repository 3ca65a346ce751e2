#pragma once

#include <cmath>
#include <cstdio>
#include <string>

namespace arena {

// `value` to the nearest 1/`scale`. Dividing by a power of ten keeps the
// shortest decimal form in the JSON.
inline double rounded(double value, double scale) {
    return std::round(value * scale) / scale;
}

// `value` as printf writes it by `pattern`, a pattern of one double: "%.3f".
inline std::string format(const char *pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

}  // namespace arena
