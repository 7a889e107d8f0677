#pragma once

// The kinds of sound Generate makes, each from ranges of its own, and what makes a sound one
// of its kind.

#include "model/sound_line.h"

#include <array>
#include <string_view>

namespace tonbrix {

enum class SoundKind { coin, laser, jump, power_up, hit, explosion, blip, alarm };
inline constexpr std::array<SoundKind, 8> sound_kinds{
    SoundKind::coin, SoundKind::laser,     SoundKind::jump, SoundKind::power_up,
    SoundKind::hit,  SoundKind::explosion, SoundKind::blip, SoundKind::alarm};

// Inclusive.
struct Span {
    double low;
    double high;
};

// Which way a kind's pitch goes within a pass.
enum class Motion { rising, falling, either };

struct KindRanges {
    SoundKind kind;
    // As the menu shows it: "Power-Up".
    std::string_view name;
    // What a sound of the kind is, for a message: "two or three quick high notes rising".
    std::string_view description;
    Motion motion;
    Span start_frequency;
    // The factor from one note to the next, above 1: the direction makes it rise or fall.
    Span factor;
    Span notes;
    Span delay;
    Span pause;
    LoopType loop_type;
    Span loop_iterations;
    // How often the sound is a Stagger instead, and its passes' ranges.
    double stagger_chance = 0;
    Span stagger_iterations{0, 0};
    Span stagger_variance{0, 0};
    // The kinds with low notes go down to 40 Hz.
    bool low_notes = false;
};

const KindRanges& ranges_of(SoundKind kind);

// Whether the sound is heard as one of the kind: the way its pitch goes, its notes and its
// length, measured from the notes it plays.
bool is_of_kind(SoundKind kind, const SoundLine& sound);

} // namespace tonbrix
