/*
 * Reads a sound file within a size limit and parses it; read failures come back without the path.
 */
#include "model/sound_file.h"

#include "files/read_file.h"

namespace tonbrix {

Result<SoundLine> read_sound(const std::filesystem::path& path) {
    const Result<std::string> text = read_small_file(path, max_sound_text);
    if (!text)
        return fail(reason_of(text.error(), path));
    return parse_sound_line(*text);
}

} // namespace tonbrix
