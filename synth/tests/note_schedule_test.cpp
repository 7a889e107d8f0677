/*
 * Turns sound lines into lists of notes and compares them with values worked out by hand:
 * frequencies, timer pitches, lengths in samples, and the pass and stagger iteration each note
 * belongs to. One helper builds a line with a fixed 10 ms delay and 5 ms pause, and another drains
 * a schedule into a vector. Tests that need other durations change the line before the schedule is
 * made from it. The longest sound is only counted, since its notes would not reasonably fit in
 * memory.
 */
#include "synth/note_schedule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace tonbrix;
using namespace tonbrix::synth;

namespace {

constexpr double infinite = std::numeric_limits<double>::infinity();
constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();

// The loop type and direction come as plain integers and are cast, so that a case can use values
// that no enumerator names, such as a direction of -1.
SoundLine sound(Integer notes, double start, double factor, Integer direction = 1,
                Integer loop_type = 0, Integer loops = 0, Integer stagger_iterations = 0,
                double stagger_variance = 0) {
    SoundLine line;
    line.num_notes = notes;
    // At 44100 Hz these are 441 samples and 220.5, which rounds up to 221. The tests below rely on
    // both numbers.
    line.delay = 10;
    line.pause = 5;
    line.loop_type = static_cast<LoopType>(loop_type);
    line.direction = static_cast<Direction>(direction);
    line.loop_iterations = loops;
    line.stagger_iterations = stagger_iterations;
    line.stagger_variance = stagger_variance;
    line.start_frequency = start;
    line.variance = factor;
    return line;
}

// Keeps every note, so it is meant for short sounds. The schedule signals its end with an empty
// optional, not with a special note.
std::vector<Note> all_notes(const SoundLine& line) {
    NoteSchedule schedule(line);
    std::vector<Note> notes;
    while (auto note = schedule.next())
        notes.push_back(*note);
    return notes;
}

struct ScheduleCase {
    const char* name;
    SoundLine line;
    std::vector<double> frequencies; // as asked for, in order
};

} // namespace

TEST(NoteSchedule, PlaysTheNotesInOrder) {
    // A stagger iteration multiplies the start frequency, not the last note: 500 with a stagger
    // factor of 2 starts its later passes at 1000 and 2000. The loops come first, and zero or
    // negative loops still give one pass. A wave plays its top note twice, once each way. Dividing
    // by a factor of zero gives infinity, which stays in the list as a note.
    const std::vector<ScheduleCase> cases = {
        {"five notes ascending", sound(5, 100, 2), {100, 200, 400, 800, 1600}},
        {"stagger after two loops",
         sound(3, 500, 3, 1, 2, 2, 2, 2),
         {500, 1500, 4500, 500, 1500, 4500, 1000, 3000, 9000, 2000, 6000, 18000}},
        {"descending divides", sound(3, 1000, 2, 0), {1000, 500, 250}},
        {"any direction but 1 descends", sound(2, 1000, 4, -1), {1000, 250}},
        {"wave goes back", sound(3, 100, 2, 1, 1), {100, 200, 400, 400, 200, 100}},
        {"wave looped", sound(2, 100, 3, 1, 1, 2), {100, 300, 300, 100, 100, 300, 300, 100}},
        {"no looping is one pass", sound(2, 100, 2, 1, 0, 0), {100, 200}},
        {"one loop is one pass", sound(2, 100, 2, 1, 0, 1), {100, 200}},
        {"negative loops are one pass", sound(2, 100, 2, 1, 0, -4), {100, 200}},
        {"three loops", sound(2, 100, 2, 1, 0, 3), {100, 200, 100, 200, 100, 200}},
        {"stagger iterations only with Stagger", sound(2, 100, 2, 1, 0, 0, 3, 2), {100, 200}},
        {"stagger without loops", sound(2, 100, 2, 1, 2, 0, 2, 3), {100, 200, 300, 600, 900, 1800}},
        {"stagger descending", sound(2, 800, 2, 0, 2, 1, 1, 0.5), {800, 400, 400, 200}},
        {"negative stagger iterations", sound(2, 100, 2, 1, 2, 1, -3, 2), {100, 200}},
        {"no notes", sound(0, 100, 2, 1, 2, 5, 5, 2), {}},
        {"negative notes", sound(-3, 100, 2), {}},
        {"factor zero ascending", sound(3, 100, 0), {100, 0, 0}},
        {"factor zero descending", sound(2, 100, 0, 0), {100, infinite}},
        {"factor infinite", sound(3, 100, infinite), {100, infinite, infinite}},
        {"stagger factor zero", sound(1, 100, 2, 1, 2, 1, 2, 0), {100, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto notes = all_notes(c.line);
        // Stops the case here if the sizes differ, because the loop below indexes both lists.
        ASSERT_EQ(notes.size(), c.frequencies.size());
        // Asked of a fresh schedule, so the count has to be known before any note is taken.
        EXPECT_EQ(NoteSchedule(c.line).note_count(), static_cast<std::int64_t>(notes.size()));
        for (std::size_t i = 0; i < notes.size(); ++i) {
            EXPECT_DOUBLE_EQ(notes[i].frequency, c.frequencies[i]) << "note " << i;
            // Holds for the notes at zero and infinity too: a note that cannot sound still takes
            // its time.
            EXPECT_EQ(notes[i].sound_samples, 441);
            EXPECT_EQ(notes[i].pause_samples, 221);
        }
    }
}

// Passes are numbered through the whole sound, loops and stagger iterations alike, while the
// stagger iteration stays 0 during the loops. With two loops and two stagger iterations the passes
// run 0 to 3 and the iterations 0, 0, 1, 2. A wave's way up and back is a single pass.
TEST(NoteSchedule, TellsTheLoopPassesFromTheStaggerIterations) {
    struct PassCase {
        const char* name;
        SoundLine line;
        std::vector<std::int64_t> passes;
        std::vector<std::int64_t> stagger_iterations;
    };
    const std::vector<PassCase> cases = {
        {"stagger after two loops",
         sound(3, 500, 3, 1, 2, 2, 2, 2),
         {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3},
         {0, 0, 0, 0, 0, 0, 1, 1, 1, 2, 2, 2}},
        {"stagger without loops",
         sound(2, 100, 2, 1, 2, 0, 2, 3),
         {0, 0, 1, 1, 2, 2},
         {0, 0, 1, 1, 2, 2}},
        {"wave looped",
         sound(2, 100, 3, 1, 1, 2),
         {0, 0, 0, 0, 1, 1, 1, 1},
         {0, 0, 0, 0, 0, 0, 0, 0}},
        {"stagger iterations only with Stagger", sound(2, 100, 2, 1, 0, 0, 3, 2), {0, 0}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto notes = all_notes(c.line);
        std::vector<std::int64_t> passes;
        std::vector<std::int64_t> stagger_iterations;
        for (const auto& note : notes) {
            passes.push_back(note.pass);
            stagger_iterations.push_back(note.stagger_iteration);
        }
        EXPECT_EQ(passes, c.passes);
        EXPECT_EQ(stagger_iterations, c.stagger_iterations);
    }
}

TEST(NoteSchedule, NotANumberNeverSounds) {
    for (const auto& line : {sound(3, 100, not_a_number), sound(2, not_a_number, 2),
                             sound(2, infinite, 2), sound(1, 100, 2, 1, 2, 1, 1, not_a_number)}) {
        const auto notes = all_notes(line);
        ASSERT_FALSE(notes.empty());
        // Starts at the second note, because where only a factor is not a number the first note is
        // still an ordinary 100 Hz.
        for (std::size_t i = 1; i < notes.size(); ++i) {
            EXPECT_FALSE(std::isfinite(notes[i].frequency)) << i;
            EXPECT_FALSE(notes[i].pitch) << i;
            EXPECT_EQ(notes[i].sound_samples, 441) << "a silent note keeps its length";
        }
    }
}

TEST(NoteSchedule, SoundsAtTheTimerPitchWithinTheSpeakersRange) {
    struct PitchCase {
        double frequency;
        std::optional<double> pitch;
    };
    // The pitch is 1193182 divided by a whole divisor: for 440 Hz, 2711.78 rounds to 2712. The
    // range is tested on the frequency asked for, not on the resulting pitch, so 20000 is allowed
    // although it sounds at about 19886 Hz.
    const std::vector<PitchCase> cases = {
        {440, 1193182.0 / 2712},  // 439.96 Hz
        {100, 1193182.0 / 11932}, // 1193182 / 100 = 11931.82
        {1600, 1193182.0 / 746},  // 745.74
        {20, 1193182.0 / 59659},  // the lowest
        {20000, 1193182.0 / 60},  // the highest: 59.66 rounds to 60
        {19.99, std::nullopt},        {20000.01, std::nullopt}, {0, std::nullopt},
        {-440, std::nullopt},         {infinite, std::nullopt}, {-infinite, std::nullopt},
        {not_a_number, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frequency);
        const auto pitch = timer_pitch(c.frequency);
        ASSERT_EQ(pitch.has_value(), c.pitch.has_value());
        if (pitch) {
            EXPECT_DOUBLE_EQ(*pitch, *c.pitch);
        }
    }
    // Checked against a plain number as well, since the table's expected values use the same
    // formula as the code under test.
    EXPECT_NEAR(*timer_pitch(440), 439.96, 0.005);

    // Notes step into the range and out again: 10 is silent, 20 and 20000 sound, 40000 not.
    const auto notes = all_notes(sound(3, 10, 2, 1, 2, 0, 1, 1000));
    ASSERT_EQ(notes.size(), 6u);
    const std::vector<bool> sounds = {false, true, true, true, true, false};
    for (std::size_t i = 0; i < notes.size(); ++i) {
        EXPECT_EQ(notes[i].pitch.has_value(), sounds[i]) << i;
        if (notes[i].pitch) {
            EXPECT_DOUBLE_EQ(*notes[i].pitch, *timer_pitch(notes[i].frequency));
        }
    }
}

TEST(NoteSchedule, DurationsAreWholeSamples) {
    // Rounds to the nearest sample, with halves going up: 3 ms is 132.3 and gives 132, 5 ms is
    // 220.5 and gives 221. Negative durations count as zero.
    const std::vector<std::pair<Integer, std::int64_t>> cases = {
        {1, 44}, {3, 132}, {5, 221}, {10, 441}, {0, 0}, {-7, 0}, {32767, 1445025}};
    for (const auto& [ms, samples] : cases) {
        EXPECT_EQ(samples_of(ms), samples) << ms;
        auto line = sound(2, 100, 2);
        line.delay = ms;
        line.pause = ms;
        const auto notes = all_notes(line);
        ASSERT_EQ(notes.size(), 2u);
        EXPECT_EQ(notes[0].sound_samples, samples);
        EXPECT_EQ(notes[0].pause_samples, samples);
        // Each delay and pause is rounded on its own before adding. For 5 ms the four parts make 4
        // * 221 = 884 samples, not the 882 of 20 ms taken at once.
        EXPECT_EQ(NoteSchedule(line).total_samples(), 4 * samples);
    }
}

TEST(NoteSchedule, TheLongestSoundIsCountedWithoutBeingStored) {
    // 32767 loops and 32767 stagger iterations of 32767 notes.
    auto line = sound(32767, 440, 1.0001, 1, 2, 32767, 32767, 1.0001);
    line.delay = 32767;
    line.pause = 32767;
    NoteSchedule schedule(line);
    // The passes are 32767 loops plus 32767 stagger iterations, 65534 in all, which makes
    // 2147352578 notes. The samples come to about 6.2e15, so the totals need 64-bit arithmetic.
    EXPECT_EQ(schedule.note_count(), std::int64_t{32767} * 65534);
    EXPECT_EQ(schedule.total_samples(), schedule.note_count() * 2 * 1445025);
    EXPECT_DOUBLE_EQ(schedule.next()->frequency, 440);
}
