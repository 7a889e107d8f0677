// Any text read as a sound line: the line written from what was read reads back to itself,
// which is what the lister's member files rely on.
#include "archive/archive.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace tonbrix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Result<SoundLine> read =
        parse_sound_line(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!read) {
        if (read.error().find_first_of("\r\n") != std::string::npos)
            std::abort();
        return 0;
    }
    const std::string written = format_sound_line(*read);
    if (written.size() > max_member_bytes)
        std::abort();
    const Result<SoundLine> again = parse_sound_line(written);
    if (!again || format_sound_line(*again) != written)
        std::abort();
    return 0;
}
