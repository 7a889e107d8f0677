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

// The line of a sound: its delay and pause cut to whole milliseconds, as a sound line holds them.
SoundLine line_of(const SoundEffect& sound);

// One line in 14-column print zones, ending in CR LF: the five typed values as the texts
// give them, the other five from the sound. The texts are written unchecked: an empty one
// leaves only blanks in its zone.
std::string format_sound_line(const SoundTexts& texts, const SoundEffect& sound);
// The line that reads back as this one.
std::string format_sound_line(const SoundLine& line);

// A UTF-8 byte-order mark, which some editors put before a line: skipped by every reader.
inline constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// Whether the bytes are a ZIP file, as an archive of sounds is: a local header first, or the
// end record of an empty one.
bool is_zip(std::string_view bytes);

// The longest text a sound line can be read from; nothing we write comes near it.
constexpr std::size_t max_sound_text = 64 * 1024;

// The longest sound line: an archive member holds no more, so a sound file longer than this
// could be loaded but never archived.
constexpr std::size_t max_sound_line = 1024;

// The longest text of a typed value. With all five this long and the other five values at
// their widest, the line stays within max_sound_line, so whatever a field holds is written as
// a line that reads back.
constexpr std::size_t max_typed_text = 160;

// Reads the ten fields in order, separated by any run of blanks, tabs, commas or line
// ends, after a byte-order mark if there is one. Fails on a field that is not a number, or an
// Integer field that is fractional or out of range, saying which field; on text of fewer than
// ten fields it says how many it has, also where one of its numbers lies in an Integer's
// place (a field saved empty has moved the rest up); but text that is no line at all is named for
// what it is: "is an archive: ...", "holds binary data, not a sound line". What follows the tenth
// field is not read.
Result<SoundLine> parse_sound_line(std::string_view text);

// As parse_sound_line, for a text that holds one sound line and nothing else (a line of an
// archive's text): anything but separators after the tenth field is refused, quoted.
Result<SoundLine> parse_sound_line_alone(std::string_view text);

} // namespace tonbrix
