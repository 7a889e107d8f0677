#include "model/sound_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace tonbrix {

SoundLineRead read_sound(const std::filesystem::path& path) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        return {std::nullopt, "it is a folder"};
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {std::nullopt, std::strerror(errno)};
    std::string text(max_sound_text + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (in.bad())
        return {std::nullopt, std::strerror(errno)};
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > max_sound_text)
        return {std::nullopt, "it is too large to be a sound file"};
    return parse_sound_line(text);
}

} // namespace tonbrix
