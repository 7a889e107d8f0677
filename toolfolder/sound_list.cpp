/*
 * Splits the text of a sound list into names, lines outside and comma fields inside, and stops at
 * the end marker or at the end of the text.
 */
#include "toolfolder/sound_list.h"

#include "toolfolder/tool_folder.h"

#include <algorithm>

namespace tonbrix {

SoundList parse_sound_list(std::string_view text) {
    SoundList list;
    while (!text.empty()) {
        const std::size_t line_end = text.find('\n');
        std::string_view line = text.substr(0, line_end);
        text.remove_prefix(line_end == std::string_view::npos ? text.size() : line_end + 1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        for (;;) {
            const std::size_t comma = line.find(',');
            std::string_view name = line.substr(0, comma);
            // A field that is empty or all blanks makes find_first_not_of give npos; min cuts that
            // to the field's size, so the name comes out empty and remove_prefix stays in range.
            name.remove_prefix(std::min(name.find_first_not_of(' '), name.size()));
            if (name == flist_end) {
                list.complete = true;
                return list;
            }
            list.names.emplace_back(name);
            if (comma == std::string_view::npos)
                break;
            line.remove_prefix(comma + 1);
        }
    }
    return list;
}

} // namespace tonbrix
