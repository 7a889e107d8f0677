#include "base/ascii.h"

#include <gtest/gtest.h>

using namespace tonbrix;

TEST(AsciiCase, OnlyAsciiLettersFold) {
    EXPECT_EQ(ascii_lower("SamPLES_-09.TNA"), "samples_-09.tna");
    // Bytes beyond ASCII are never taken for letters: "É" in UTF-8 stays as it is.
    EXPECT_EQ(ascii_lower("\xC3\x89T\xC3\xA9"), "\xC3\x89t\xC3\xA9");
    // The characters beside the letters in ASCII are not letters.
    EXPECT_EQ(ascii_lower("@[`{"), "@[`{");
}

TEST(AsciiCase, EqualInAnyCase) {
    struct Case {
        std::string_view a, b;
        bool equal;
    };
    const Case cases[] = {
        {"", "", true},
        {"wav", "WAV", true},
        {".TnF", ".tnf", true},
        {"wav", "wave", false},
        {"wave", "wav", false},
        {"", "x", false},
        {"ogg", "oGh", false},
        {"@", "`", false}, // 0x40 and 0x60 differ by the case bit
        {"\xC3\x89", "\xC3\xA9", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(equal_in_any_case(c.a, c.b), c.equal) << c.a << " / " << c.b;
}
