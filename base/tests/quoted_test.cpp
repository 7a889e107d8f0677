#include "base/quoted.h"

#include <gtest/gtest.h>

using namespace tonbrix;

TEST(QuotedValue, ShortValuesWholeLongOnesCutWithAnEllipsis) {
    const std::string ellipsis = "\xE2\x80\xA6";
    struct Case {
        std::string value;
        std::string shown;
    };
    const Case cases[] = {
        {"", "\"\""},
        {"440", "\"440\""},
        // 21 characters: the value that once looked whole when cut at 20.
        {"10.000000000000000001", "\"10.000000000000000001\""},
        {std::string(24, '7'), '"' + std::string(24, '7') + '"'},
        {std::string(25, '7'), '"' + std::string(23, '7') + ellipsis + '"'},
        {std::string(400, '9'), '"' + std::string(23, '9') + ellipsis + '"'},
        {"a\tb\r\n\x01", "\"a?b???\""},
        {"\xC3\xA9t\xC3\xA9", "\"??t??\""}, // bytes beyond ASCII, never half a character
    };
    for (const Case& c : cases)
        EXPECT_EQ(quoted_value(c.value), c.shown) << c.value.size() << " characters";
}
