/*
 * Checks the making and changing of sounds by running many seeds and measuring each result note by
 * note through the synthesizer's schedule. The expected limits are written out as plain numbers,
 * and the measuring helpers are separate from the ones the generator judges itself by, so a
 * mistake there is not repeated here. Random sounds and mutations come first, then the length and
 * pitch check and the seed's text, then the kinds, and last the values a user keeps. Failure
 * messages carry the seed and mostly the sound's line, from which a failing case can be repeated.
 */
#include "variation/sound_variation.h"

#include "synth/note_schedule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace tonbrix;

namespace {

// The number of seeds tried per property. The averages of the kinds and the least count of changed
// mutations are both worked out from it, so it can be altered alone.
constexpr int seeds = 500;

// Every note sounds from `lowest` to `highest` Hz and the sound lasts 0.1 to 3 s, looked at
// note by note.
void expect_plays_well(const SoundLine& sound, const std::string& where, double lowest = 20,
                       double highest = 20000) {
    // Reading the total length before the first note leaves the walk below to start at the first
    // note.
    synth::NoteSchedule schedule(sound);
    const std::int64_t samples = schedule.total_samples();
    // At 44100 samples a second, 0.1 s is 4410 samples and 3 s is 132300, both allowed.
    EXPECT_GE(samples, 4410) << where;
    EXPECT_LE(samples, 3 * 44100) << where;
    std::int64_t notes = 0;
    while (const auto note = schedule.next()) {
        ++notes;
        EXPECT_GE(note->frequency, lowest) << where << ", note " << notes;
        EXPECT_LE(note->frequency, highest) << where << ", note " << notes;
        // A frequency in range is not enough: the schedule must also have given the note a pitch
        // to play.
        EXPECT_TRUE(note->pitch) << where << ", note " << notes;
    }
    // Without this, a schedule that yields no notes would pass every check in the loop.
    EXPECT_GT(notes, 0) << where;
}

// The slack of 1e-9 only absorbs floating-point error. A whole value of 5 may become 4 to 6, as
// its quarter is 1.25, and a value of 0 must stay 0. The absolute value makes the limit work for
// negative numbers too.
void expect_within_a_quarter(double before, double after, const std::string& what) {
    EXPECT_LE(std::abs(after - before), std::abs(before) / 4 + 1e-9)
        << what << " moved from " << before << " to " << after;
}

// Always ascending, with the loop and stagger fields left at the defaults of SoundLine. A test
// that needs a loop sets those fields afterwards.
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
        // A fresh generator for each seed, then three draws from it, so that sounds made after the
        // engine has moved on are covered as well as the first.
        SoundVariation variation(seed);
        for (int draw = 0; draw < 3; ++draw) {
            const Result<SoundLine> made = variation.random_sound();
            // Stops the test before the result is read, since a failed result holds an error and
            // no sound.
            ASSERT_TRUE(made) << "seed " << seed << ": " << made.error();
            const SoundLine& sound = *made;
            const std::string where = "seed " + std::to_string(seed) + ", draw " +
                                      std::to_string(draw) + ": " + format_sound_line(sound);
            // Where a laptop's speaker plays them.
            expect_plays_well(sound, where, 100, 10000);
            EXPECT_TRUE(check_plays_well(sound)) << where;
            // What Copy Sound puts on the clipboard gives the same sound back.
            const Result<SoundLine> read = parse_sound_line(format_sound_line(sound));
            // The reading must succeed before the exact comparison. That comparison holds only if
            // the drawn values lie on the steps the text can show, such as hundredths of a hertz.
            ASSERT_TRUE(read) << where << ": " << read.error();
            EXPECT_EQ(*read, sound) << where;
            EXPECT_GE(sound.loop_iterations, 0) << where;
            if (sound.loop_type == LoopType::stagger) {
                EXPECT_GT(sound.stagger_iterations, 0) << where;
            }
            loop_types.insert(sound.loop_type);
            directions.insert(sound.direction);
        }
    }
    // Collected over all 1500 draws: each loop type and both directions must turn up at least
    // once, or a draw that never picks one of them would go unnoticed.
    EXPECT_EQ(loop_types, (std::set{LoopType::normal, LoopType::wave, LoopType::stagger}));
    EXPECT_EQ(directions, (std::set{Direction::ascend, Direction::descend}));
}

TEST(RandomSound, TheSameSeedMakesTheSameSoundsAndAnotherSeedOthers) {
    SoundVariation first(42), again(42), other(43);
    bool any_differs = false;
    for (int draw = 0; draw < 10; ++draw) {
        // Each result is read without a check for failure, as the test above covers these seeds
        // with the same default arguments.
        const SoundLine sound = *first.random_sound();
        EXPECT_EQ(*again.random_sound(), sound) << "draw " << draw;
        // Once a difference is found the short circuit stops drawing from the third generator. It
        // no longer keeps step with the others, which does no harm because one difference is all
        // that is asked.
        any_differs = any_differs || *other.random_sound() != sound;
    }
    EXPECT_TRUE(any_differs);
}

TEST(Mutate, MovesEachTypedValueByAtMostAQuarterKeepsTheRestAndPlaysWell) {
    int changed = 0;
    for (std::uint64_t seed = 0; seed < seeds; ++seed) {
        SoundVariation variation(seed);
        // The start is itself a random sound and so plays well, which is what obliges each
        // mutation after it to play well too.
        SoundLine sound = *variation.random_sound();
        // Again and again from the last result: the limits hold at every step, not on average.
        for (int step = 0; step < 10; ++step) {
            // The same generator goes on from step to step, so each mutation gets new draws.
            const Result<SoundLine> mutated = variation.mutate(sound);
            const std::string where = "seed " + std::to_string(seed) + ", step " +
                                      std::to_string(step) + ": " + format_sound_line(sound);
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
            // Adds 1 when anything changed. With 500 seeds and 10 steps there are 5000 mutations,
            // and more than 4500 of them have to differ.
            changed += *mutated != sound;
            // The next step measures its quarter from this result, so the values may wander far
            // from the first sound while each single move stays small.
            sound = *mutated;
        }
    }
    // Nearly every mutation changes something; a generator that gave the sound back would not.
    EXPECT_GT(changed, seeds * 10 * 9 / 10);
}

TEST(Mutate, KeepsASoundAtTheEdgeOfTheSpeakerInside) {
    // 20000 Hz exactly: any rise would be silent, so only falls or nothing are allowed.
    const SoundLine top = plain_sound(20000, 1, 1, 100, 0);
    // One note of 100 ms also sits on the shortest length, so a shorter delay is as forbidden as a
    // higher pitch. The note count cannot move, as a quarter of 1 leaves no other whole number.
    SoundVariation variation(7);
    for (int step = 0; step < 200; ++step) {
        // Mutates the same edge sound each time instead of the last result, which would drift away
        // from the edge after the first fall.
        const Result<SoundLine> mutated = variation.mutate(top);
        ASSERT_TRUE(mutated) << mutated.error();
        EXPECT_LE(mutated->start_frequency, 20000);
        expect_plays_well(*mutated, "step " + std::to_string(step));
    }
}

TEST(Mutate, MovesASoundThatDoesNotPlayWellTooAndKeepsItASound) {
    struct Case {
        const char* name;
        SoundLine sound;
    };
    // The first pass at 1000 Hz is in range, but a pass raised by the factor 30 lies at 30000 Hz,
    // so the fault is found only by looking beyond the first pass.
    SoundLine stagger_out = plain_sound(1000, 2, 1, 100, 0);
    stagger_out.loop_type = LoopType::stagger;
    stagger_out.stagger_iterations = 1;
    stagger_out.stagger_variance = 30;
    // Each sound breaks a bound in its own way. Three notes from 15000 Hz by 1.2 reach 21600 Hz,
    // 20 notes of 190 and 10 ms last 4 s, and two of 20 ms last 0.04 s. The frequency of 1e307
    // overflows when multiplied by its 100 steps, so it is returned unmoved while the other values
    // still vary.
    const Case cases[] = {
        {"a note below the speaker", plain_sound(10, 3, 1.5, 100, 0)},
        {"a note climbing above it", plain_sound(15000, 3, 1.2, 100, 0)},
        {"a stagger pass above it", stagger_out},
        {"a 4 s siren", plain_sound(440, 20, 1.1, 190, 10)},
        {"too short", plain_sound(440, 2, 1, 20, 0)},
        {"one note", plain_sound(440, 1, 1, 5000, 0)},
        {"negative delay and pause", plain_sound(440, 8, 1.1, -40, -4)},
        {"a frequency too large for its steps", plain_sound(1e307, 4, 1, 100, 0)},
    };
    for (const Case& c : cases) {
        SoundVariation variation(3);
        int changed = 0;
        for (int step = 0; step < 50; ++step) {
            // Starts from the case's own sound each time, so the quarters below are measured from
            // the values in the table.
            const Result<SoundLine> mutated = variation.mutate(c.sound);
            ASSERT_TRUE(mutated) << c.name << ": " << mutated.error();
            expect_within_a_quarter(c.sound.start_frequency, mutated->start_frequency, c.name);
            expect_within_a_quarter(c.sound.variance, mutated->variance, c.name);
            expect_within_a_quarter(c.sound.delay, mutated->delay, c.name);
            expect_within_a_quarter(c.sound.pause, mutated->pause, c.name);
            // A count of 1, 2 or 3 cannot move, as no other whole number lies within a quarter of
            // it; 8 can become 6 to 10.
            EXPECT_GE(mutated->num_notes, 1) << c.name;
            expect_within_a_quarter(c.sound.num_notes, mutated->num_notes, c.name);
            // Still a line that reads back as the same sound: whole numbers whole.
            const Result<SoundLine> read = parse_sound_line(format_sound_line(*mutated));
            ASSERT_TRUE(read) << c.name << ": " << read.error();
            EXPECT_EQ(*read, *mutated) << c.name;
            changed += *mutated != c.sound;
        }
        // More than 40 of the 50 must differ, so handing an unplayable sound back unchanged does
        // not count as a success.
        EXPECT_GT(changed, 40) << c.name;
    }
}

TEST(PlaysWell, SaysTheLengthAndTheNoteAsAPersonReadsThem) {
    // 3383 notes of 44 samples each, 3.37532879818594 s; and 21600.000000000004 Hz.
    const Status long_sound = check_plays_well(plain_sound(440, 3383, 1, 1, 0));
    ASSERT_FALSE(long_sound);
    // The length is rounded to whole milliseconds for the message: 3.37532... s becomes 3375 ms
    // and is shown as 3.375.
    EXPECT_EQ(long_sound.error(), "the sound lasts 3.375 s, not 0.1 to 3 s");
    const Status high = check_plays_well(plain_sound(15000, 3, 1.2, 100, 0));
    ASSERT_FALSE(high);
    // Notes are counted from 1: 15000, 18000, then 21600 Hz. The tiny excess from the
    // multiplication must not show in the text.
    EXPECT_EQ(high.error(), "note 3 at 21600 Hz is outside 20 to 20000 Hz");
    // The narrower bounds have to be passed in, since 99.99 Hz is well inside the default range
    // from 20 Hz.
    const Status low = check_plays_well(plain_sound(99.99, 1, 1, 100, 0), small_speaker_notes);
    ASSERT_FALSE(low);
    EXPECT_EQ(low.error(), "note 1 at 99.99 Hz is outside 100 to 10000 Hz");
}

TEST(PlaysWell, TheSpeakersRangeAndTheLengthAreInclusive) {
    struct Case {
        const char* name;
        SoundLine sound;
        bool well;
    };
    // Pairs on either side of a limit pin it down to the smallest step of the field. Thirty notes
    // of 90 ms with 10 ms pauses last exactly 3 s, and one note of 3000 ms with a pause of 1 ms is
    // just over, which also shows that the pause after the last note counts.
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
    // The largest accepted number is 2^64 - 1, and one more overflows. The number must fill the
    // whole text: a sign or a leading space stops the reading at once, and letters after the
    // digits leave some text unread.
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
        // Stops at a wrong verdict, because the branches below read either the value or the error
        // and only one of them is there.
        ASSERT_EQ(bool(seed), c.read) << '"' << c.text << '"';
        if (seed) {
            EXPECT_EQ(*seed, c.seed) << c.text;
        } else {
            // The refusal must quote the text it was given, so that the user can see what was
            // read.
            EXPECT_NE(seed.error().find(c.text), std::string::npos) << seed.error();
        }
    }
    // The refusal is one line whatever the variable holds.
    const Result<std::uint64_t> two_lines = parse_seed("7\nrm -rf");
    ASSERT_FALSE(two_lines);
    // The text given contains a line break, so the message passes only if quoting has replaced it.
    EXPECT_EQ(two_lines.error().find('\n'), std::string::npos) << two_lines.error();
}

namespace {

// The notes of a sound as a listener meets them.
struct Heard {
    // The frequencies and the pass numbers are parallel: the same index in both means the same
    // note, so they must be filled together.
    std::vector<double> frequencies;
    std::vector<std::int64_t> passes;
    double seconds = 0;

    // Each note weighs the same whatever its length. At least one note is needed, or this divides
    // zero by zero.
    double mean() const {
        double sum = 0;
        for (const double f : frequencies)
            sum += f;
        return sum / static_cast<double>(frequencies.size());
    }
    // Each note of a pass higher (or lower) than the one before it.
    bool moves(bool up) const {
        // Starts at the second note and skips pairs that belong to different passes. An equal
        // pitch fails both ways, so a pass that holds one pitch neither rises nor falls.
        for (std::size_t i = 1; i < frequencies.size(); ++i)
            if (passes[i] == passes[i - 1] &&
                (up ? frequencies[i] <= frequencies[i - 1] : frequencies[i] >= frequencies[i - 1]))
                return false;
        return frequencies.size() > 1;
    }
    int turns() const {
        int turns = 0;
        int way = 0;
        for (std::size_t i = 1; i < frequencies.size(); ++i) {
            // A repeated pitch is no turn and leaves the last way in force, so up, level, down is
            // one turn.
            if (frequencies[i] == frequencies[i - 1])
                continue;
            const int now = frequencies[i] > frequencies[i - 1] ? 1 : -1;
            turns += way != 0 && now != way;
            way = now;
        }
        return turns;
    }
    // Relies on the schedule numbering its passes from 0 in playing order, which makes the last
    // note's number one less than the count.
    std::int64_t pass_count() const { return passes.empty() ? 0 : passes.back() + 1; }
};

// Keeps every note instead of a running summary, so the questions above can be asked in any order
// afterwards.
Heard heard(const SoundLine& sound) {
    synth::NoteSchedule schedule(sound);
    Heard result;
    result.seconds = static_cast<double>(schedule.total_samples()) / 44100;
    while (const auto note = schedule.next()) {
        result.frequencies.push_back(note->frequency);
        result.passes.push_back(note->pass);
    }
    return result;
}

} // namespace

TEST(Generate, EachKindHasASignatureOfItsOwnOverEverySeed) {
    std::map<SoundKind, double> mean_frequency;
    std::map<SoundKind, double> mean_seconds;
    std::map<SoundKind, int> below_100_hz;
    for (const SoundKind kind : sound_kinds) {
        const KindRanges& ranges = ranges_of(kind);
        const std::string name(ranges.name);
        for (std::uint64_t seed = 0; seed < seeds; ++seed) {
            // A new generator for each kind and seed makes the result depend on these two alone,
            // so a failure can be repeated without the sounds before it.
            const Result<SoundLine> made = SoundVariation(seed).generate(kind);
            ASSERT_TRUE(made) << name << ", seed " << seed << ": " << made.error();
            const std::string where =
                name + ", seed " + std::to_string(seed) + ": " + format_sound_line(*made);
            // Made again from the same seed, the sound must be equal in every field.
            EXPECT_EQ(*SoundVariation(seed).generate(kind), *made) << where;
            expect_plays_well(*made, where, ranges.low_notes ? 40 : 100, 10000);
            const Heard h = heard(*made);
            // Each share is divided by the number of seeds as it is added, so after the loop the
            // map holds the average itself.
            mean_frequency[kind] += h.mean() / seeds;
            mean_seconds[kind] += h.seconds / seeds;
            // Counts sounds whose last note is below 100 Hz, which for a falling sound is where it
            // is lowest.
            below_100_hz[kind] += h.frequencies.back() < 100;
            switch (kind) {
            case SoundKind::coin:
                EXPECT_TRUE(h.moves(true)) << where;
                EXPECT_GE(h.frequencies.size(), 2u) << where;
                EXPECT_LE(h.frequencies.size(), 3u) << where;
                break;
            case SoundKind::laser:
                EXPECT_TRUE(h.moves(false)) << where;
                EXPECT_LE(h.seconds, 1) << where;
                break;
            case SoundKind::jump:
                EXPECT_TRUE(h.moves(true)) << where;
                EXPECT_LT(h.seconds, 0.5) << where;
                break;
            case SoundKind::power_up:
                EXPECT_TRUE(h.moves(true)) << where;
                EXPECT_GE(h.pass_count(), 2) << where;
                // Both forms of this kind satisfy this: a repeated run ends above its first note,
                // and an upward stagger ends higher still.
                EXPECT_GE(h.frequencies.back(), h.frequencies.front()) << where;
                break;
            case SoundKind::hit:
                EXPECT_TRUE(h.moves(false)) << where;
                EXPECT_LE(h.seconds, 0.4) << where;
                break;
            case SoundKind::explosion:
                EXPECT_TRUE(h.moves(false)) << where;
                EXPECT_GE(h.pass_count(), 2) << where;
                break;
            case SoundKind::blip:
                EXPECT_EQ(h.frequencies.size(), 1u) << where;
                break;
            case SoundKind::alarm:
                EXPECT_GE(h.turns(), 2) << where;
                break;
            }
        }
    }
    // Runs after all kinds are summed, because the explosion's averages are compared with those of
    // kinds that come both before and after it in the list.
    for (const SoundKind kind : sound_kinds) {
        if (kind == SoundKind::explosion)
            continue;
        // The explosion must be the lowest and longest kind on average only; a single one may well
        // be higher or shorter than some hit.
        EXPECT_LT(mean_frequency[SoundKind::explosion], mean_frequency[kind])
            << ranges_of(kind).name;
        EXPECT_GT(mean_seconds[SoundKind::explosion], mean_seconds[kind]) << ranges_of(kind).name;
        // Only the kinds that need low notes go below 100 Hz, and they do.
        if (kind != SoundKind::hit) {
            EXPECT_EQ(below_100_hz[kind], 0) << ranges_of(kind).name;
        }
    }
    // With the lower bound at 100 Hz for every kind the checks above would still pass, so this
    // shows that the deeper range is really used.
    EXPECT_GT(below_100_hz[SoundKind::explosion], 0);
}

namespace {

// A sound each kept value of which a coin can use.
SoundLine coin_friendly() {
    // Plays 300, 360 and 432 Hz in three notes of 45 ms with their pauses, 135 ms in all. The
    // start is below the 700 Hz a coin is drawn from, but a kept value only has to meet the bounds
    // and the coin's test, which sets no start.
    SoundLine sound = plain_sound(300, 3, 1.2, 40, 5);
    // More passes would take the three notes past the coin's limit of three.
    sound.loop_iterations = 0;
    return sound;
}

// Starts with nothing kept and marks only the listed values; naming one twice changes nothing.
KeptValues keeping(std::initializer_list<SoundValue> values) {
    KeptValues kept;
    for (const SoundValue value : values)
        kept.set(value, true);
    return kept;
}

// The value of a sound, as a number to compare.
double value_of(const SoundLine& sound, SoundValue value) {
    switch (value) {
    case SoundValue::start_frequency:
        return sound.start_frequency;
    case SoundValue::num_notes:
        return sound.num_notes;
    case SoundValue::variance:
        return sound.variance;
    case SoundValue::delay:
        return sound.delay;
    case SoundValue::pause:
        return sound.pause;
    case SoundValue::direction:
        return static_cast<double>(sound.direction);
    case SoundValue::loop:
        // Packs the four loop fields into one number, in places far enough apart for the small
        // values used here. Three stagger iterations with a variance of 1.2 add 3.12, and two loop
        // iterations add 2000, so a change in one field shows in the total.
        return static_cast<double>(sound.loop_type) * 1e6 + sound.loop_iterations * 1e3 +
               sound.stagger_iterations + sound.stagger_variance / 10;
    }
    return 0;
}

} // namespace

TEST(Keep, RandomGenerateAndMutateLeaveAKeptValueAsItIsAndVaryTheRest) {
    const SoundLine current = coin_friendly();
    for (const SoundValue kept_value : sound_values) {
        // One value is kept at a time, so the other six are free and the test can tell a kept
        // value from one that merely stopped varying.
        const KeptValues kept = keeping({kept_value});
        std::map<SoundValue, std::set<double>> random_values;
        for (std::uint64_t seed = 0; seed < 50; ++seed) {
            SoundVariation variation(seed);
            const std::string where =
                "value " + std::to_string(int(kept_value)) + ", seed " + std::to_string(seed);
            // The three commands share one generator and draw from it in turn, but all work from
            // the same unchanged current sound.
            const Result<SoundLine> random = variation.random_sound(current, kept);
            const Result<SoundLine> coin = variation.generate(SoundKind::coin, current, kept);
            const Result<SoundLine> mutated = variation.mutate(current, kept);
            ASSERT_TRUE(random) << where << ": " << random.error();
            ASSERT_TRUE(coin) << where << ": " << coin.error();
            ASSERT_TRUE(mutated) << where << ": " << mutated.error();
            for (const SoundLine* made : {&*random, &*coin, &*mutated})
                EXPECT_EQ(value_of(*made, kept_value), value_of(current, kept_value)) << where;
            expect_plays_well(*random, where, 100, 10000);
            EXPECT_TRUE(is_of_kind(SoundKind::coin, *coin)) << where;
            // Only the random sounds are collected, since a mutation leaves the direction and the
            // loop alone and a coin's loop never varies.
            for (const SoundValue value : sound_values)
                random_values[value].insert(value_of(*random, value));
        }
        for (const SoundValue value : sound_values)
            if (value != kept_value) {
                // Two different values in 50 seeds are enough to show that keeping one value has
                // not frozen another.
                EXPECT_GT(random_values[value].size(), 1u)
                    << int(value) << " with " << int(kept_value) << " kept";
            }
    }
}

TEST(Keep, ADirectionKeptAgainstTheKindTurnsTheFactorOver) {
    SoundLine current = coin_friendly();
    current.direction = Direction::descend;
    for (std::uint64_t seed = 0; seed < 50; ++seed) {
        // The factor is free here, so the draw of 1.25 to 1.6 is turned into its inverse: 1.25
        // becomes 0.8, and descending by a factor below 1 raises the pitch.
        const Result<SoundLine> coin = SoundVariation(seed).generate(
            SoundKind::coin, current, keeping({SoundValue::direction}));
        ASSERT_TRUE(coin) << coin.error();
        EXPECT_EQ(coin->direction, Direction::descend);
        EXPECT_LT(coin->variance, 1);
        // Measured from the notes, since a descending direction with a factor below 1 tells the
        // listener's side of it only when played.
        EXPECT_TRUE(heard(*coin).moves(true)) << format_sound_line(*coin);
    }
}

TEST(Keep, WhatTheKeptValuesMakeImpossibleIsRefusedSayingWhy) {
    KeptValues everything;
    for (const SoundValue value : sound_values)
        everything.set(value, true);
    // Freeing the direction and the loop leaves exactly the five typed values kept, which is all
    // that Mutate could move.
    KeptValues five = everything;
    five.set(SoundValue::direction, false);
    five.set(SoundValue::loop, false);
    SoundLine current = coin_friendly();
    struct Case {
        const char* name;
        Result<SoundLine> made;
        const char* reason;
    };
    SoundVariation variation(5);
    // Each reason is a part of the message to be found, not the whole of it. A start at 5 or 30 Hz
    // puts the first note below the bound on every attempt. The laser keeps the current sound's
    // three notes, one fewer than the four its test needs, and a delay of 9000 ms makes a single
    // note longer than 3 s.
    const Case cases[] = {
        {"Random with everything kept", variation.random_sound(current, everything),
         "every value is kept"},
        {"Generate with everything kept", variation.generate(SoundKind::coin, current, everything),
         "every value is kept"},
        {"Mutate with the five kept", variation.mutate(current, five),
         "all five values it moves are kept"},
        {"a coin from 5 Hz",
         variation.generate(SoundKind::coin, plain_sound(5, 3, 1.2, 40, 5),
                            keeping({SoundValue::start_frequency})),
         "no Coin sound (two or three quick high notes rising) has every note from 100 to 10000 "
         "Hz"},
        {"an explosion from 30 Hz",
         variation.generate(SoundKind::explosion, plain_sound(30, 3, 1.2, 40, 5),
                            keeping({SoundValue::start_frequency})),
         "from 40 to 10000 Hz"},
        {"a laser of one note",
         variation.generate(SoundKind::laser, current, keeping({SoundValue::num_notes})), "Laser"},
        {"a random sound of 9 s notes",
         variation.random_sound(plain_sound(440, 3, 1, 9000, 0), keeping({SoundValue::delay})),
         "a length of 0.1 to 3 s"},
    };
    for (const Case& c : cases) {
        // A sound made against expectation stops the test here, before the error is read from a
        // result that has none.
        ASSERT_FALSE(c.made) << c.name;
        EXPECT_NE(c.made.error().find(c.reason), std::string::npos)
            << c.name << ": " << c.made.error();
    }
    // Mutate with only the direction and the loop free moves nothing, as they are not its.
    EXPECT_FALSE(variation.mutate(current, five));
    // Random with the five kept still turns the direction or the loop.
    const Result<SoundLine> turned = variation.random_sound(current, five);
    // The five kept values play well in either direction, so this succeeds as soon as the drawn
    // loop suits them too.
    ASSERT_TRUE(turned) << turned.error();
    // Compares the field's text, which also shows that a kept whole number comes back without
    // decimal places.
    EXPECT_EQ(texts_of(*turned).start_frequency, "300");
}
