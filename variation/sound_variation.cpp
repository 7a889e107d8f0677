#include "variation/sound_variation.h"

#include "base/quoted.h"
#include "model/number_text.h"
#include "synth/note_schedule.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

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
    // A value too large for its steps, or no number, stays.
    if (!std::isfinite(low) || !std::isfinite(high) || low > high)
        return value;
    return std::clamp(on_step(value + fraction * quarter, steps), low, high);
}

Integer moved_integer(Integer value, double fraction) {
    const double result = moved(value, fraction, whole_steps);
    return static_cast<Integer>(std::clamp<double>(result, std::numeric_limits<Integer>::min(),
                                                   std::numeric_limits<Integer>::max()));
}

// Enough draws that a rule the kept values allow is met; the ranges alone meet it in a few.
constexpr int attempts = 5000;

std::string bounds_text(NoteBounds bounds) {
    return "every note from " + number_text(bounds.lowest) + " to " + number_text(bounds.highest) +
           " Hz and a length of " + number_text(shortest_sound_seconds) + " to " +
           number_text(longest_sound_seconds) + " s";
}

// Seconds and hertz as a person reads them: to the millisecond and to the field's two places.
std::string seconds_text(double seconds) {
    return number_text(std::round(seconds * 1000) / 1000);
}
std::string hertz_text(double hertz) {
    return number_text(on_step(hertz, frequency_steps));
}

Direction direction_of(Motion motion, bool rising_if_either) {
    switch (motion) {
    case Motion::rising:
        return Direction::ascend;
    case Motion::falling:
        return Direction::descend;
    case Motion::either:
        break;
    }
    return rising_if_either ? Direction::ascend : Direction::descend;
}

} // namespace

double sound_seconds(const SoundLine& sound) {
    return static_cast<double>(synth::NoteSchedule(sound).total_samples()) / synth::sample_rate;
}

Status check_plays_well(const SoundLine& sound, NoteBounds bounds) {
    synth::NoteSchedule schedule(sound);
    // The length first: it bounds the notes to look at.
    const std::int64_t samples = schedule.total_samples();
    if (samples < shortest_samples || samples > longest_samples)
        return fail("the sound lasts " + seconds_text(sound_seconds(sound)) + " s, not " +
                    number_text(shortest_sound_seconds) + " to " +
                    number_text(longest_sound_seconds) + " s");
    std::int64_t index = 0;
    while (const auto note = schedule.next()) {
        ++index;
        if (!note->pitch || note->frequency < bounds.lowest || note->frequency > bounds.highest)
            return fail("note " + std::to_string(index) + " at " + hertz_text(note->frequency) +
                        " Hz is outside " + number_text(bounds.lowest) + " to " +
                        number_text(bounds.highest) + " Hz");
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

bool KeptValues::all_typed() const {
    for (const SoundValue value : sound_values)
        if (value != SoundValue::direction && value != SoundValue::loop && !has(value))
            return false;
    return true;
}

SoundLine KeptValues::applied(SoundLine drawn, const SoundLine& current) const {
    if (has(SoundValue::start_frequency))
        drawn.start_frequency = current.start_frequency;
    if (has(SoundValue::num_notes))
        drawn.num_notes = current.num_notes;
    if (has(SoundValue::variance))
        drawn.variance = current.variance;
    if (has(SoundValue::delay))
        drawn.delay = current.delay;
    if (has(SoundValue::pause))
        drawn.pause = current.pause;
    if (has(SoundValue::direction))
        drawn.direction = current.direction;
    if (has(SoundValue::loop)) {
        drawn.loop_type = current.loop_type;
        drawn.loop_iterations = current.loop_iterations;
        drawn.stagger_iterations = current.stagger_iterations;
        drawn.stagger_variance = current.stagger_variance;
    }
    return drawn;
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

double SoundVariation::between_pitches(Span span) {
    return std::exp(between(std::log(span.low), std::log(span.high)));
}

Integer SoundVariation::whole_between(Span span) {
    const auto low = static_cast<std::int64_t>(span.low);
    const auto high = static_cast<std::int64_t>(span.high);
    const auto count = static_cast<double>(high - low + 1);
    return static_cast<Integer>(low +
                                std::min(static_cast<std::int64_t>(unit() * count), high - low));
}

bool SoundVariation::chance(double probability) {
    return unit() < probability;
}

SoundLine SoundVariation::random_draw() {
    SoundLine sound;
    const double kind = unit();
    sound.loop_type =
        kind < 0.5 ? LoopType::normal : (kind < 0.75 ? LoopType::wave : LoopType::stagger);
    sound.direction = chance(0.5) ? Direction::ascend : Direction::descend;
    sound.num_notes = whole_between({1, 24});
    sound.delay = whole_between({5, 120});
    sound.pause = chance(0.4) ? 0 : whole_between({1, 40});
    // Even steps in pitch: as often below 630 Hz as above it.
    sound.start_frequency = on_step(between_pitches({100, 4000}), frequency_steps);
    sound.variance = on_step(between(1.0, 1.5), factor_steps);
    sound.loop_iterations = chance(0.4) ? 0 : whole_between({1, 4});
    if (sound.loop_type == LoopType::stagger) {
        sound.stagger_iterations = whole_between({1, 4});
        sound.stagger_variance = on_step(between(0.7, 1.5), factor_steps);
    }
    return sound;
}

SoundLine SoundVariation::kind_draw(const KindRanges& ranges) {
    SoundLine sound;
    sound.direction = direction_of(ranges.motion, chance(0.5));
    sound.start_frequency = on_step(between_pitches(ranges.start_frequency), frequency_steps);
    sound.variance = on_step(between(ranges.factor), factor_steps);
    sound.num_notes = whole_between(ranges.notes);
    sound.delay = whole_between(ranges.delay);
    sound.pause = whole_between(ranges.pause);
    if (chance(ranges.stagger_chance)) {
        sound.loop_type = LoopType::stagger;
        sound.stagger_iterations = whole_between(ranges.stagger_iterations);
        sound.stagger_variance = on_step(between(ranges.stagger_variance), factor_steps);
    } else {
        sound.loop_type = ranges.loop_type;
        sound.loop_iterations = whole_between(ranges.loop_iterations);
    }
    return sound;
}

Result<SoundLine> SoundVariation::random_sound(const SoundLine& current, const KeptValues& kept) {
    if (kept.all())
        return fail("every value is kept");
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const SoundLine sound = kept.applied(random_draw(), current);
        if (check_plays_well(sound, small_speaker_notes))
            return sound;
    }
    return fail("no sound has " + bounds_text(small_speaker_notes));
}

Result<SoundLine> SoundVariation::generate(SoundKind kind, const SoundLine& current,
                                           const KeptValues& kept) {
    if (kept.all())
        return fail("every value is kept");
    const KindRanges& ranges = ranges_of(kind);
    const NoteBounds bounds = ranges.low_notes ? low_small_speaker_notes : small_speaker_notes;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const SoundLine drawn = kind_draw(ranges);
        SoundLine sound = kept.applied(drawn, current);
        // A direction kept the other way turns the factor over, so that the pitch still goes
        // the kind's way.
        if (sound.direction != drawn.direction && !kept.has(SoundValue::variance) &&
            ranges.motion != Motion::either)
            sound.variance = on_step(1 / sound.variance, factor_steps);
        if (check_plays_well(sound, bounds) && is_of_kind(kind, sound))
            return sound;
    }
    return fail("no " + std::string(ranges.name) + " sound (" + std::string(ranges.description) +
                ") has " + bounds_text(bounds));
}

Result<SoundLine> SoundVariation::mutate(const SoundLine& sound, const KeptValues& kept) {
    if (kept.all_typed())
        return fail("all five values it moves are kept");
    // A sound that plays well stays so; any other may go anywhere a quarter allows.
    const bool plays_well = bool(check_plays_well(sound));
    // Smaller and smaller moves: the smallest that changes nothing plays well, as the sound did.
    constexpr int mutate_attempts = 200;
    for (int attempt = 0; attempt < mutate_attempts; ++attempt) {
        const double reach = 1.0 - static_cast<double>(attempt) / mutate_attempts;
        const auto fraction = [&] { return between(-reach, reach); };
        SoundLine mutated = sound;
        mutated.start_frequency = moved(sound.start_frequency, fraction(), frequency_steps);
        mutated.num_notes = moved_integer(sound.num_notes, fraction());
        mutated.variance = moved(sound.variance, fraction(), factor_steps);
        mutated.delay = moved_integer(sound.delay, fraction());
        mutated.pause = moved_integer(sound.pause, fraction());
        mutated = kept.applied(mutated, sound);
        if (mutated != sound && (!plays_well || check_plays_well(mutated)))
            return mutated;
    }
    return sound;
}

} // namespace tonbrix
