// Any text read as flist.tmp: every name is one field (no comma, no line end, no leading
// blank, never "dendofit"), and the names written again as the lister writes them read back
// as the same complete list.
#include "toolfolder/sound_list.h"
#include "toolfolder/text_file.h"
#include "toolfolder/tool_folder.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace tonbrix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const SoundList list =
        parse_sound_list(std::string_view(reinterpret_cast<const char*>(data), size));
    std::string written;
    for (const std::string& name : list.names) {
        if (name.find_first_of(",\n") != std::string::npos || name.starts_with(' ') ||
            name == flist_end)
            std::abort();
        written += exchange_line(name);
    }
    written += exchange_line(flist_end);
    const SoundList again = parse_sound_list(written);
    if (!again.complete || again.names != list.names)
        std::abort();
    return 0;
}
