#pragma once

// The archive reader, in a module of its own beside tonegen that it loads only to read an
// archive: libzip and the libraries it brings in take longer to load than tonegen takes to
// write a short sound.

#include "model/sound_line.h"

#include <cstddef>

namespace tonbrix::tonegen {

inline constexpr const char* archive_module_name = "tonegen-archive.so";
inline constexpr const char* read_archive_symbol = "tonegen_read_archive";

// Called for each sound of the archive, in order.
using ArchiveSoundSink = void (*)(void* context, const char* name, const SoundLine* line);

// Reads and checks the whole archive, given as its bytes (tonegen has read them already) and
// named by label: 0 with every sound given to the sink, or 1 with the reason in error (cut to
// its size). Plain types only: the module has its own C++ runtime.
using ReadArchive = int (*)(const char* bytes, std::size_t size, const char* label,
                            ArchiveSoundSink sink, void* context, char* error,
                            std::size_t error_size);

} // namespace tonbrix::tonegen
