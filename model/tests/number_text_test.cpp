#include "model/number_text.h"

#include <gtest/gtest.h>

using namespace tonbrix;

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

    EXPECT_EQ(text_to_integer("32767"), Integer{32767});
    EXPECT_EQ(text_to_integer("-32768"), Integer{-32768});
    EXPECT_EQ(text_to_integer("7."), Integer{7});
    for (const char* bad : {"32768", "-32769", "2.5", "", "."})
        EXPECT_FALSE(text_to_integer(bad)) << '"' << bad << '"';
}

TEST(NumberText, EveryShownTextReadsBack) {
    for (double value : {0.0, 0.5, 440.0, 1.0 / 3, 1e15, 2.5e-5, 1e300, -12.75})
        EXPECT_EQ(text_to_double(number_text(value)), std::stod(number_text(value)));
}
