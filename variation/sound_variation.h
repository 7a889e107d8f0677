#pragma once

// Random Sound and Mutate: new sounds that stay inside what the synthesizer plays well.

#include "base/result.h"
#include "model/sound_line.h"

#include <cstdint>
#include <random>
#include <string_view>

namespace tonbrix {

// The length of a sound that Random makes and Mutate keeps, in seconds.
inline constexpr double shortest_sound_seconds = 0.1;
inline constexpr double longest_sound_seconds = 3;

// How long the whole sound plays, every loop and stagger pass with its pauses.
double sound_seconds(const SoundLine& sound);

// Done when every note of the sound sounds (20 to 20000 Hz) and the sound lasts 0.1 to 3
// seconds; otherwise why not, naming the first note at fault or the length.
Status check_plays_well(const SoundLine& sound);

// The seed of the environment variable's text: a whole number from 0 to 2^64 - 1.
Result<std::uint64_t> parse_seed(std::string_view text);

// Makes sounds by chance from a seed: the same seed gives the same sounds, on every machine.
class SoundVariation {
public:
    explicit SoundVariation(std::uint64_t seed);

    // A new sound drawn from ranges that sound like effects, the loop type included; it
    // always plays well.
    SoundLine random_sound();

    // The sound with each of its five typed values moved by at most a quarter of itself, and
    // the rest kept; it still plays well. Fails, saying why, for a sound that does not play
    // well to begin with.
    Result<SoundLine> mutate(const SoundLine& sound);

private:
    // Uniform in [0, 1), the same from every standard library.
    double unit();
    // Uniform in [low, high].
    double between(double low, double high);
    std::int64_t whole_between(std::int64_t low, std::int64_t high);
    bool chance(double probability);

    std::mt19937_64 engine_;
};

} // namespace tonbrix
