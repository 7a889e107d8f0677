/*
 * Hands the text it reads to parse_sound_line; a read error goes through reason_of with the path,
 * while a parse error comes back in the parser's own words.
 */
#include "model/sound_file.h"

#include "files/read_file.h"

namespace tonbrix {

namespace {

Result<SoundLine> sound_of(const Result<std::string>& text, const std::filesystem::path& path) {
    if (!text)
        return fail(reason_of(text.error(), path));
    return parse_sound_line(*text);
}

} // namespace

Result<SoundLine> read_sound(const std::filesystem::path& path) {
    return sound_of(read_small_file(path, max_sound_text), path);
}

Result<SoundLine> read_own_sound(const std::filesystem::path& path) {
    return sound_of(read_own_file(path, max_sound_text), path);
}

} // namespace tonbrix
