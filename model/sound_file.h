#pragma once

#include "model/sound_line.h"

#include <filesystem>

namespace tonbrix {

// Reads the ten fields of a sound file. On failure the error says why, without the path:
// "No such file or directory", "the delay field "x" is not a whole number ...".
SoundLineRead read_sound(const std::filesystem::path& path);

} // namespace tonbrix
