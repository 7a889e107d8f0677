/*
 * Wraps the C++ Stream and Sound in plain functions and structs that C can call. A caller fills a
 * sound, from the defaults or from a line of text, opens a stream on it, reads until no samples
 * come, and closes it. Arguments are checked before the C++ side sees them, and running out of
 * memory there comes back as a status, since C cannot catch an exception. Each refusal goes
 * through one helper that writes the reason and hands back the status.
 */
#include "synth/tonbrix_synth_c.h"

#include "synth/tonbrix_synth.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

// The type C code knows by pointer alone. It holds the C++ stream by value, so deleting it ends
// that stream as well.
struct tonbrix_synth_stream {
    tonbrix_synth::Stream stream;
};

namespace {

// The C header repeats these numbers because it cannot include the C++ one; a change to one of
// them alone stops the build here.
static_assert(TONBRIX_SYNTH_SAMPLE_RATE == tonbrix_synth::sample_rate);
static_assert(TONBRIX_SYNTH_PEAK == tonbrix_synth::peak);

// Says why, in the caller's buffer, cut to its size and always ended.
tonbrix_synth_status failed(tonbrix_synth_status status, const std::string& why, char* error,
                            std::size_t error_size) {
    // A size of 0 must not get further: less one it would wrap round to the largest size, and the
    // whole text would be copied.
    if (error && error_size > 0) {
        // One byte is kept for the closing zero: "out of memory" in a buffer of 8 becomes its
        // first 7 characters and the zero.
        const std::size_t length = std::min(why.size(), error_size - 1);
        std::memcpy(error, why.data(), length);
        error[length] = '\0';
    }
    return status;
}

// Copies field by field because the types differ: the direction and the loop become ints, which C
// callers can set to any number.
tonbrix_synth_sound sound_for_c(const tonbrix_synth::Sound& sound) {
    tonbrix_synth_sound c;
    c.start_frequency = sound.start_frequency;
    c.notes = sound.notes;
    c.variance = sound.variance;
    c.delay_ms = sound.delay_ms;
    c.pause_ms = sound.pause_ms;
    c.ascending = sound.ascending ? 1 : 0;
    c.loop = static_cast<int>(sound.loop);
    c.loop_iterations = sound.loop_iterations;
    c.stagger_iterations = sound.stagger_iterations;
    c.stagger_variance = sound.stagger_variance;
    return c;
}

} // namespace

extern "C" {

// Takes the defaults from the C++ struct's own initializers, so they are written down in one
// place.
void tonbrix_synth_sound_init(tonbrix_synth_sound* sound) {
    if (sound)
        *sound = sound_for_c(tonbrix_synth::Sound{});
}

tonbrix_synth_status tonbrix_synth_read_sound_line(const char* text, std::size_t length,
                                                   tonbrix_synth_sound* sound, char* error,
                                                   std::size_t error_size) {
    // No text with a length of 0 is allowed and read as an empty line, which is then refused as
    // not a sound.
    if ((!text && length > 0) || !sound)
        return failed(TONBRIX_SYNTH_BAD_ARGUMENT, "no text or no sound to read it into", error,
                      error_size);
    try {
        std::string why;
        const auto read =
            tonbrix_synth::read_sound_line(std::string_view(text ? text : "", length), &why);
        // The caller's sound is written only after a successful read; on failure it keeps what it
        // held.
        if (!read)
            return failed(TONBRIX_SYNTH_NOT_A_SOUND, why, error, error_size);
        *sound = sound_for_c(*read);
        return TONBRIX_SYNTH_OK;
    } catch (const std::bad_alloc&) {
        return failed(TONBRIX_SYNTH_OUT_OF_MEMORY, "out of memory", error, error_size);
    }
}

// Checks the values C cannot restrict, then copies them into a Sound. Past the first check,
// *stream is null on every failure, so the caller never sees an old pointer there.
tonbrix_synth_status tonbrix_synth_stream_open(const tonbrix_synth_sound* sound,
                                               tonbrix_synth_stream** stream, char* error,
                                               std::size_t error_size) {
    if (!sound || !stream)
        return failed(TONBRIX_SYNTH_BAD_ARGUMENT, "no sound or no place for the stream", error,
                      error_size);
    *stream = nullptr;
    // Checked while still an int: after the cast to LoopType, whose values are 16-bit, a large
    // number could have turned into a valid one.
    if (sound->loop < TONBRIX_SYNTH_LOOP_NORMAL || sound->loop > TONBRIX_SYNTH_LOOP_STAGGER)
        return failed(TONBRIX_SYNTH_BAD_ARGUMENT,
                      "the loop is " + std::to_string(sound->loop) +
                          ", not 0 (normal), 1 (wave) or 2 (stagger)",
                      error, error_size);
    if (sound->ascending != 0 && sound->ascending != 1)
        return failed(TONBRIX_SYNTH_BAD_ARGUMENT,
                      "ascending is " + std::to_string(sound->ascending) +
                          ", not 0 (descending) or 1 (ascending)",
                      error, error_size);
    tonbrix_synth::Sound made;
    made.start_frequency = sound->start_frequency;
    made.notes = sound->notes;
    made.variance = sound->variance;
    made.delay_ms = sound->delay_ms;
    made.pause_ms = sound->pause_ms;
    made.ascending = sound->ascending == 1;
    made.loop = static_cast<tonbrix_synth::LoopType>(sound->loop);
    made.loop_iterations = sound->loop_iterations;
    made.stagger_iterations = sound->stagger_iterations;
    made.stagger_variance = sound->stagger_variance;
    // The pointer is stored only when the stream is complete, so a failed allocation leaves the
    // null set above.
    try {
        *stream = new tonbrix_synth_stream{tonbrix_synth::Stream(made)};
        return TONBRIX_SYNTH_OK;
    } catch (const std::bad_alloc&) {
        return failed(TONBRIX_SYNTH_OUT_OF_MEMORY, "out of memory", error, error_size);
    }
}

tonbrix_synth_status tonbrix_synth_stream_read(tonbrix_synth_stream* stream, int16_t* out,
                                               std::size_t count, std::size_t* written, char* error,
                                               std::size_t error_size) {
    // A null out is accepted together with a count of 0, as nothing is written to it then.
    if (!stream || (!out && count > 0) || !written)
        return failed(TONBRIX_SYNTH_BAD_ARGUMENT, "no stream, no samples or no count", error,
                      error_size);
    try {
        *written = stream->stream.read(out, count);
        return TONBRIX_SYNTH_OK;
    } catch (const std::bad_alloc&) {
        *written = 0;
        return failed(TONBRIX_SYNTH_OUT_OF_MEMORY, "out of memory", error, error_size);
    }
}

int tonbrix_synth_stream_finished(const tonbrix_synth_stream* stream) {
    // Null reads as ended, so a loop that waits for the end does not run on without a stream.
    return !stream || stream->stream.finished() ? 1 : 0;
}

int64_t tonbrix_synth_stream_total_samples(const tonbrix_synth_stream* stream) {
    return stream ? stream->stream.total_samples() : 0;
}

void tonbrix_synth_stream_close(tonbrix_synth_stream* stream) {
    delete stream;
}

} // extern "C"
