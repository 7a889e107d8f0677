#pragma once

#include <cstdint>

namespace tonbrix {

// A 16-bit signed whole number, as every Integer of a sound is.
using Integer = std::int16_t;

// How a sound repeats, numbered as a sound file numbers it. A file may hold any other
// number: it is kept as it is, written back unchanged, and plays as Normal.
enum class LoopType : Integer { normal = 0, wave = 1, stagger = 2 };

// Whether the notes rise or fall, numbered as a sound file numbers it. Any number other
// than ascend's is kept as it is and falls.
enum class Direction : Integer { descend = 0, ascend = 1 };

// The number a sound file holds for a loop type or a direction.
constexpr Integer file_number(LoopType type) {
    return static_cast<Integer>(type);
}
constexpr Integer file_number(Direction direction) {
    return static_cast<Integer>(direction);
}

// The sound being edited, in the same words as the sound line. A plain record: it stores
// what it is given and tests nothing; the windows filter what can be typed. Delay and pause
// are kept as the numbers typed, which a sound file then holds as whole numbers.
struct SoundEffect {
    double start_frequency = 0;
    Integer num_notes = 0;
    double variance = 0;
    double delay = 0;
    double pause = 0;
    LoopType loop_type = LoopType::normal;
    // A new sound ascends, matching the editor's initially selected "Ascend".
    Direction direction = Direction::ascend;
    // The times the sound is played; 0 means no looping.
    Integer loop_iterations = 0;
    Integer stagger_iterations = 0;
    double stagger_variance = 0;
};

} // namespace tonbrix
