/*
 * Checks the ten-field text line of a sound in both directions. Formatting takes either the
 * editor's texts with the rest of the sound, or a parsed line; parsing gives back a line or an
 * error that names the field at fault. Most round trips start from the shared example, changed in
 * one or two fields.
 */
#include "model/sound_line.h"

#include <gtest/gtest.h>

using namespace tonbrix;

namespace {

// The editor's fields as typed, and the rest of its sound.
struct Example {
    // Start frequency, number of notes, variance, delay, pause; the line puts 10, 5 and 2 first,
    // 440 and 1.5 last.
    SoundTexts texts{"440", "10", "1.5", "5", "2"};
    SoundEffect sound{.loop_type = LoopType::normal, .direction = Direction::ascend};
    std::string line() const { return format_sound_line(texts, sound); }
};

} // namespace

TEST(SoundLine, ExampleIsWrittenByteForByte) {
    // Zones are 14 characters wide. A text starts in its zone's first column, a number after a
    // blank: the loop type's zone begins at 43, its digit is at 44.
    const std::string expected = "10" + std::string(12, ' ') + "5" + std::string(13, ' ') + "2" +
                                 std::string(13, ' ') + " 0 " + std::string(11, ' ') + " 1 " +
                                 std::string(11, ' ') + " 0 " + std::string(11, ' ') + " 0 " +
                                 std::string(11, ' ') + " 0 " + std::string(11, ' ') + "440" +
                                 std::string(11, ' ') + "1.5\r\n";
    const std::string line = Example().line();
    EXPECT_EQ(line, expected);
    // Visible characters at columns 1, 15, 29, 44, 58, 72, 86, 100, 113 and 127.
    for (std::size_t column : {1, 15, 29, 44, 58, 72, 86, 100, 113, 127})
        EXPECT_NE(line[column - 1], ' ') << column;
}

TEST(SoundLine, LongValuesPushLaterFieldsToLaterZones) {
    Example example;
    example.texts.num_notes = "1234567890123"; // 13 characters: one blank, then column 15
    example.texts.delay = "12345678901234";    // fills its zone: the next field moves a zone on
    const std::string line = example.line();
    EXPECT_EQ(line.substr(0, 15), "1234567890123 1");
    // The delay ends at column 28, so the zone of columns 29 to 42 stays blank and the pause
    // starts at 43.
    EXPECT_EQ(line.substr(28, 14), std::string(14, ' '));
    EXPECT_EQ(line[42], '2');
}

TEST(SoundLine, WrittenLineReadsBack) {
    Example example;
    example.texts.start_frequency = "0.25";
    example.sound.stagger_variance = 0.5;
    const std::string line = example.line();
    // The stagger variance is written without its leading zero, but the starting frequency must
    // come back as 0.25, or the last check fails.
    EXPECT_NE(line.find(" .5 "), std::string::npos);
    const auto read = parse_sound_line(line);
    ASSERT_TRUE(read) << read.error();
    const SoundLine expected{10, 5, 2, LoopType::normal, Direction::ascend, 0, 0, 0.5, 0.25, 1.5};
    EXPECT_EQ(*read, expected);
    EXPECT_EQ(format_sound_line(*read), line);
}

TEST(SoundLine, ReadsAnySeparatorsInOrder) {
    // Blanks around a comma belong to one separator, so "2 , 0" is two fields with no empty one
    // between.
    const auto read = parse_sound_line("  3,100\t50\n\n2 , 0,4\r\n1 2.5 , 500,3");
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(*read,
              (SoundLine{3, 100, 50, LoopType::stagger, Direction::descend, 4, 1, 2.5, 500, 3}));
}

TEST(SoundLine, ReadFailures) {
    struct Case {
        const char* text;
        const char* error_part;
    };
    // As doubles, 2.0000000000000001 rounds to 2 and 1e-400 to 0, so a whole-number check on the
    // converted value alone would let both through.
    const Case cases[] = {
        {"", "ends before its number of notes"},
        {"10 5 2 0 1 0 0 0 440", "ends before its variance factor"},
        {"10 5 2 0 1 0 0 0 440 x", "variance factor field \"x\" is not a number"},
        {"40000 5 2 0 1 0 0 0 440 2", "number of notes field \"40000\""},
        {"10 5.5 2 0 1 0 0 0 440 2", "delay field"},
        {"2.0000000000000001 5 2 0 1 0 0 0 440 2", "number of notes field \"2.0000000000000001\""},
        {"1e-400 5 2 0 1 0 0 0 440 2", "number of notes field \"1e-400\""},
        {"10 5 2 0 1 0 0 0 1.2.3 2", "starting frequency field"},
    };
    for (const auto& c : cases) {
        const auto read = parse_sound_line(c.text);
        EXPECT_FALSE(read) << c.text;
        EXPECT_NE(read.error().find(c.error_part), std::string::npos) << read.error();
    }
}

TEST(SoundLine, EmptyDelayShiftsTheFieldsAndFailsAtTheEnd) {
    Example example;
    // Blanks cannot mark a missing field: the pause 2 is read as the delay, and so on until 1.5
    // becomes the starting frequency and nothing is left for the variance factor.
    example.texts.delay.clear();
    const auto read = parse_sound_line(example.line());
    EXPECT_FALSE(read);
    EXPECT_NE(read.error().find("ends before its variance factor"), std::string::npos)
        << read.error();
}

TEST(SoundLine, NumbersOutsideTheLoopTypesAndDirectionsAreKept) {
    // 7 and -2 survive the round trip, so code that switches on a parsed line's enums must expect
    // values without an enumerator.
    const std::string text = "3 100 50 7 -2 4 1 2.5 500 3";
    const auto read = parse_sound_line(text);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(file_number(read->loop_type), 7);
    EXPECT_EQ(file_number(read->direction), -2);
    EXPECT_EQ(*parse_sound_line(format_sound_line(*read)), *read);
}

TEST(SoundLine, TheSoundAndTextsOfALineWriteTheSameLine) {
    const SoundLine line{5, 100, 0, LoopType::wave, Direction::descend, 2, 3, 1.25, 800.5, 1.2};
    const SoundTexts texts = texts_of(line);
    EXPECT_EQ(texts.start_frequency, "800.5");
    EXPECT_EQ(texts.num_notes, "5");
    EXPECT_EQ(texts.variance, "1.2");
    EXPECT_EQ(texts.delay, "100");
    EXPECT_EQ(texts.pause, "0");
    const SoundEffect sound = sound_of(line);
    EXPECT_EQ(sound.loop_type, LoopType::wave);
    EXPECT_EQ(sound.stagger_iterations, 3);
    EXPECT_EQ(*parse_sound_line(format_sound_line(texts, sound)), line);
}
