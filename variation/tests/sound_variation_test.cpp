/*
 * Tests that randomly made and mutated sounds stay playable, that equal seeds repeat equal sounds,
 * and that seed text is read strictly. The random tests run many seeds and pass each result to a
 * checker that walks the note schedule itself, so they don't rest only on check_plays_well, which
 * the generator uses to accept its own results. The remaining tests use small hand-built sounds
 * whose lengths and pitches can be worked out on paper. Each test builds its own generators, so no
 * random state passes from one test to another.
 */
#include "variation/sound_variation.h"

#include "synth/note_schedule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

using namespace tonbrix;

namespace {

// Shared by two tests: 500 seeds give 1500 random draws in one and 5000 mutations in the other,
// whose final threshold is computed from it.
constexpr int seeds = 500;

// Every note sounds and the sound lasts 0.1 to 3 s, looked at note by note.
void expect_plays_well(const SoundLine& sound, const std::string& where) {
    synth::NoteSchedule schedule(sound);
    // The limits are plain sample counts, 0.1 s being 4410 at 44100 a second, not the header's
    // constants, so widening those constants does not loosen this check.
    const std::int64_t samples = schedule.total_samples();
    EXPECT_GE(samples, 4410) << where;
    EXPECT_LE(samples, 3 * 44100) << where;
    std::int64_t notes = 0;
    while (const auto note = schedule.next()) {
        ++notes;
        EXPECT_GE(note->frequency, 20) << where << ", note " << notes;
        EXPECT_LE(note->frequency, 20000) << where << ", note " << notes;
        EXPECT_TRUE(note->pitch) << where << ", note " << notes;
    }
    // Without a note the loop above would check nothing and pass.
    EXPECT_GT(notes, 0) << where;
}

// The small allowance covers rounding in the division only. A pause of 10 may become 8 to 12; a
// pause of 3 can only stay 3, since 2.25 to 3.75 holds no other whole number, and 0 stays 0.
void expect_within_a_quarter(double before, double after, const std::string& what) {
    EXPECT_LE(std::abs(after - before), std::abs(before) / 4 + 1e-9)
        << what << " moved from " << before << " to " << after;
}

// Loop type, loop iterations and stagger values keep SoundLine's defaults; a test that needs
// others sets them afterwards.
SoundLine plain_sound(double start, Integer notes, double factor, Integer delay, Integer pause) {
    SoundLine sound;
    sound.start_frequency = start;
    sound.num_notes = notes;
    sound.variance = factor;
    sound.delay = delay;
    sound.pause = pause;
    sound.direction = Direction::ascend;
    return sound;
}

} // namespace

TEST(RandomSound, EverySeedGivesASoundThatPlaysWellAndReadsBackFromItsLine) {
    std::set<LoopType> loop_types;
    std::set<Direction> directions;
    for (std::uint64_t seed = 0; seed < seeds; ++seed) {
        SoundVariation variation(seed);
        // Later draws start from the engine state the earlier ones left, so more than a fresh
        // seed's first sound is covered.
        for (int draw = 0; draw < 3; ++draw) {
            const SoundLine sound = variation.random_sound();
            const std::string where = "seed " + std::to_string(seed) + ", draw " +
                                      std::to_string(draw) + ": " + format_sound_line(sound);
            expect_plays_well(sound, where);
            EXPECT_TRUE(check_plays_well(sound)) << where;
            // What Copy Sound puts on the clipboard gives the same sound back.
            const Result<SoundLine> read = parse_sound_line(format_sound_line(sound));
            ASSERT_TRUE(read) << where << ": " << read.error();
            // Exact equality of doubles works because the generator rounds to a decimal step by
            // dividing: 1234 / 1000 is the same double that reading 1.234 gives.
            EXPECT_EQ(*read, sound) << where;
            EXPECT_GE(sound.loop_iterations, 0) << where;
            if (sound.loop_type == LoopType::stagger) {
                EXPECT_GT(sound.stagger_iterations, 0) << where;
            }
            loop_types.insert(sound.loop_type);
            directions.insert(sound.direction);
        }
    }
    EXPECT_EQ(loop_types, (std::set{LoopType::normal, LoopType::wave, LoopType::stagger}));
    EXPECT_EQ(directions, (std::set{Direction::ascend, Direction::descend}));
}

TEST(RandomSound, TheSameSeedMakesTheSameSoundsAndAnotherSeedOthers) {
    SoundVariation first(42), again(42), other(43);
    bool any_differs = false;
    for (int draw = 0; draw < 10; ++draw) {
        const SoundLine sound = first.random_sound();
        EXPECT_EQ(again.random_sound(), sound) << "draw " << draw;
        // Once a difference is found, the short circuit stops drawing from the other generator;
        // one difference is enough.
        any_differs = any_differs || other.random_sound() != sound;
    }
    EXPECT_TRUE(any_differs);
}

TEST(Mutate, MovesEachTypedValueByAtMostAQuarterKeepsTheRestAndPlaysWell) {
    int changed = 0;
    for (std::uint64_t seed = 0; seed < seeds; ++seed) {
        SoundVariation variation(seed);
        SoundLine sound = variation.random_sound();
        // Again and again from the last result: the limits hold at every step, not on average.
        for (int step = 0; step < 10; ++step) {
            const Result<SoundLine> mutated = variation.mutate(sound);
            const std::string where = "seed " + std::to_string(seed) + ", step " +
                                      std::to_string(step) + ": " + format_sound_line(sound);
            // Mutate refuses only a sound that does not play well, and its input here is a random
            // sound or its own last result, so a refusal means one of those broke the rule.
            ASSERT_TRUE(mutated) << where << ": " << mutated.error();
            expect_plays_well(*mutated, where);
            expect_within_a_quarter(sound.start_frequency, mutated->start_frequency,
                                    where + " starting frequency");
            expect_within_a_quarter(sound.num_notes, mutated->num_notes, where + " notes");
            expect_within_a_quarter(sound.variance, mutated->variance, where + " variance");
            expect_within_a_quarter(sound.delay, mutated->delay, where + " delay");
            expect_within_a_quarter(sound.pause, mutated->pause, where + " pause");
            EXPECT_EQ(mutated->loop_type, sound.loop_type) << where;
            EXPECT_EQ(mutated->direction, sound.direction) << where;
            EXPECT_EQ(mutated->loop_iterations, sound.loop_iterations) << where;
            EXPECT_EQ(mutated->stagger_iterations, sound.stagger_iterations) << where;
            EXPECT_EQ(mutated->stagger_variance, sound.stagger_variance) << where;
            // Counted before the sound is replaced; after the assignment the two would always be
            // equal.
            changed += *mutated != sound;
            sound = *mutated;
        }
    }
    // Nearly every mutation changes something; a generator that gave the sound back would not.
    EXPECT_GT(changed, seeds * 10 * 9 / 10);
}

TEST(Mutate, KeepsASoundAtTheEdgeOfTheSpeakerInside) {
    // 20000 Hz exactly: any rise would be silent, so only falls or nothing are allowed.
    const SoundLine top = plain_sound(20000, 1, 1, 100, 0);
    SoundVariation variation(7);
    for (int step = 0; step < 200; ++step) {
        // Each step starts from the same edge sound, not from the last result, which could drift
        // away from the limit.
        const Result<SoundLine> mutated = variation.mutate(top);
        ASSERT_TRUE(mutated) << mutated.error();
        EXPECT_LE(mutated->start_frequency, 20000);
        expect_plays_well(*mutated, "step " + std::to_string(step));
    }
}

TEST(Mutate, RefusesASoundThatDoesNotPlayWellSayingWhy) {
    struct Case {
        const char* name;
        SoundLine sound;
        const char* reason;
    };
    // Two notes of 1000 Hz come first, so the stagger pass begins at note 3 with 1000 * 30 = 30000
    // Hz.
    SoundLine stagger_out = plain_sound(1000, 2, 1, 100, 0);
    stagger_out.loop_type = LoopType::stagger;
    stagger_out.stagger_iterations = 1;
    stagger_out.stagger_variance = 30;
    // Length is checked before pitch, so the pitch cases last 0.3 or 0.4 s to get as far as their
    // notes. The third note of the climbing case is 15000 * 1.2 * 1.2 = 21600 Hz. The long case
    // lasts 20 * (150 + 10) = 3200 ms, the pause after the last note included.
    const Case cases[] = {
        {"a note below the speaker", plain_sound(10, 3, 1.5, 100, 0), "note 1 at 10 Hz"},
        {"a note climbing above it", plain_sound(15000, 3, 1.2, 100, 0), "note 3 at 21600 Hz"},
        {"a stagger pass above it", stagger_out, "note 3 at 30000 Hz"},
        {"too long", plain_sound(440, 20, 1, 150, 10), "lasts 3.2 s"},
        {"too short", plain_sound(440, 2, 1, 20, 0), "lasts 0.04 s"},
        {"no notes", plain_sound(440, 0, 1, 100, 0), "lasts 0 s"},
    };
    SoundVariation variation(1);
    for (const Case& c : cases) {
        const Result<SoundLine> mutated = variation.mutate(c.sound);
        ASSERT_FALSE(mutated) << c.name;
        EXPECT_NE(mutated.error().find(c.reason), std::string::npos)
            << c.name << ": " << mutated.error();
    }
}

TEST(PlaysWell, TheSpeakersRangeAndTheLengthAreInclusive) {
    struct Case {
        const char* name;
        SoundLine sound;
        bool well;
    };
    // The pitch cases last exactly 0.1 s, which is allowed, so only the frequency decides them.
    // The longest allowed case is 30 * (90 + 10) = 3000 ms, and the last case exceeds it by a
    // pause of 1 ms.
    const Case cases[] = {
        {"20 Hz", plain_sound(20, 1, 1, 100, 0), true},
        {"19.99 Hz", plain_sound(19.99, 1, 1, 100, 0), false},
        {"20000 Hz", plain_sound(20000, 1, 1, 100, 0), true},
        {"20000.01 Hz", plain_sound(20000.01, 1, 1, 100, 0), false},
        {"0.1 s", plain_sound(440, 1, 1, 100, 0), true},
        {"3 s", plain_sound(440, 30, 1, 90, 10), true},
        {"3.001 s", plain_sound(440, 1, 1, 3000, 1), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bool(check_plays_well(c.sound)), c.well) << c.name;
}

TEST(Seed, ReadsAWholeNumberAndNothingElse) {
    struct Case {
        const char* text;
        bool read;
        std::uint64_t seed;
    };
    // The third text is 2^64 - 1, the largest seed; one more overflows and is refused, not
    // wrapped. std::from_chars skips no leading space, takes no minus sign for an unsigned type
    // and stops at the first letter, which leaves text unread.
    const Case cases[] = {{"0", true, 0},
                          {"42", true, 42},
                          {"18446744073709551615", true, 18446744073709551615u},
                          {"18446744073709551616", false, 0},
                          {"", false, 0},
                          {"-1", false, 0},
                          {"12abc", false, 0},
                          {" 7", false, 0}};
    for (const Case& c : cases) {
        const Result<std::uint64_t> seed = parse_seed(c.text);
        ASSERT_EQ(bool(seed), c.read) << '"' << c.text << '"';
        if (seed) {
            EXPECT_EQ(*seed, c.seed) << c.text;
        } else {
            EXPECT_NE(seed.error().find(c.text), std::string::npos) << seed.error();
        }
    }
    // The refusal is one line whatever the variable holds.
    const Result<std::uint64_t> two_lines = parse_seed("7\nrm -rf");
    ASSERT_FALSE(two_lines);
    // Parsing stops after the 7, so the whole text is quoted in the error; quoted_value must not
    // let its line break through as it stands.
    EXPECT_EQ(two_lines.error().find('\n'), std::string::npos) << two_lines.error();
}
