#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace tonbrix {

// The longest value a message quotes whole.
inline constexpr std::size_t longest_quoted = 24;

// A byte a terminal or a message box would act on rather than show.
inline bool is_control_byte(char c) {
    return static_cast<unsigned char>(c) < 32 || c == 127;
}

// Text that stands as one line of a message: something, and no control byte in it.
inline bool is_one_line(std::string_view text) {
    return !text.empty() && std::none_of(text.begin(), text.end(), is_control_byte);
}

// A value as every one-line message quotes it: in double quotes, a byte that is not printable
// ASCII shown as '?', and a value longer than longest_quoted cut to its first characters with
// "…" after them, so that a cut value never looks whole and a long one never outgrows its
// message box.

inline std::string quoted_value(std::string_view value) {
    const bool cut = value.size() > longest_quoted;
    std::string shown(value.substr(0, cut ? longest_quoted - 1 : value.size()));
    for (char& c : shown)
        if (is_control_byte(c) || static_cast<unsigned char>(c) > 126)
            c = '?';
    if (cut)
        shown += "\xE2\x80\xA6"; // "…" in UTF-8
    return '"' + shown + '"';
}

// A message as one line: a control byte in it, such as a line break or an escape in a file's
// name, shown as '?'. Letters beyond ASCII are kept, unlike in a quoted value, since a path
// is shown whole.
inline std::string one_line(std::string_view message) {
    std::string line(message);
    for (char& c : line)
        if (is_control_byte(c))
            c = '?';
    return line;
}

} // namespace tonbrix
