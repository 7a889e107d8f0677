// Any text given to packmk --from: a refusal is one line without control bytes; an accepted
// text makes an archive that reads back as the same sounds, and whose text, as packls --print
// writes it, makes the same archive again byte for byte.
#include "archive/archive.h"
#include "base/quoted.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace tonbrix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const Result<std::string> made = make_archive_from_text(text, "input");
    if (!made) {
        if (!is_one_line(made.error()))
            std::abort();
        return 0;
    }
    const Result<std::vector<ArchiveSound>> read = read_archive_bytes(*made, "made");
    if (!read || read->empty() || read->size() > max_archive_sounds)
        std::abort();
    // Every line of the text was one sound: as many sounds as lines, none lost.
    std::string_view rest =
        text.starts_with(byte_order_mark) ? text.substr(byte_order_mark.size()) : text;
    if (rest.ends_with('\n'))
        rest.remove_suffix(1);
    if (static_cast<std::size_t>(std::count(rest.begin(), rest.end(), '\n')) + 1 != read->size())
        std::abort();
    std::string printed;
    for (const ArchiveSound& sound : *read)
        printed += archive_text_line(sound) + "\r\n";
    const Result<std::string> again = make_archive_from_text(printed, "printed");
    if (!again || *again != *made)
        std::abort();
    return 0;
}
