// Any bytes given to the archive reader: it never crashes, refuses in one line, and what it
// accepts keeps every rule of the format and makes the same archive again.
#include "archive/archive.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace tonbrix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const ArchiveRead read = read_archive_bytes(bytes, "input");
    if (!read.sounds) {
        if (read.error.empty() || read.error.find_first_of("\r\n") != std::string::npos)
            std::abort();
        return 0;
    }
    if (read.sounds->size() > max_archive_sounds)
        std::abort();
    for (const ArchiveSound& sound : *read.sounds)
        if (!is_sound_name(sound.name))
            std::abort();
    if (read.sounds->empty())
        return 0;
    const ArchiveWrite made = make_archive(*read.sounds);
    if (!made.bytes)
        std::abort();
    const ArchiveRead again = read_archive_bytes(*made.bytes, "made");
    if (!again.sounds || again.sounds->size() != read.sounds->size())
        std::abort();
    for (std::size_t i = 0; i < read.sounds->size(); ++i)
        if ((*again.sounds)[i].name != (*read.sounds)[i].name ||
            format_sound_line((*again.sounds)[i].line) != format_sound_line((*read.sounds)[i].line))
            std::abort();
    return 0;
}
