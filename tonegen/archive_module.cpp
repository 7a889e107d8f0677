/*
 * Exports one C function that reads an archive from memory and hands its sounds one by one to the
 * caller's sink.
 */
#include "tonegen/archive_module.h"

#include "archive/archive.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

extern "C" [[gnu::visibility("default")]] int
tonegen_read_archive(const char* bytes, std::size_t size, const char* label,
                     tonbrix::tonegen::ArchiveSoundSink sink, void* context, char* error,
                     std::size_t error_size) {
    // The function is found by its name when loaded, where no compiler compares types, so its
    // signature is held to ReadArchive here.
    static_assert(std::is_same_v<decltype(&tonegen_read_archive), tonbrix::tonegen::ReadArchive>);
    const tonbrix::Result<std::vector<tonbrix::ArchiveSound>> read =
        tonbrix::read_archive_bytes(std::string_view(bytes, size), label);
    if (!read) {
        // error needs room for at least one byte, which is kept for the terminator.
        const std::size_t length = std::min(read.error().size(), error_size - 1);
        std::memcpy(error, read.error().data(), length);
        error[length] = '\0';
        return 1;
    }
    // The name and line point into read, which ends with this call, so the sink must copy what it
    // keeps.
    for (const tonbrix::ArchiveSound& sound : *read)
        sink(context, sound.name.c_str(), &sound.line);
    return 0;
}
