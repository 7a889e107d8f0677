#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tonbrix {

// flist.tmp as the archive lister writes it: one sound name a line, then "dendofit".
struct SoundList {
    std::vector<std::string> names;
    bool complete = false; // the list reached "dendofit"
};

// Reads the names field by field: blanks before a name are skipped, and a name ends at a
// comma or at the end of its line. What follows "dendofit" is not read.
SoundList parse_sound_list(std::string_view text);

// The largest flist.tmp read; 100 names of 8 characters take a fraction of it.
constexpr std::size_t max_sound_list_bytes = 64 * 1024;

} // namespace tonbrix
