#pragma once

#include "base/result.h"
#include "model/sound_effect.h"

#include <string>
#include <string_view>

namespace tonbrix {

// The ten values of a sound line, in the line's order. Delay and pause are whole numbers:
// a sound file carries whole-number delays and pauses.
struct SoundLine {
    Integer num_notes = 0;
    Integer delay = 0;
    Integer pause = 0;
    LoopType loop_type = LoopType::normal;
    Direction direction = Direction::descend;
    Integer loop_iterations = 0;
    Integer stagger_iterations = 0;
    double stagger_variance = 0;
    double start_frequency = 0;
    double variance = 0;

    bool operator==(const SoundLine&) const = default;
};

// The five values a person types, as texts: what the editor's fields and the Archive
// Wizard's labels show, and what a sound line holds for them.
struct SoundTexts {
    std::string start_frequency;
    std::string num_notes;
    std::string variance;
    std::string delay;
    std::string pause;
};

// The number texts of a line's five typed values.
SoundTexts texts_of(const SoundLine& line);

// The sound a line describes.
SoundEffect sound_of(const SoundLine& line);

// One line in 14-column print zones, ending in CR LF: the five typed values as the texts
// give them, the other five from the sound. The texts are written unchecked: an empty one
// leaves only blanks in its zone.
std::string format_sound_line(const SoundTexts& texts, const SoundEffect& sound);
// The line that reads back as this one.
std::string format_sound_line(const SoundLine& line);

// The longest text a sound line can be read from; nothing we write comes near it.
constexpr std::size_t max_sound_text = 64 * 1024;

// Reads the ten fields in order, separated by any run of blanks, tabs, commas or line
// ends. Fails on a field that is not a number, an Integer field that is fractional or out of
// range, or text that ends before the tenth field, saying which field. What follows the tenth
// field is not read.
Result<SoundLine> parse_sound_line(std::string_view text);

} // namespace tonbrix
