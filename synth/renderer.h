#pragma once

// Turns a TONBRIX sound into mono samples, 16-bit at 44100 Hz unless told otherwise, streamed
// in blocks: memory stays the same whatever the sound's length.

#include "model/sound_line.h"
#include "synth/note_schedule.h"

#include <cstdint>
#include <memory>
#include <span>

namespace tonbrix::synth {

// The loudest a sample is unless told otherwise, as a fraction of full scale, and as a 16-bit
// sample: 16384, which no sample goes beyond.
inline constexpr double standard_peak = 0.5;
inline constexpr std::int16_t peak = static_cast<std::int16_t>(32768 * standard_peak);

// The longest fade at each edge of a note, so that notes do not click: 2 ms.
constexpr std::int64_t ramp_samples_at(int rate) {
    return std::int64_t{rate} * 2 / 1000;
}
inline constexpr std::int64_t max_ramp_samples = ramp_samples_at(sample_rate);

// The rates a sound renders at are lowest_rate to highest_rate (base/sound_formats.h).

struct RenderSettings {
    int rate = sample_rate;
    double peak = standard_peak; // the loudest a sample may be, as a fraction of full scale
};

// Renders a sound block by block. The samples do not depend on the block sizes asked for,
// so playback and a WAV file get the same samples.
class Renderer {
public:
    explicit Renderer(const SoundLine& sound, RenderSettings settings = {});
    ~Renderer();
    Renderer(Renderer&&) noexcept;
    Renderer& operator=(Renderer&&) noexcept;

    // Fills the block from the start with the next samples; returns how many it wrote, which is
    // less than the block's size only at the end of the sound (0 once it has ended). Whole
    // 16-bit samples, or a fraction of full scale (1) before any rounding; one renderer gives
    // one kind.
    std::size_t render(std::span<std::int16_t> block);
    std::size_t render(std::span<float> block);

    // Passes over the next samples without making them, as fast as the notes go by: what
    // follows is what it would have been. Renderers that take turns with the blocks of one
    // sound each skip the others' blocks.
    void skip(std::int64_t samples);

    bool finished() const;

    // All the samples the sound has, rendered or not.
    std::int64_t total_samples() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace tonbrix::synth
