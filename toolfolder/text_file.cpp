/*
 * Takes the text up to its first LF, or all of it without one, and drops one CR at the end.
 */
#include "toolfolder/text_file.h"

namespace tonbrix {

std::string first_line(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

} // namespace tonbrix
