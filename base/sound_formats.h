#pragma once

#include "base/ascii.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace tonbrix {

// The sound-file formats the synthesizer writes: the one list that the editor's Export and
// tonegen both read, so a format is added in one place.
enum class SoundFileType { wav, flac, ogg };

struct SoundFileFormat {
    SoundFileType type;
    std::string_view name;      // as a file chooser's filter shows it
    std::string_view extension; // without its point, in lower case; also the name tonegen takes
};

inline constexpr std::array<SoundFileFormat, 3> sound_file_formats{{
    {SoundFileType::wav, "WAV", "wav"},
    {SoundFileType::flac, "FLAC", "flac"},
    {SoundFileType::ogg, "Ogg Vorbis", "ogg"},
}};

inline constexpr const SoundFileFormat& format_of(SoundFileType type) {
    return sound_file_formats[static_cast<std::size_t>(type)];
}

// The format of an extension given without its point, in any letter case.
inline std::optional<SoundFileType> format_of_extension(std::string_view extension) {
    for (const SoundFileFormat& format : sound_file_formats)
        if (equal_in_any_case(extension, format.extension))
            return format.type;
    return std::nullopt;
}

} // namespace tonbrix
