#pragma once

#include "model/sound_effect.h"

#include <optional>
#include <string>
#include <string_view>

namespace tonbrix {

// The ten values of a sound line, in the line's order. Delay and pause are whole numbers:
// a sound file carries whole-number delays and pauses.
struct SoundLine {
    Integer num_notes = 0;
    Integer delay = 0;
    Integer pause = 0;
    Integer loop_type = 0; // 0 Normal, 1 Wave, 2 Stagger
    Integer direction = 0; // 1 ascend, otherwise descend
    Integer loop_iterations = 0;
    Integer stagger_iterations = 0;
    double stagger_variance = 0;
    double start_frequency = 0;
    double variance = 0;

    bool operator==(const SoundLine&) const = default;
};

// What a sound line is written from: five field texts as typed, five numbers of the sound.
struct SoundLineSource {
    std::string numnotes;
    std::string delay;
    std::string pause;
    Integer stype = 0;
    Integer Direction = 0;
    Integer nloops = 0;
    Integer staggernumiters = 0;
    double staggervarfactor = 0;
    std::string startfreq;
    std::string varfactor;
};

// The texts a written line would hold for a parsed line (number texts of its values).
SoundLineSource source_of(const SoundLine& line);

// One line in 14-column print zones, ending in CR LF. The texts are written unchecked:
// an empty one leaves only blanks in its zone.
std::string format_sound_line(const SoundLineSource& source);

// The longest text a sound line can be read from; nothing we write comes near it.
constexpr std::size_t max_sound_text = 64 * 1024;

struct SoundLineRead {
    std::optional<SoundLine> line;
    std::string error; // why it failed, when line is empty
};

// Reads the ten fields in order, separated by any run of blanks, tabs, commas or line
// ends. Fails on a field that is not a number, an Integer field that is fractional or out of
// range, or text that ends before the tenth field. What follows the tenth field is not read.
SoundLineRead parse_sound_line(std::string_view text);

} // namespace tonbrix
