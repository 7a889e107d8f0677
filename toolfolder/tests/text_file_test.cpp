/*
 * Checks the ending that exchange_line adds, and that first_line drops CR LF or a lone LF and
 * takes text without either whole.
 */
#include "toolfolder/text_file.h"

#include <gtest/gtest.h>

using namespace tonbrix;

TEST(ExchangeFile, OneLineEndsInCrLfAndReadsBackWithoutIt) {
    EXPECT_EQ(exchange_line("/x/new.tna"), "/x/new.tna\r\n");
    const struct {
        const char* text;
        const char* line;
    } cases[] = {{"a b\r\nc", "a b"}, {"a b\nc", "a b"}, {"only", "only"}, {"\r\n", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(first_line(c.text), c.line) << c.text;
}
