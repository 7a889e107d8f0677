/*
 * Checks the conversions between numbers and texts in both directions: literal tables fix the
 * shown and printed forms and what the readers accept or refuse, and a large generated set is
 * compared with snprintf. The locale test changes a setting of the whole process and must put it
 * back, since snprintf's decimal point in the later comparison depends on it.
 */
#include "model/number_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace tonbrix;

// The printed form differs from the shown one in three ways: a blank stands where a minus would, a
// blank follows, and the zero before a decimal point is dropped. Negative zero loses its sign in
// both.
TEST(NumberText, ShownAndPrintedForms) {
    struct Case {
        double value;
        const char* shown;
        const char* printed;
    };
    const Case cases[] = {
        {0, "0", " 0 "},
        {-0.0, "0", " 0 "},
        {0.5, "0.5", " .5 "},
        {-0.5, "-0.5", "-.5 "},
        {1.5, "1.5", " 1.5 "},
        {440, "440", " 440 "},
        {2.50, "2.5", " 2.5 "},
        {0.25, "0.25", " .25 "},
        {1.0 / 3, "0.333333333333333", " .333333333333333 "},
        {123456789012345.0, "123456789012345", " 123456789012345 "},
        {1e15, "1E+15", " 1E+15 "},
        {0.0001, "0.0001", " .0001 "},
        {0.000025, "2.5E-05", " 2.5E-05 "},
        {-7, "-7", "-7 "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(number_text(c.value), c.shown) << c.value;
        EXPECT_EQ(print_form(c.value), c.printed) << c.value;
    }
    EXPECT_EQ(number_text(Integer{-32768}), "-32768");
}

TEST(NumberText, TextToNumber) {
    EXPECT_EQ(text_to_double("0.25"), 0.25);
    EXPECT_EQ(text_to_double("   12"), 12.0);
    EXPECT_EQ(text_to_double("12."), 12.0);
    EXPECT_EQ(text_to_double(".5"), 0.5);
    EXPECT_EQ(text_to_double("1E+15"), 1e15);
    EXPECT_EQ(text_to_double("2.5E-05"), 2.5e-05);
    for (const char* bad : {"", " ", ".", "..", "1.2.3", "12a", "1E", "-", "1 2", "inf", "nan"})
        EXPECT_FALSE(text_to_double(bad)) << '"' << bad << '"';

    // Too small for a double reads as zero; too large fails.
    EXPECT_EQ(text_to_double("1e-400"), 0.0);
    // 0.0 and -0.0 compare equal, so only signbit can show that the minus was kept.
    EXPECT_TRUE(std::signbit(*text_to_double("-1e-400")));
    // Below the smallest normal double but still not zero, so it must not be treated like 1e-400.
    EXPECT_EQ(text_to_double("1e-320"), 1e-320);
    EXPECT_FALSE(text_to_double("1e400"));
    // The exponent itself is too long for a 64-bit integer.
    EXPECT_FALSE(text_to_double("1e99999999999999999999999"));
}

// A whole-number field is decided by the exact value of its text, not by a rounded double.
TEST(NumberText, TextToInteger) {
    struct Case {
        const char* text;
        std::optional<Integer> value;
    };
    // The exponent counts before wholeness is judged: "20E-1" is 2, while "25E-1" is 2.5 and
    // refused. As doubles, "2.0000000000000001" would round to 2 and "1e-400" to 0, and both would
    // wrongly pass. A zero stays zero under any exponent.
    const Case cases[] = {
        {"32767", 32767},
        {"-32768", -32768},
        {"+12", 12},
        {"7.", 7},
        {"2.0", 2},
        {"2e0", 2},
        {"20E-1", 2},
        {"0.02e2", 2},
        {"3.2767E4", 32767},
        {"000000000000000000000012.000", 12},
        {"-0", 0},
        {"0.0e-999999999999999999999", 0},
        {"0e999999999999999999999", 0},
        {"2.0000000000000001", std::nullopt},
        {"1e-400", std::nullopt},
        {"-1e-400", std::nullopt},
        {"0.5", std::nullopt},
        {"2.5", std::nullopt},
        {"25E-1", std::nullopt},
        {"32767.5", std::nullopt},
        {"32768", std::nullopt},
        {"-32769", std::nullopt},
        {"1e5", std::nullopt},
        {"1e99999999999999999999", std::nullopt},
        {"100000000000000000000000000000000000", std::nullopt},
        {"", std::nullopt},
        {".", std::nullopt},
        {"2,0", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text_to_integer(c.text), c.value) << '"' << c.text << '"';
}

// The C library's locale (which Qt sets from the environment) changes no number.
TEST(NumberText, SameUnderADecimalCommaLocale) {
    struct Restore {
        // Kept as a string of its own, because a later setlocale may overwrite the text behind the
        // returned pointer. The destructor also runs when the test skips or an ASSERT leaves it
        // early.
        std::string locale = std::setlocale(LC_ALL, nullptr);
        ~Restore() { std::setlocale(LC_ALL, locale.c_str()); }
    } restore;
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "the locale de_DE.UTF-8 is not installed (scripts/setup makes it)";
    // Without a decimal comma in force, the checks below would pass and prove nothing.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    EXPECT_EQ(text_to_double("1.07"), 1.07);
    EXPECT_EQ(text_to_double("2.5"), 2.5);
    EXPECT_FALSE(text_to_double("2,5"));
    EXPECT_EQ(text_to_integer("2.0"), Integer{2});
    EXPECT_FALSE(text_to_integer("2,0"));
    EXPECT_EQ(number_text(2.5), "2.5");
    EXPECT_EQ(number_text(1.07), "1.07");
    EXPECT_EQ(number_text(2.5e-5), "2.5E-05");
    EXPECT_EQ(print_form(2.5), " 2.5 ");
    EXPECT_EQ(print_form(0.5), " .5 ");
}

// The text is "%.15G" in the C locale, however it is made: values of few digits and of many,
// at the edges of the exponent form, and doubles from all over the range.
TEST(NumberText, AsTheCLibraryRoundsTo15Digits) {
    // At 15 digits 999999999999999.9 rounds up to 1E+15 and so changes to the exponent form, while
    // 1e-4 is the smallest power of ten still written without one.
    std::vector<double> values{1e15, 999999999999999.0, 999999999999999.9, 1e-4,
                               9.99999999999999e-5, 0.00010000000000000001, 1.0 / 3, 2.0 / 3,
                               123456789012345.6, 1e-300, 5e-324, 1.7976931348623157e308, 439.96,
                               99.9984914515588, 0.1 + 0.2, 100 * std::pow(1.0001, 777),
                               // ties at the 16th digit, and 15 nines rounding up
                               1.000000000000005, 0.1234567890123455, 2.0000000000000005,
                               9.9999999999999995, 99999999999999.95, 9.999999999999996e-5};
    // A fixed start gives the same values on every run; it must not be zero, which the shifts and
    // XORs below would leave at zero.
    std::uint64_t bits = 0x9E3779B97F4A7C15u;
    for (int i = 0; i < 30000; ++i) {
        bits ^= bits << 13;
        bits ^= bits >> 7;
        bits ^= bits << 17;
        double value = 0;
        // Taking the 64 bits as a double reaches exponents across the whole range, and also
        // infinities and NaNs, which the next test leaves out.
        std::memcpy(&value, &bits, sizeof value);
        if (std::isfinite(value))
            values.push_back(value);
        // Numbers like a sound's: a few digits, or a product of them.
        values.push_back(static_cast<double>(bits % 100000) / 100);
        // Runs from 20 up to about 21,900, with digits well past the fifteenth, so rounding is put
        // to work.
        values.push_back(20 * std::pow(1.0001, static_cast<double>(bits % 70000)));
    }
    for (const double value : values) {
        for (const double signed_value : {value, -value}) {
            char expected[64];
            // The longest result takes 22 characters, such as a minus, 15 digits with their point,
            // and "E-308".
            std::snprintf(expected, sizeof expected, "%.15G", signed_value);
            // ASSERT stops at the first mismatch, where EXPECT could report tens of thousands.
            ASSERT_EQ(number_text(signed_value), expected) << signed_value;
        }
    }
}

// Compared with stod of the same text and not with the value itself: 1.0 / 3 cut to 15 digits
// reads back as a slightly different double.
TEST(NumberText, EveryShownTextReadsBack) {
    for (double value : {0.0, 0.5, 440.0, 1.0 / 3, 1e15, 2.5e-5, 1e300, -12.75})
        EXPECT_EQ(text_to_double(number_text(value)), std::stod(number_text(value)));
}
