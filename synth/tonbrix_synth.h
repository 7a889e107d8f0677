#pragma once

// Turns a TONBRIX sound (the ten values of a sound line) into 16-bit mono samples at 44100 Hz,
// streamed in blocks: memory stays the same whatever the sound's length.

#include "model/sound_line.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace tonbrix::synth {

inline constexpr int sample_rate = 44100;
// About half of full scale; no sample goes beyond it.
inline constexpr std::int16_t peak = 16384;
// The longest fade at each edge of a note, so that notes do not click.
inline constexpr std::int64_t max_ramp_samples = sample_rate * 2 / 1000;

// The speaker's range, inclusive.
inline constexpr double lowest_frequency = 20;
inline constexpr double highest_frequency = 20000;

// The pitch the PC speaker's timer gives a frequency: 1193182 / d, with the divisor
// d = 1193182 / frequency rounded to the nearest whole number. Empty when the note is silent:
// outside the speaker's range, or not a finite number.
std::optional<double> timer_pitch(double frequency);

// The samples of a duration in whole milliseconds: round(ms * 44.1); a negative one is 0.
std::int64_t samples_of(std::int64_t milliseconds);

struct Note {
    double frequency = 0;        // as the schedule asks for it
    std::optional<double> pitch; // what sounds; empty for a silent note
    std::int64_t sound_samples = 0;
    std::int64_t pause_samples = 0;
};

// The notes of a sound in order, one at a time, without storing them.
class NoteSchedule {
public:
    explicit NoteSchedule(const SoundLine& sound);

    // The next note, or empty after the last one.
    std::optional<Note> next();

    // How many notes the whole sound has and how many samples they take.
    std::int64_t note_count() const;
    std::int64_t total_samples() const;

private:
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

// Renders a sound block by block. The samples do not depend on the block sizes asked for,
// so playback and a WAV file get the same samples.
class Renderer {
public:
    explicit Renderer(const SoundLine& sound);
    ~Renderer();
    Renderer(Renderer&&) noexcept;
    Renderer& operator=(Renderer&&) noexcept;

    // Fills the block from the start with the next samples; returns how many it wrote, which is
    // less than the block's size only at the end of the sound (0 once it has ended).
    std::size_t render(std::span<std::int16_t> block);

    bool finished() const;

    // All the samples the sound has, rendered or not.
    std::int64_t total_samples() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace tonbrix::synth
