// Any bytes given to the archive reader: it never crashes, refuses in one line, and what it
// accepts keeps every rule of the format and makes the same archive again.
#include "archive/archive.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace tonbrix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const Result<std::vector<ArchiveSound>> read = read_archive_bytes(bytes, "input");
    if (!read) {
        if (read.error().empty() || read.error().find_first_of("\r\n") != std::string::npos)
            std::abort();
        return 0;
    }
    if (read->size() > max_archive_sounds)
        std::abort();
    for (const ArchiveSound& sound : *read)
        if (!is_sound_name(sound.name))
            std::abort();
    if (read->empty())
        return 0;
    const auto made = make_archive(*read);
    if (!made)
        std::abort();
    const Result<std::vector<ArchiveSound>> again = read_archive_bytes(*made, "made");
    if (!again || again->size() != read->size())
        std::abort();
    for (std::size_t i = 0; i < read->size(); ++i)
        if ((*again)[i].name != (*read)[i].name ||
            format_sound_line((*again)[i].line) != format_sound_line((*read)[i].line))
            std::abort();
    return 0;
}
