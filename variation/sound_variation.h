#pragma once

// Random Sound, Generate and Mutate: new sounds that stay inside what the synthesizer plays
// well, leaving the values the user keeps as they are.

#include "base/result.h"
#include "model/sound_line.h"
#include "variation/sound_kinds.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <random>
#include <string_view>

namespace tonbrix {

// The length of a sound that Random and Generate make and Mutate keeps, in seconds.
inline constexpr double shortest_sound_seconds = 0.1;
inline constexpr double longest_sound_seconds = 3;

// The notes Random and Generate make: where a small speaker plays them.
struct NoteBounds {
    double lowest;
    double highest;
};
inline constexpr NoteBounds speaker_notes{20, 20000};
inline constexpr NoteBounds small_speaker_notes{100, 10000};
// For the kinds that need low notes.
inline constexpr NoteBounds low_small_speaker_notes{40, 10000};

// How long the whole sound plays, every loop and stagger pass with its pauses.
double sound_seconds(const SoundLine& sound);

// Done when every note of the sound sounds within the bounds (the speaker's whole range
// unless told) and the sound lasts 0.1 to 3 seconds; otherwise why not, naming the first note
// at fault or the length.
Status check_plays_well(const SoundLine& sound, NoteBounds bounds = speaker_notes);

// The seed of the environment variable's text: a whole number from 0 to 2^64 - 1.
Result<std::uint64_t> parse_seed(std::string_view text);

// What the user can keep while randomising: the five typed values, the direction and the loop
// setting (the loop type, its iterations and the stagger's).
enum class SoundValue { start_frequency, num_notes, variance, delay, pause, direction, loop };
inline constexpr std::array<SoundValue, 7> sound_values{
    SoundValue::start_frequency, SoundValue::num_notes, SoundValue::variance, SoundValue::delay,
    SoundValue::pause,           SoundValue::direction, SoundValue::loop};

class KeptValues {
public:
    bool has(SoundValue value) const { return kept_[index(value)]; }
    void set(SoundValue value, bool kept) { kept_[index(value)] = kept; }
    bool all() const { return kept_.all(); }
    // All five typed values, which are all that Mutate moves.
    bool all_typed() const;

    // The drawn sound with the kept values of the current one.
    SoundLine applied(SoundLine drawn, const SoundLine& current) const;

private:
    static std::size_t index(SoundValue value) { return static_cast<std::size_t>(value); }
    std::bitset<sound_values.size()> kept_;
};

// Makes sounds by chance from a seed: the same seed gives the same sounds, on every machine.
// Each command fails, saying why, when the kept values leave it nothing to make.
class SoundVariation {
public:
    explicit SoundVariation(std::uint64_t seed);

    // A new sound drawn from ranges that sound like effects, the loop type included: every note
    // from 100 Hz to 10 kHz and 0.1 to 3 s long.
    Result<SoundLine> random_sound(const SoundLine& current = {}, const KeptValues& kept = {});

    // A new sound of the kind, from the kind's own ranges, in the same bounds (down to 40 Hz
    // for the kinds with low notes).
    Result<SoundLine> generate(SoundKind kind, const SoundLine& current = {},
                               const KeptValues& kept = {});

    // The sound with each of its five typed values that is not kept moved by at most a quarter
    // of itself, and the rest as it was. A sound that plays well (every note audible, 0.1 to
    // 3 s) still does; any other stays a sound of whole numbers with its notes.
    Result<SoundLine> mutate(const SoundLine& sound, const KeptValues& kept = {});

private:
    // Uniform in [0, 1), the same from every standard library.
    double unit();
    // Uniform in [low, high].
    double between(double low, double high);
    double between(Span span) { return between(span.low, span.high); }
    // Even steps in pitch over the span.
    double between_pitches(Span span);
    Integer whole_between(Span span);
    bool chance(double probability);

    SoundLine random_draw();
    SoundLine kind_draw(const KindRanges& ranges);

    std::mt19937_64 engine_;
};

} // namespace tonbrix
