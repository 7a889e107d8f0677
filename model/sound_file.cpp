#include "model/sound_file.h"

#include "tools/read_file.h"

namespace tonbrix {

SoundLineRead read_sound(const std::filesystem::path& path) {
    const TextRead file = read_small_file(path, max_sound_text);
    if (!file.text)
        return {std::nullopt, reason_of(file.error, path)};
    return parse_sound_line(*file.text);
}

} // namespace tonbrix
