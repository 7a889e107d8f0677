#pragma once

#include "model/sound_line.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tonbrix {

// The .tna archive: a ZIP file whose members NAME.tnf each hold one sound line, in the
// archive's order of sounds. docs/archive-format.md is the reference for other programs.
inline constexpr std::size_t max_archive_sounds = 100;
inline constexpr std::size_t max_member_bytes = 1024;
// Far more than 100 members of 1 KiB take; a larger file is no archive of ours.
inline constexpr std::size_t max_archive_bytes = 4 * 1024 * 1024;
inline constexpr std::string_view sound_extension = ".tnf";

// 1 to 8 of A-Z a-z 0-9 _ -: nothing that can name a path, end a list field or a line.
bool is_archive_name(std::string_view name);

// A sound's name also must not be the line that ends flist.tmp.
bool is_sound_name(std::string_view name);

// A sound file's name ends in .tnf, in any case (a file from another system may say .TNF);
// the archive's member is NAME.tnf whatever the file's name was.
bool has_sound_extension(std::string_view file_name);

// A name quoted as a one-line message may show it, whatever bytes it holds.
std::string shown_name(std::string_view name);

struct ArchiveSound {
    std::string name; // without .tnf
    SoundLine line;

    bool operator==(const ArchiveSound&) const = default;
};

// Checks the whole archive before it returns any sound; a failure names the archive (label)
// and the member at fault.
Result<std::vector<ArchiveSound>> read_archive(const std::filesystem::path& path);
Result<std::vector<ArchiveSound>> read_archive_bytes(std::string_view bytes,
                                                     const std::string& label);

// An archive that cannot be made, and the sound at fault if one is.
struct ArchiveFailure : Failure {
    static constexpr std::size_t none = static_cast<std::size_t>(-1);
    std::size_t culprit = none; // the index of the sound
};

// The ZIP bytes of an archive of 1 to 100 sounds with distinct valid names.
Result<std::string, ArchiveFailure> make_archive(const std::vector<ArchiveSound>& sounds);

// A sound file NAME.tnf, named by its file name; a FIFO or a folder is refused.
Result<ArchiveSound> read_sound_file(const std::filesystem::path& path);

} // namespace tonbrix
