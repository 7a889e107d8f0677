#pragma once

// The notes a TONBRIX sound plays, in order, with the samples each takes at a sample rate,
// 44100 Hz unless another is asked for. The renderer plays them and the picture of a sound
// draws them, so the two cannot disagree.

#include "base/sound_formats.h"
#include "model/sound_line.h"

#include <cstdint>
#include <optional>

namespace tonbrix::synth {

inline constexpr int sample_rate = default_rate;

// The speaker's range, inclusive.
inline constexpr double lowest_frequency = 20;
inline constexpr double highest_frequency = 20000;

// The PC speaker's timer clock, in hertz.
inline constexpr int timer_clock = 1193182;

// The divisor of the timer clock for a frequency: 1193182 / frequency rounded to the nearest
// whole number. Empty when the note is silent: outside the speaker's range, or not a finite
// number.
std::optional<int> timer_divisor(double frequency);

// The pitch the PC speaker's timer gives a frequency: 1193182 / its divisor.
std::optional<double> timer_pitch(double frequency);

// The samples of a duration in whole milliseconds at a rate: round(ms * rate / 1000), half
// up; a negative duration is 0. At a rate of 1000 a sample is a millisecond.
std::int64_t samples_of(std::int64_t milliseconds, int rate = sample_rate);

struct Note {
    double frequency = 0;        // as the schedule asks for it
    std::optional<double> pitch; // what sounds; empty for a silent note
    std::int64_t sound_samples = 0;
    std::int64_t pause_samples = 0;
    // The pass the note belongs to, counted from 0 over the loops and then the stagger
    // iterations; and which stagger iteration that pass is (1, 2, ...; 0 for a loop).
    std::int64_t pass = 0;
    std::int64_t stagger_iteration = 0;
};

// The notes of a sound in order, one at a time, without storing them.
class NoteSchedule {
public:
    explicit NoteSchedule(const SoundLine& sound, int rate = sample_rate);

    // The next note, or empty after the last one.
    std::optional<Note> next();

    // How many notes the whole sound has and how many samples they take.
    std::int64_t note_count() const;
    std::int64_t total_samples() const;

private:
    std::int64_t loop_passes() const;
    double pass_start_frequency() const;

    SoundLine sound_;
    std::int64_t notes_per_pass_ = 0;
    std::int64_t passes_ = 0;
    std::int64_t pass_ = 0;
    std::int64_t position_ = 0; // within the pass
    double pass_frequency_ = 0;
    std::int64_t sound_samples_ = 0;
    std::int64_t pause_samples_ = 0;
};

} // namespace tonbrix::synth
