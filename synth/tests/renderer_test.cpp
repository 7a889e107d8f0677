/*
 * Renders short sounds and measures the samples themselves: loudness, pitch from zero crossings,
 * and strength at chosen frequencies. What to expect comes from a NoteSchedule made from the same
 * line, walked in step with the samples where notes are checked one by one. Other tests compare
 * two renderings sample for sample, with different block sizes, with blocks skipped, or with a
 * note played alone, and accept no difference at all.
 */
#include "synth/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

using namespace tonbrix;
using namespace tonbrix::synth;

namespace {

// Loop and stagger fields keep their defaults; a test that needs them sets them on the line it
// gets back.
SoundLine sound(Integer notes, double start, double factor, Integer delay, Integer pause) {
    SoundLine line;
    line.num_notes = notes;
    line.delay = delay;
    line.pause = pause;
    line.direction = Direction::ascend;
    line.start_frequency = start;
    line.variance = factor;
    return line;
}

std::vector<std::int16_t> render_all(const SoundLine& line, std::size_t block_size = 4096) {
    Renderer renderer(line);
    std::vector<std::int16_t> samples;
    std::vector<std::int16_t> block(block_size);
    // Only the n samples written are kept, as the final block may be partly filled. A block size
    // of 0 would end the loop at once and fail the check that the sound has finished.
    while (const std::size_t n = renderer.render(block))
        samples.insert(samples.end(), block.begin(),
                       block.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_TRUE(renderer.finished());
    return samples;
}

int largest_magnitude(std::span<const std::int16_t> samples) {
    int largest = 0;
    for (auto s : samples)
        largest = std::max(largest, std::abs(int{s}));
    return largest;
}

// The pitch from the upward zero crossings, each placed between its two samples.
double measured_pitch(std::span<const std::int16_t> samples, int rate = sample_rate) {
    // A straight line between the two samples places the crossing: -3 followed by 1 crosses 3 / 4
    // of the way, so 0.75 is added to the index of the first. This resolves high pitches, whose
    // periods are only a few samples long.
    std::vector<double> crossings;
    // Below zero on one side and zero or above on the other, so a crossing that lands exactly on a
    // zero sample is counted once.
    for (std::size_t k = 1; k < samples.size(); ++k)
        if (samples[k - 1] < 0 && samples[k] >= 0)
            crossings.push_back(static_cast<double>(k - 1) +
                                samples[k - 1] / double(samples[k - 1] - samples[k]));
    if (crossings.size() < 3)
        return 0;
    // N crossings enclose N - 1 periods. Only the first and last positions matter, so their error
    // is spread over the whole stretch. Silence has no crossings and has already returned 0.
    return static_cast<double>(crossings.size() - 1) * rate /
           (crossings.back() - crossings.front());
}

// The magnitude at one frequency, under a Hann window.
double magnitude_at(std::span<const std::int16_t> samples, double frequency) {
    // Correlates the samples with a rotating unit vector, which works at any frequency, not only
    // at multiples of the rate over the length. The result is not scaled by the length, so it
    // means something only in comparison with another magnitude over the same samples.
    std::complex<double> sum;
    const double n = static_cast<double>(samples.size());
    for (std::size_t k = 0; k < samples.size(); ++k) {
        const double t = static_cast<double>(k);
        // Falls to zero at both ends of the stretch. Without it the strong fundamental would leak
        // across the spectrum and drown the faint aliases looked for.
        const double window = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * t / n);
        sum += samples[k] * window *
               std::polar(1.0, -2 * std::numbers::pi * frequency * t / sample_rate);
    }
    return std::abs(sum);
}

} // namespace

TEST(Renderer, NotesSoundAtTheirTimerPitchForExactlyTheirLength) {
    // 220, 660, 1980, 5940, 17820 Hz, then 53460 Hz, beyond the speaker.
    const SoundLine line = sound(6, 220, 3, 60, 15);
    const std::int64_t note_length = samples_of(60);
    const std::int64_t pause_length = samples_of(15);
    const auto samples = render_all(line);
    // Must hold before going on, since the slices below are cut at positions computed from these
    // lengths. One note and its pause take 2646 + 662 = 3308 samples.
    ASSERT_EQ(static_cast<std::int64_t>(samples.size()), 6 * (note_length + pause_length));

    NoteSchedule schedule(line);
    const std::span<const std::int16_t> all(samples);
    for (std::int64_t i = 0; i < 6; ++i) {
        const Note note = *schedule.next();
        SCOPED_TRACE(note.frequency);
        const auto tone = all.subspan(static_cast<std::size_t>(i * (note_length + pause_length)),
                                      static_cast<std::size_t>(note_length));
        const auto pause =
            all.subspan(static_cast<std::size_t>(i * (note_length + pause_length) + note_length),
                        static_cast<std::size_t>(pause_length));
        EXPECT_EQ(largest_magnitude(pause), 0);
        // The sixth note, at 53460 Hz, has no pitch but still fills its place in the samples.
        if (!note.pitch) {
            EXPECT_EQ(largest_magnitude(tone), 0) << "a silent note is silence";
            continue;
        }
        EXPECT_LE(largest_magnitude(tone), peak);
        // A ramp inside each edge: the note starts and ends at silence and has its full
        // level 2 ms in.
        EXPECT_LE(std::abs(tone.front()), 2);
        EXPECT_LE(std::abs(tone.back()), 2);
        // The ramp is 88 samples long, so this looks at the 1 ms right after it, and the next
        // check at the 1 ms right before the closing ramp, samples 2514 to 2557 of the note.
        EXPECT_GE(largest_magnitude(tone.subspan(max_ramp_samples, 44)), 0.8 * peak);
        EXPECT_GE(largest_magnitude(tone.subspan(
                      static_cast<std::size_t>(note_length - max_ramp_samples - 44), 44)),
                  0.8 * peak);
        EXPECT_GE(largest_magnitude(tone), 0.97 * peak);
        // Both ramps are cut away so that the pitch is measured at a steady level.
        const auto body = tone.subspan(max_ramp_samples, tone.size() - 2 * max_ramp_samples);
        EXPECT_NEAR(measured_pitch(body), *note.pitch, 0.005 * *note.pitch);
    }
}

TEST(Renderer, HighNotesDoNotAlias) {
    // A plain square wave's harmonics above 22050 Hz would fold back below it.
    for (double frequency : {200.0, 3000.0, 9000.0}) {
        SCOPED_TRACE(frequency);
        const auto samples = render_all(sound(1, frequency, 1, 200, 0));
        const double pitch = *timer_pitch(frequency);
        const auto body = std::span<const std::int16_t>(samples).subspan(
            max_ramp_samples, samples.size() - 2 * max_ramp_samples);
        const double fundamental = magnitude_at(body, pitch);
        const double nyquist = sample_rate / 2.0;
        int checked = 0;
        // A square wave has odd harmonics only, hence the step of 2. Those below half the rate
        // belong to the tone and are passed over.
        for (int k = 1; k < 400; k += 2) {
            if (k * pitch < nyquist)
                continue;
            // Finds where the harmonic would land if it were sampled unfiltered. For 9000 Hz the
            // pitch is about 8971 Hz; its third harmonic, near 26914 Hz, lies above 22050 and
            // would appear at 44100 - 26914 = 17186 Hz.
            double folded = std::fmod(k * pitch, static_cast<double>(sample_rate));
            if (folded > nyquist)
                folded = sample_rate - folded;
            // An alias that falls on a harmonic of the tone cannot be told apart from it.
            const double harmonic = std::round((folded / pitch - 1) / 2) * 2 + 1;
            // The window smears each harmonic over about 10 Hz to either side on this length, so
            // 50 Hz keeps the tone's own harmonics out of the measurement.
            if (std::abs(folded - harmonic * pitch) < 50)
                continue;
            EXPECT_LT(magnitude_at(body, folded), 1e-3 * fundamental)
                << "harmonic " << k << " at " << folded;
            ++checked;
        }
        // Guards against passing without having tested anything, should nearly all the aliases be
        // skipped.
        EXPECT_GT(checked, 10);
    }
}

TEST(Renderer, BlockSizesDoNotChangeTheSamples) {
    // At 44 samples these notes are shorter than one full 88-sample ramp, so the fades must shrink
    // to fit, and a block edge can fall anywhere inside them.
    SoundLine line = sound(7, 150, 1.9, 1, 2);
    line.loop_type = LoopType::wave;
    line.loop_iterations = 2;
    const auto whole = render_all(line, 1 << 20);
    // Seven notes up and seven back, twice, make 28 notes of 44 + 88 samples, 3696 in all. The
    // block of 1 << 20 takes them in a single call.
    ASSERT_EQ(whole.size(), 2u * 14 * (44 + 88));
    // One sample at a time, a size that drifts across the notes, exactly one note, and several
    // notes at once.
    for (std::size_t block_size : {1u, 7u, 44u, 1000u})
        EXPECT_EQ(render_all(line, block_size), whole) << block_size;
    EXPECT_LE(largest_magnitude(whole), peak);
}

// Other rates: the same notes and times; a pitch the rate cannot sample is silent.
TEST(Renderer, RendersAtTheRateAsked) {
    struct Case {
        int rate;
        double frequency;
        bool sounds;
    };
    // At 8000 Hz half the rate is 4000, so 4100 Hz must be silent although the speaker's range
    // includes it.
    for (const Case& c : std::vector<Case>{
             {8000, 1500, true}, {8000, 4100, false}, {22050, 9000, true}, {96000, 15000, true}}) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, a note of " + std::to_string(c.frequency));
        const SoundLine line = sound(2, c.frequency, 1, 250, 0);
        Renderer renderer(line, {c.rate, 0.25});
        // Sized from a schedule at the same rate, not from the renderer, so that the rendered
        // length is checked against a separate count.
        std::vector<std::int16_t> samples(
            static_cast<std::size_t>(NoteSchedule(line, c.rate).total_samples()));
        ASSERT_EQ(samples.size(), 2 * static_cast<std::size_t>(samples_of(250, c.rate)));
        EXPECT_EQ(renderer.render(samples), samples.size());
        EXPECT_TRUE(renderer.finished());
        const int largest = largest_magnitude(samples);
        if (!c.sounds) {
            EXPECT_EQ(largest, 0);
            continue;
        }
        // A peak of 0.25 of full scale is 32768 / 4 = 8192.
        EXPECT_LE(largest, 8192);
        EXPECT_GE(largest, 0.97 * 8192);
        EXPECT_NEAR(measured_pitch(samples, c.rate), *timer_pitch(c.frequency),
                    *timer_pitch(c.frequency) * 1e-3);
    }
}

// Renderers taking turns with the blocks, each skipping the others', as tonegen's threads do.
TEST(Renderer, SkippedSamplesAreThoseRenderedOtherwise) {
    SoundLine line = sound(5, 300, 1.7, 23, 6);
    line.loop_type = LoopType::wave;
    const auto whole = render_all(line);
    // A note here is 1014 samples long, so blocks of 1013 end at a slightly different place in
    // each successive note.
    for (const std::int64_t block : {1, 100, 1013, 4096}) {
        for (const int turns : {2, 3}) {
            SCOPED_TRACE(std::to_string(block) + " samples a block, " + std::to_string(turns) +
                         " renderers");
            std::vector<Renderer> renderers;
            for (int i = 0; i < turns; ++i) {
                renderers.emplace_back(line);
                // Puts each renderer at its own first block. With three renderers and blocks of
                // 100 they start at 0, 100 and 200, and after rendering each skips 200 to reach
                // its next turn.
                renderers.back().skip(i * block);
            }
            std::vector<std::int16_t> taken;
            std::vector<std::int16_t> part(static_cast<std::size_t>(block));
            // n starts at 1 only to enter the loop. It ends at the first empty block, after a
            // renderer that has reached the end was still told to skip further, which must do no
            // harm.
            for (std::size_t n = 1, turn = 0; n != 0; turn = (turn + 1) % turns) {
                n = renderers[turn].render(part);
                taken.insert(taken.end(), part.begin(),
                             part.begin() + static_cast<std::ptrdiff_t>(n));
                renderers[turn].skip((turns - 1) * block);
            }
            EXPECT_EQ(taken, whole);
        }
    }
}

TEST(Renderer, SoundsWithoutSamples) {
    EXPECT_TRUE(render_all(sound(0, 440, 2, 100, 100)).empty());
    EXPECT_TRUE(render_all(sound(-1, 440, 2, 100, 100)).empty());
    EXPECT_TRUE(render_all(sound(32767, 440, 2, 0, 0)).empty());
    EXPECT_TRUE(render_all(sound(32767, 440, 2, -5, -5)).empty());
    // A negative delay is no note at all; the pause stays.
    const auto pauses = render_all(sound(3, 440, 2, -5, 10));
    EXPECT_EQ(pauses.size(), 3u * 441);
    EXPECT_EQ(largest_magnitude(pauses), 0);
}

TEST(Renderer, TheLongestSoundStartsAtOnce) {
    SoundLine line = sound(32767, 440, 1.0001, 32767, 32767);
    line.loop_type = LoopType::stagger;
    line.loop_iterations = 32767;
    line.stagger_iterations = 32767;
    line.stagger_variance = 1.0001;
    Renderer renderer(line);
    std::vector<std::int16_t> block(4096);
    // The whole sound has about 6.2e15 samples, far too many to prepare beforehand. This block
    // lies within the first note, which alone has 1445025 samples.
    EXPECT_EQ(renderer.render(block), block.size());
    EXPECT_FALSE(renderer.finished());
    EXPECT_GT(largest_magnitude(block), 0.9 * peak);
}

// Tables and ramps are built once and shared; a note must not depend on which notes built them.
TEST(Renderer, ANoteSoundsTheSameWhateverCameBefore) {
    for (const Direction direction : {Direction::ascend, Direction::descend}) {
        SCOPED_TRACE(file_number(direction));
        // Sixty steps of 1.123 go from 20 Hz to about 18800 Hz, or from 20000 Hz down to about 21
        // Hz, so every note is within the speaker's range. The two directions meet the pitches in
        // opposite order.
        SoundLine sweep = sound(60, direction == Direction::ascend ? 20 : 20000, 1.123, 10, 0);
        sweep.direction = direction;
        const auto swept = render_all(sweep);
        NoteSchedule schedule(sweep);
        std::size_t at = 0;
        while (const auto note = schedule.next()) {
            // Same length and no pause, as in the sweep. An exact match means that a note's wave
            // does not carry on from the note before it.
            const auto alone = render_all(sound(1, note->frequency, 1, 10, 0));
            // Keeps the comparison below from reading past the end of the sweep.
            ASSERT_LE(at + alone.size(), swept.size());
            EXPECT_TRUE(std::equal(alone.begin(), alone.end(),
                                   swept.begin() + static_cast<std::ptrdiff_t>(at)))
                << note->frequency << " Hz";
            at += alone.size();
        }
    }
}
