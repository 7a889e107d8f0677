#pragma once

// Turns a TONBRIX sound into 16-bit mono samples at 44100 Hz, streamed in blocks: memory
// stays the same whatever the sound's length.

#include "model/sound_line.h"
#include "synth/note_schedule.h"

#include <cstdint>
#include <memory>
#include <span>

namespace tonbrix::synth {

// About half of full scale; no sample goes beyond it.
inline constexpr std::int16_t peak = 16384;
// The longest fade at each edge of a note, so that notes do not click.
inline constexpr std::int64_t max_ramp_samples = sample_rate * 2 / 1000;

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
