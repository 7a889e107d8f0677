#include "tonegen/sound_text.h"

#include <algorithm>

namespace tonbrix::tonegen {

namespace {

// A ZIP file starts with a local header, or with the end record when it is empty.
bool is_zip(std::string_view text) {
    return text.starts_with("PK\x03\x04") || text.starts_with("PK\x05\x06");
}

// Text has no control characters but the blanks and line ends; letters beyond ASCII are left
// to the reader, which names the field they stand in.
bool is_binary(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v') ||
               byte == 0x7f;
    });
}

} // namespace

Status check_sound_text(std::string_view text) {
    if (is_zip(text))
        return fail("is an archive: open it in the Archive Wizard or list it with packls");
    if (is_binary(text))
        return fail("holds binary data, not a sound line");
    return Status::done();
}

} // namespace tonbrix::tonegen
