#include "variation/sound_variation.h"

#include "base/quoted.h"
#include "model/number_text.h"
#include "synth/note_schedule.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace tonbrix {

namespace {

constexpr std::int64_t shortest_samples =
    static_cast<std::int64_t>(shortest_sound_seconds * synth::sample_rate);
constexpr std::int64_t longest_samples =
    static_cast<std::int64_t>(longest_sound_seconds * synth::sample_rate);

// Steps to the unit, as a field takes them: hertz to two decimal places, factors to three,
// milliseconds and notes whole. Divided, not multiplied, by the steps to the unit, so that the
// double is the one a sound line reads back for the decimal text.
constexpr double frequency_steps = 100;
constexpr double factor_steps = 1000;
constexpr double whole_steps = 1;

double on_step(double value, double steps) {
    return std::round(value * steps) / steps;
}

// The value moved by `fraction` (from -1 to 1) of a quarter of itself, on the step, and never
// further than a quarter away after rounding.
double moved(double value, double fraction, double steps) {
    const double quarter = std::abs(value) / 4;
    const double low = std::ceil((value - quarter) * steps - 1e-9) / steps;
    const double high = std::floor((value + quarter) * steps + 1e-9) / steps;
    if (low > high)
        return value;
    return std::clamp(on_step(value + fraction * quarter, steps), low, high);
}

Integer moved_integer(Integer value, double fraction) {
    const double result = moved(value, fraction, whole_steps);
    return static_cast<Integer>(std::clamp<double>(result, std::numeric_limits<Integer>::min(),
                                                   std::numeric_limits<Integer>::max()));
}

} // namespace

double sound_seconds(const SoundLine& sound) {
    return static_cast<double>(synth::NoteSchedule(sound).total_samples()) / synth::sample_rate;
}

Status check_plays_well(const SoundLine& sound) {
    synth::NoteSchedule schedule(sound);
    // The length first: it bounds the notes to look at.
    const std::int64_t samples = schedule.total_samples();
    if (samples < shortest_samples || samples > longest_samples)
        return fail("the sound lasts " + number_text(sound_seconds(sound)) + " s, not " +
                    number_text(shortest_sound_seconds) + " to " +
                    number_text(longest_sound_seconds) + " s");
    std::int64_t index = 0;
    while (const auto note = schedule.next()) {
        ++index;
        if (!note->pitch)
            return fail("note " + std::to_string(index) + " at " + number_text(note->frequency) +
                        " Hz is outside " + number_text(synth::lowest_frequency) + " to " +
                        number_text(synth::highest_frequency) + " Hz");
    }
    return {};
}

Result<std::uint64_t> parse_seed(std::string_view text) {
    std::uint64_t seed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seed);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return fail("the seed " + quoted_value(text) + " is not a whole number from 0 to " +
                    std::to_string(std::numeric_limits<std::uint64_t>::max()));
    return seed;
}

SoundVariation::SoundVariation(std::uint64_t seed) : engine_(seed) {
}

double SoundVariation::unit() {
    // The top 53 bits: std::uniform_real_distribution differs between libraries.
    return static_cast<double>(engine_() >> 11) * 0x1.0p-53;
}

double SoundVariation::between(double low, double high) {
    return low + unit() * (high - low);
}

std::int64_t SoundVariation::whole_between(std::int64_t low, std::int64_t high) {
    const auto count = static_cast<double>(high - low + 1);
    return low + std::min(static_cast<std::int64_t>(unit() * count), high - low);
}

bool SoundVariation::chance(double probability) {
    return unit() < probability;
}

SoundLine SoundVariation::random_sound() {
    // Drawn again until it plays well; the ranges keep most draws inside, so a few suffice.
    for (;;) {
        SoundLine sound;
        const double kind = unit();
        sound.loop_type =
            kind < 0.5 ? LoopType::normal : (kind < 0.75 ? LoopType::wave : LoopType::stagger);
        sound.direction = chance(0.5) ? Direction::ascend : Direction::descend;
        sound.num_notes = static_cast<Integer>(whole_between(1, 24));
        sound.delay = static_cast<Integer>(whole_between(5, 120));
        sound.pause = chance(0.4) ? 0 : static_cast<Integer>(whole_between(1, 40));
        // Even steps in pitch: as often below 400 Hz as above it.
        sound.start_frequency =
            on_step(std::exp(between(std::log(60.0), std::log(4000.0))), frequency_steps);
        sound.variance = on_step(between(1.0, 1.5), factor_steps);
        sound.loop_iterations = chance(0.4) ? 0 : static_cast<Integer>(whole_between(1, 4));
        if (sound.loop_type == LoopType::stagger) {
            sound.stagger_iterations = static_cast<Integer>(whole_between(1, 4));
            sound.stagger_variance = on_step(between(0.7, 1.5), factor_steps);
        }
        if (check_plays_well(sound))
            return sound;
    }
}

Result<SoundLine> SoundVariation::mutate(const SoundLine& sound) {
    if (const Status well = check_plays_well(sound); !well)
        return fail("Mutate keeps a sound audible and 0.1 to 3 s long, and this one is not: " +
                    well.error());
    // Smaller and smaller moves: the smallest that changes nothing plays well, as the sound did.
    constexpr int attempts = 200;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const double reach = 1.0 - static_cast<double>(attempt) / attempts;
        const auto fraction = [&] { return between(-reach, reach); };
        SoundLine mutated = sound;
        mutated.start_frequency = moved(sound.start_frequency, fraction(), frequency_steps);
        mutated.num_notes = moved_integer(sound.num_notes, fraction());
        mutated.variance = moved(sound.variance, fraction(), factor_steps);
        mutated.delay = moved_integer(sound.delay, fraction());
        mutated.pause = moved_integer(sound.pause, fraction());
        if (mutated != sound && check_plays_well(mutated))
            return mutated;
    }
    return sound;
}

} // namespace tonbrix
