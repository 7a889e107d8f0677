// The synthesis library as other programs get it: these tests link the shared library.
#include "synth/tonbrix_synth.h"
// Both headers in one unit: a version macro that differs between them would not compile.
#include "synth/tonbrix_synth_c.h"

#include "synth/renderer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Collects a whole stream in blocks of block_size by reading until a read gives 0, which happens
// only once the sound has ended. The block size must be above 0: a read of 0 samples gives 0 at
// once, and the result would be empty.
std::vector<std::int16_t> read_all(tonbrix_synth::Stream& stream, std::size_t block_size) {
    std::vector<std::int16_t> samples;
    std::vector<std::int16_t> block(block_size);
    // The last block is usually short, so n samples are kept and not the whole block: the rest of
    // it still holds samples of the read before.
    while (const std::size_t n = stream.read(block.data(), block.size()))
        samples.insert(samples.end(), block.begin(),
                       block.begin() + static_cast<std::ptrdiff_t>(n));
    return samples;
}

// Renders in one call, into a vector sized by total_samples(). The check inside ties the two
// together: a total larger than what render() writes fails here, before any stream is compared.
std::vector<std::int16_t> render_all(const tonbrix::SoundLine& line) {
    tonbrix::synth::Renderer renderer(line);
    std::vector<std::int16_t> samples(static_cast<std::size_t>(renderer.total_samples()));
    EXPECT_EQ(renderer.render(samples), samples.size());
    return samples;
}

} // namespace

// Plays each sound twice, through the Renderer in one block and through the library's Stream in
// many, and wants the same samples from both.
TEST(SynthesisLibrary, StreamsWhatTheSynthesizerPlays) {
    // Both forms of a sound are written out by hand and nothing converts one into the other, so a
    // change to one must be made in the other too. Their orders differ: Sound starts with the
    // frequency, SoundLine with the number of notes, and has frequency and variance last.
    struct Case {
        const char* name;
        tonbrix_synth::Sound sound;
        tonbrix::SoundLine line; // the same sound as the synthesizer reads it
    };
    using tonbrix_synth::LoopType;
    // The cases cover the three loop types, both directions and two edges. Silent notes runs 10,
    // 100, 1000, 10000 and 100000 Hz, so its first and last notes fall outside 20-20000 Hz and
    // must still take their time. No notes has no samples, so its very first read must give 0.
    // Stagger plays two passes from 500 Hz, then one from 1000 and one from 2000.
    const std::vector<Case> cases = {
        {"ascending, with a pause",
         {1000, 3, 1.5, 12, 5},
         {3, 12, 5, tonbrix::LoopType::normal, tonbrix::Direction::ascend, 0, 0, 0, 1000, 1.5}},
        {"descending wave, looped",
         {3000, 4, 2, 7, 0, false, LoopType::wave, 2},
         {4, 7, 0, tonbrix::LoopType::wave, tonbrix::Direction::descend, 2, 0, 0, 3000, 2}},
        {"stagger",
         {500, 3, 3, 9, 3, true, LoopType::stagger, 2, 2, 2},
         {3, 9, 3, tonbrix::LoopType::stagger, tonbrix::Direction::ascend, 2, 2, 2, 500, 3}},
        {"silent notes",
         {10, 5, 10, 4, 1},
         {5, 4, 1, tonbrix::LoopType::normal, tonbrix::Direction::ascend, 0, 0, 0, 10, 10}},
        {"no notes",
         {440, 0, 2, 100, 100},
         {0, 100, 100, tonbrix::LoopType::normal, tonbrix::Direction::ascend, 0, 0, 0, 440, 2}},
    };
    // The trace names the case in a failure, as the checks are the same for each.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto expected = render_all(c.line);
        tonbrix_synth::Stream stream(c.sound);
        // Asked before the first read, so the total cannot be a count of what has been read so
        // far.
        EXPECT_EQ(stream.total_samples(), static_cast<std::int64_t>(expected.size()));
        // A block size that divides nothing in the sound.
        EXPECT_EQ(read_all(stream, 997), expected);
        // The stream must know it has ended, and one more read must give 0 again instead of
        // starting over.
        EXPECT_TRUE(stream.finished());
        std::int16_t sample = 1;
        EXPECT_EQ(stream.read(&sample, 1), 0u);
    }
}

// Moves a stream once by construction and once by assignment, after one sample has been read, so
// that both the emptied streams and the position carried along can be checked.
TEST(SynthesisLibrary, AMovedFromStreamHasEnded) {
    tonbrix_synth::Sound sound;
    sound.notes = 3;
    tonbrix_synth::Stream first(sound);
    std::int16_t sample = 1;
    // The one sample read here is the one missing from the count at the end, so the test stops if
    // it was not given.
    ASSERT_EQ(first.read(&sample, 1), 1u);
    tonbrix_synth::Stream second(std::move(first));
    tonbrix_synth::Stream third(sound);
    // The target already holds a stream of its own, at its start. Were that one kept, the count at
    // the end would be one sample higher.
    third = std::move(second);
    for (tonbrix_synth::Stream* moved : {&first, &second}) {
        EXPECT_TRUE(moved->finished());
        EXPECT_EQ(moved->total_samples(), 0);
        // Set again for each stream, so that the 1 found after the read shows that nothing was
        // written.
        sample = 1;
        EXPECT_EQ(moved->read(&sample, 1), 0u);
        EXPECT_EQ(sample, 1);
    }
    // The stream moved to goes on where the first stood.
    EXPECT_EQ(third.total_samples(), 3 * 4410);
    // Three notes of the default 100 ms are 4410 samples each, 13230 in all; one was read from
    // first, which leaves 13229.
    EXPECT_EQ(read_all(third, 1000).size(), 3u * 4410 - 1);
}

// The ten values of a line are, in order: notes, delay, pause, loop, direction, loop iterations,
// stagger iterations, stagger variance, starting frequency and variance. The line end of a file
// may stay on.
TEST(SynthesisLibrary, ReadsASoundLine) {
    // Filled beforehand to show that success leaves the text alone, so it says nothing about
    // whether the read worked.
    std::string error = "untouched";
    const auto sound = tonbrix_synth::read_sound_line("3 100 10 2 0 2 4 0.5 500 3\r\n", &error);
    ASSERT_TRUE(sound);
    EXPECT_EQ(error, "untouched");
    EXPECT_EQ(sound->notes, 3);
    EXPECT_EQ(sound->delay_ms, 100);
    EXPECT_EQ(sound->pause_ms, 10);
    EXPECT_EQ(sound->loop, tonbrix_synth::LoopType::stagger);
    EXPECT_FALSE(sound->ascending);
    EXPECT_EQ(sound->loop_iterations, 2);
    EXPECT_EQ(sound->stagger_iterations, 4);
    EXPECT_EQ(sound->stagger_variance, 0.5);
    EXPECT_EQ(sound->start_frequency, 500);
    EXPECT_EQ(sound->variance, 3);

    // What the synthesizer plays for other values.
    const auto other = tonbrix_synth::read_sound_line("1 1 1 7 -1 0 0 0 440 1");
    // Loop 7 reads as normal and direction -1 as descending, where the C interface refuses such
    // numbers in its struct.
    ASSERT_TRUE(other);
    EXPECT_EQ(other->loop, tonbrix_synth::LoopType::normal);
    EXPECT_FALSE(other->ascending);
    EXPECT_TRUE(tonbrix_synth::read_sound_line("1 1 1 1 1 0 0 0 440 1")->ascending);
}

// The texts are nothing at all, words, a line with too few values, and a full line whose number of
// notes is not whole.
TEST(SynthesisLibrary, RefusesTextThatIsNotASound) {
    for (const char* text : {"", "hello world", "3 100 10", "3.5 100 10 0 1 0 0 0 440 2"}) {
        SCOPED_TRACE(text);
        // New for each text, so a reason found in it comes from this call. The second call gives
        // no string, and the refusal must be the same.
        std::string error;
        EXPECT_FALSE(tonbrix_synth::read_sound_line(text, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(tonbrix_synth::read_sound_line(text));
    }
}

// Reads one line through both interfaces and compares the samples. The blocks differ too, 997
// samples against 4096, so the result must not hang on them.
TEST(SynthesisLibraryForC, StreamsWhatTheCxxInterfaceDoes) {
    const char line[] = "3 20 5 1 0 2 0 0 3000 2\r\n";
    char error[64] = "untouched";
    tonbrix_synth_sound sound;
    // The length leaves out the array's closing zero byte, which is no part of the line. The test
    // stops on failure, since sound would then hold no values.
    ASSERT_EQ(tonbrix_synth_read_sound_line(line, sizeof line - 1, &sound, error, sizeof error),
              TONBRIX_SYNTH_OK);
    EXPECT_STREQ(error, "untouched");
    EXPECT_EQ(sound.loop, TONBRIX_SYNTH_LOOP_WAVE);
    EXPECT_EQ(sound.ascending, 0);

    tonbrix_synth_stream* stream = nullptr;
    ASSERT_EQ(tonbrix_synth_stream_open(&sound, &stream, error, sizeof error), TONBRIX_SYNTH_OK);
    tonbrix_synth::Stream expected(*tonbrix_synth::read_sound_line(line));
    EXPECT_EQ(tonbrix_synth_stream_total_samples(stream), expected.total_samples());
    std::vector<std::int16_t> samples;
    std::int16_t block[997];
    std::size_t n = 0;
    // The end of the sound is no error: the status stays OK and n becomes 0, so both are tested.
    while (tonbrix_synth_stream_read(stream, block, 997, &n, error, sizeof error) ==
               TONBRIX_SYNTH_OK &&
           n > 0)
        samples.insert(samples.end(), block, block + n);
    // Asked before the close, which frees the stream.
    EXPECT_EQ(tonbrix_synth_stream_finished(stream), 1);
    tonbrix_synth_stream_close(stream);
    EXPECT_EQ(samples, read_all(expected, 4096));

    // The defaults are the C++ interface's.
    tonbrix_synth_sound defaults;
    tonbrix_synth_sound_init(&defaults);
    const tonbrix_synth::Sound cxx;
    EXPECT_EQ(defaults.start_frequency, cxx.start_frequency);
    EXPECT_EQ(defaults.delay_ms, cxx.delay_ms);
    EXPECT_EQ(defaults.notes, cxx.notes);
}

// Goes through the refusals of the C interface: the status, the text, and what is left in the
// caller's variables.
TEST(SynthesisLibraryForC, SaysWhyInTheTextItIsGiven) {
    tonbrix_synth_sound sound;
    tonbrix_synth_sound_init(&sound);
    char error[128];
    const char words[] = "hello world";
    EXPECT_EQ(tonbrix_synth_read_sound_line(words, sizeof words - 1, &sound, error, sizeof error),
              TONBRIX_SYNTH_NOT_A_SOUND);
    std::string why;
    tonbrix_synth::read_sound_line(words, &why);
    EXPECT_EQ(error, why);
    // Cut to the size given, and ended.
    char small[8];
    EXPECT_EQ(tonbrix_synth_read_sound_line(words, sizeof words - 1, &sound, small, sizeof small),
              TONBRIX_SYNTH_NOT_A_SOUND);
    // Eight bytes hold seven characters and the closing zero.
    EXPECT_EQ(std::string(small), why.substr(0, 7));
    // No error text at all is fine too.
    EXPECT_EQ(tonbrix_synth_read_sound_line(words, sizeof words - 1, &sound, nullptr, 0),
              TONBRIX_SYNTH_NOT_A_SOUND);

    tonbrix_synth_stream* stream = nullptr;
    // Every other value is a default, so the loop alone can be what is refused.
    sound.loop = 7;
    EXPECT_EQ(tonbrix_synth_stream_open(&sound, &stream, error, sizeof error),
              TONBRIX_SYNTH_BAD_ARGUMENT);
    EXPECT_STREQ(error, "the loop is 7, not 0 (normal), 1 (wave) or 2 (stagger)");
    EXPECT_EQ(stream, nullptr);
    // A C int holds more than the two directions: the rest is refused, not taken as ascending.
    sound.loop = TONBRIX_SYNTH_LOOP_NORMAL;
    // The loop is checked before the direction, so it had to be made valid first for these to be
    // reached. -1 and 2 are the nearest numbers on each side of the two allowed.
    for (const int ascending : {7, -1, 2}) {
        sound.ascending = ascending;
        EXPECT_EQ(tonbrix_synth_stream_open(&sound, &stream, error, sizeof error),
                  TONBRIX_SYNTH_BAD_ARGUMENT);
        EXPECT_EQ(std::string(error), "ascending is " + std::to_string(ascending) +
                                          ", not 0 (descending) or 1 (ascending)");
        EXPECT_EQ(stream, nullptr);
    }
    EXPECT_EQ(tonbrix_synth_stream_open(nullptr, &stream, error, sizeof error),
              TONBRIX_SYNTH_BAD_ARGUMENT);
    std::size_t written = 1;
    std::int16_t sample = 0;
    EXPECT_EQ(tonbrix_synth_stream_read(nullptr, &sample, 1, &written, error, sizeof error),
              TONBRIX_SYNTH_BAD_ARGUMENT);
    // A null stream counts as ended, and closing it does nothing.
    EXPECT_EQ(tonbrix_synth_stream_finished(nullptr), 1);
    tonbrix_synth_stream_close(nullptr);
}
