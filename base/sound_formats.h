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

// The depths of the samples a sound file holds, with their names as tonegen's --depth takes
// them and as the editor shows them.
enum class SampleDepth { pcm8, pcm16, pcm24, float32 };

struct SampleDepthName {
    SampleDepth depth;
    std::string_view option;
    std::string_view shown;
};

inline constexpr std::array<SampleDepthName, 4> sample_depths{{
    {SampleDepth::pcm8, "8", "8-bit"},
    {SampleDepth::pcm16, "16", "16-bit"},
    {SampleDepth::pcm24, "24", "24-bit"},
    {SampleDepth::float32, "float", "32-bit float"},
}};

inline constexpr const SampleDepthName& name_of(SampleDepth depth) {
    return sample_depths[static_cast<std::size_t>(depth)];
}

// The depth of a --depth name; nothing for another.
inline constexpr std::optional<SampleDepth> depth_named(std::string_view option) {
    for (const SampleDepthName& name : sample_depths)
        if (name.option == option)
            return name.depth;
    return std::nullopt;
}

inline constexpr SampleDepth default_depth = SampleDepth::pcm16;

// Ogg Vorbis takes no depth of ours: it codes the sound its own way.
inline constexpr bool takes_depth(SoundFileType type) {
    return type != SoundFileType::ogg;
}
// FLAC holds whole-number samples only; its deepest is 24 bits.
inline constexpr bool holds_depth(SoundFileType type, SampleDepth depth) {
    return type != SoundFileType::flac || depth != SampleDepth::float32;
}
inline constexpr SampleDepth deepest_flac_depth = SampleDepth::pcm24;

// The rates, in hertz, a sound is written at. Below 40000 Hz the notes at or above half the
// rate cannot be sampled and are silent.
inline constexpr int default_rate = 44100;
inline constexpr int lowest_rate = 8000;
inline constexpr int highest_rate = 96000;

// The format of an extension given without its point, in any letter case.
inline std::optional<SoundFileType> format_of_extension(std::string_view extension) {
    for (const SoundFileFormat& format : sound_file_formats)
        if (equal_in_any_case(extension, format.extension))
            return format.type;
    return std::nullopt;
}

} // namespace tonbrix
