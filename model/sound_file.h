#pragma once

#include "model/sound_line.h"

#include <filesystem>

namespace tonbrix {

// Reads the ten fields of a sound file, an outside file: a FIFO or a folder is refused
// without waiting on it. A failure says why, without the path: "No such file or
// directory", "is a FIFO, not a regular file", "the delay field "x" is not a whole number ...".
Result<SoundLine> read_sound(const std::filesystem::path& path);

// The same for a sound file of the program's own (an archive's member in the exchange folder),
// never read through a symbolic link.
Result<SoundLine> read_own_sound(const std::filesystem::path& path);

} // namespace tonbrix
