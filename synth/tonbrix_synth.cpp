/*
 * Puts the public Sound and Stream over the internal parser and renderer. Text goes through
 * parse_sound_line and sound_of to become a Sound; a Sound goes back through line_of into the
 * SoundLine from which a Stream's State builds its renderer. The three query and read methods only
 * pass on to that renderer, which holds the position in the sound.
 */
#include "synth/tonbrix_synth.h"

#include "model/sound_line.h"
#include "synth/renderer.h"

namespace tonbrix_synth {

namespace {

// The public header writes these two numbers out itself, so the build stops here if they and the
// renderer's ever differ.
static_assert(sample_rate == tonbrix::synth::sample_rate);
static_assert(peak == tonbrix::synth::peak);

tonbrix::SoundLine line_of(const Sound& sound) {
    tonbrix::SoundLine line;
    line.num_notes = sound.notes;
    line.delay = sound.delay_ms;
    line.pause = sound.pause_ms;
    // The cast carries the bare number over, so both LoopType enumerations must keep the same
    // numbers; sound_of goes by name instead.
    line.loop_type = static_cast<tonbrix::LoopType>(sound.loop);
    line.direction = sound.ascending ? tonbrix::Direction::ascend : tonbrix::Direction::descend;
    line.loop_iterations = sound.loop_iterations;
    line.stagger_iterations = sound.stagger_iterations;
    line.stagger_variance = sound.stagger_variance;
    line.start_frequency = sound.start_frequency;
    line.variance = sound.variance;
    return line;
}

Sound sound_of(const tonbrix::SoundLine& line) {
    Sound sound;
    sound.start_frequency = line.start_frequency;
    sound.notes = line.num_notes;
    sound.variance = line.variance;
    sound.delay_ms = line.delay;
    sound.pause_ms = line.pause;
    sound.ascending = line.direction == tonbrix::Direction::ascend;
    // The synthesizer plays any other loop type as Normal.
    sound.loop = line.loop_type == tonbrix::LoopType::wave      ? LoopType::wave
                 : line.loop_type == tonbrix::LoopType::stagger ? LoopType::stagger
                                                                : LoopType::normal;
    sound.loop_iterations = line.loop_iterations;
    sound.stagger_iterations = line.stagger_iterations;
    sound.stagger_variance = line.stagger_variance;
    return sound;
}

} // namespace

std::optional<Sound> read_sound_line(std::string_view line, std::string* error) {
    const tonbrix::Result<tonbrix::SoundLine> read = tonbrix::parse_sound_line(line);
    if (!read) {
        // A caller that passes no error still learns of the failure from the empty result.
        if (error)
            *error = read.error();
        return std::nullopt;
    }
    return tonbrix_synth::sound_of(*read);
}

// Known in full only here, so the public header needs no renderer type.
struct Stream::State {
    explicit State(const Sound& sound) : renderer(line_of(sound)) {}
    tonbrix::synth::Renderer renderer;
};

Stream::Stream(const Sound& sound) : state_(std::make_unique<State>(sound)) {
}
// Defaulted here and not in the header, because unique_ptr can delete a State only where the type
// is complete.
Stream::~Stream() = default;
Stream::Stream(Stream&&) noexcept = default;
Stream& Stream::operator=(Stream&&) noexcept = default;

std::size_t Stream::read(std::int16_t* out, std::size_t count) {
    // Moving from a stream leaves state_ null, so this method and the two below test it before
    // they reach the renderer.
    return state_ ? state_->renderer.render({out, count}) : 0;
}

bool Stream::finished() const {
    return !state_ || state_->renderer.finished();
}

std::int64_t Stream::total_samples() const {
    return state_ ? state_->renderer.total_samples() : 0;
}

} // namespace tonbrix_synth
