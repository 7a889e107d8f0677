#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace tonbrix {

// Letter case of ASCII alone, as file names and extensions are compared: the same in every
// locale, and a byte beyond ASCII is left as it is.
inline constexpr char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string ascii_lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        c = ascii_lower(c);
    return lower;
}

// Whether a and b are the same text in any ASCII letter case.
inline constexpr bool equal_in_any_case(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

} // namespace tonbrix
