#pragma once

// The TONBRIX synthesis library: a TONBRIX sound in, the samples the synthesizer plays out
// (44100 Hz, mono, 16-bit signed), streamed block by block so that memory stays the same
// whatever the sound's length. It makes no sound itself: hand the samples to your own audio
// output or file. Needs C++17 and nothing but the standard library; link with
// -ltonbrix-synth (pkg-config tonbrix-synth, or CMake's find_package(TonbrixSynth) and the
// target Tonbrix::synth).

// The library's version, as in tonbrix_synth_c.h, its interface for C; the shared library's
// SONAME carries the major one.
#define TONBRIX_SYNTH_VERSION_MAJOR 1
#define TONBRIX_SYNTH_VERSION_MINOR 1
#define TONBRIX_SYNTH_VERSION_PATCH 0

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tonbrix_synth {

inline constexpr int sample_rate = 44100;
// About half of full scale; no sample goes beyond it.
inline constexpr std::int16_t peak = 16384;

enum class LoopType : std::int16_t {
    normal = 0,  // the notes once, or loop_iterations times
    wave = 1,    // each pass plays the notes and then the same notes in reverse order
    stagger = 2, // after the loops, stagger_iterations passes, each starting higher or lower
};

// A sound: the values of one line of a TONBRIX sound file (.tnf). Note i (from 0) of a pass
// has the frequency f0 * variance^i ascending, f0 / variance^i descending. Each note sounds
// for delay_ms and is then silent for pause_ms. Notes outside 20-20000 Hz are silent for
// their full length. Counts and times are 16-bit, as in the file.
struct Sound {
    double start_frequency = 440; // f0 of the first pass, in Hz
    std::int16_t notes = 1;       // per pass
    double variance = 1;
    std::int16_t delay_ms = 100;
    std::int16_t pause_ms = 0;
    bool ascending = true;
    LoopType loop = LoopType::normal;
    std::int16_t loop_iterations = 0; // passes from the starting frequency; 0 plays one
    // Stagger only: stagger iteration k = 1, 2, ... plays one pass from
    // f0 = start_frequency * stagger_variance^k.
    std::int16_t stagger_iterations = 0;
    double stagger_variance = 1;
};

// Reads a sound line (what a .tnf file holds). Empty when the text is not a sound; then
// *error, when given, says why.
std::optional<Sound> read_sound_line(std::string_view line, std::string* error = nullptr);

// The samples of a sound, in order. A stream that has been moved from has ended: it has no
// samples, and reading it gives none.
class Stream {
public:
    explicit Stream(const Sound& sound);
    ~Stream();
    Stream(Stream&&) noexcept;
    Stream& operator=(Stream&&) noexcept;

    // Writes the next samples to out[0], out[1], ..., at most count of them, and returns how
    // many it wrote: fewer than count only at the end of the sound, 0 once it has ended. The
    // samples do not depend on the counts asked for.
    std::size_t read(std::int16_t* out, std::size_t count);

    bool finished() const;

    // All the samples the sound has, read or not.
    std::int64_t total_samples() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace tonbrix_synth
