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
        std::string text;
        std::string error_part;
    };
    const std::string ellipsis = "\xE2\x80\xA6";
    const Case cases[] = {
        {"", "the line is empty, not a sound line of 10 fields"},
        {"10", "the line has 1 field, not 10"},
        // A quoted value is whole up to 24 characters, and visibly cut beyond.
        {"10 10.000000000000000001 2 0 1 0 0 0 440 2",
         "the delay field \"10.000000000000000001\" is not a whole number from -32768 to 32767"},
        {"10 5 " + std::string(400, '9') + " 0 1 0 0 0 440 2",
         "the pause field \"" + std::string(23, '9') + ellipsis + "\" is not a whole number"},
        {"10 5 2 0 1 0 0 0 440 " + std::string(30, 'x'),
         "the variance factor field \"" + std::string(23, 'x') + ellipsis + "\" is not a number"},
        {"10 5 2 0 1 0 0 0 440", "the line has 9 fields, not 10"},
        // A short line whose number lands in a whole number's place is named for being short;
        // a field that is no number at all is named, short or not.
        {"10 5 2.5 0", "the line has 4 fields, not 10"},
        {"10 5 x 0", "the pause field \"x\" is not a whole number"},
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

// A file that is no line at all is named for what it is, not by the bytes of its first field.
TEST(SoundLine, TextThatIsNoLineIsNamedForWhatItIs) {
    using namespace std::literals;
    const std::string_view archive = "is an archive: open it in the Archive Wizard or list it "
                                     "with packls";
    const std::string_view binary = "holds binary data, not a sound line";
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"RIFF\x24\x67\0\0WAVEfmt \x10\0\0\0"sv, binary},
        {"\x89PNG\r\n\x1a\n\0\0\0\rIHDR"sv, binary},
        {"10 5 2 0 1\x7f 0 0 0 440 2"sv, binary},
        {"PK\x03\x04\x14\0\0\0\x08\0laser.tnf"sv, archive},
        {"PK\x05\x06\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"sv, archive}, // an empty ZIP
        {"\xEF\xBB\xBFPK\x03\x04"sv, archive},
        {"10 5 2 0 1 0 0 0 440 x\f"sv, "variance factor field"sv}, // a form feed is text
        {"10 5 2 0 1 0 0 0 caf\xC3\xA9 2"sv, "starting frequency field \"caf??\""sv},
    };
    for (const auto& [text, error] : cases) {
        const auto read = parse_sound_line(text);
        ASSERT_FALSE(read) << text;
        EXPECT_NE(read.error().find(error), std::string::npos) << read.error();
    }
    // Only text that fails is judged: what follows the tenth field is not read.
    EXPECT_TRUE(parse_sound_line("10 5 2 0 1 0 0 0 440 2\r\n\0\x01"sv));
}

// A byte-order mark before the line is skipped, as CR LF after it is.
TEST(SoundLine, AByteOrderMarkIsSkipped) {
    const SoundLine expected{10, 5, 2, LoopType::normal, Direction::ascend, 0, 0, 0, 440, 2};
    for (const char* text : {"\xEF\xBB\xBF"
                             "10 5 2 0 1 0 0 0 440 2\r\n",
                             "\xEF\xBB\xBF  10,5,2,0,1,0,0,0,440,2\n"}) {
        const auto read = parse_sound_line(text);
        ASSERT_TRUE(read) << read.error();
        EXPECT_EQ(*read, expected);
    }
    EXPECT_NE(parse_sound_line("\xEF\xBB"
                               "10 5 2 0 1 0 0 0 440 2")
                  .error()
                  .find("number of notes"),
              std::string::npos); // half a mark is the field's
}

// Saved with an empty field, a line has nine fields: the fields after it have moved up, and
// one of them would fail as another's (".5" as the stagger iterations), blaming a good field.
TEST(SoundLine, AnEmptyFieldLeavesNineFields) {
    for (std::string SoundTexts::*field : {&SoundTexts::num_notes, &SoundTexts::delay,
                                           &SoundTexts::pause, &SoundTexts::start_frequency}) {
        Example example;
        example.sound.stagger_variance = 0.5; // written ".5"
        (example.texts.*field).clear();
        const auto read = parse_sound_line(example.line());
        ASSERT_FALSE(read) << example.line();
        EXPECT_EQ(read.error(), "the line has 9 fields, not 10") << example.line();
    }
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

// Every whole field is read as the Integer it is, negative ones included: a stored negative
// delay loads (and plays as none).
TEST(SoundLine, WholeFieldsTakeTheIntegerRangeNegativesIncluded) {
    struct Case {
        const char* delay_and_pause;
        bool read;
    };
    const Case cases[] = {{"-5 -3", true},     {"-32768 32767", true}, {"32767 -32768", true},
                          {"-32769 0", false}, {"0 32768", false},     {"-0 -0", true}};
    for (const Case& c : cases) {
        const auto read =
            parse_sound_line(std::string("10 ") + c.delay_and_pause + " 0 1 0 0 0 440 2");
        EXPECT_EQ(bool(read), c.read) << c.delay_and_pause << ": " << read.error();
        if (!read) {
            EXPECT_NE(read.error().find("is not a whole number from -32768 to 32767"),
                      std::string::npos)
                << read.error();
        }
    }
    const auto negative = parse_sound_line("10 -5 -3 0 1 0 0 0 440 2");
    ASSERT_TRUE(negative);
    EXPECT_EQ(negative->delay, -5);
    EXPECT_EQ(negative->pause, -3);
}

// The longest line we can write: every typed value as long as a field may hold, the other five
// at their widest. It stays within what an archive member holds, and reads back.
TEST(SoundLine, LongestLineFitsAnArchiveMemberAndReadsBack) {
    const std::string longest(max_typed_text - 1, '0');
    const SoundTexts texts{longest + "7", longest + "3", longest + "2", longest + "9",
                           longest + "4"};
    const SoundEffect widest{.loop_type = static_cast<LoopType>(-32768),
                             .direction = static_cast<Direction>(-32768),
                             .loop_iterations = -32768,
                             .stagger_iterations = -32768,
                             .stagger_variance = -4.94065645841247E-324};
    const std::string line = format_sound_line(texts, widest);
    EXPECT_LE(line.size(), max_sound_line);
    const auto read = parse_sound_line(line);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(*read, (SoundLine{3, 9, 4, widest.loop_type, widest.direction, -32768, -32768,
                                -4.94065645841247E-324, 7, 2}));
}
