/*
 * Runs parse_sound_list over a table of texts and compares both the names and the complete flag,
 * so a case shows what is kept and whether the end marker was met.
 */
#include "toolfolder/sound_list.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tonbrix;

namespace {

TEST(SoundList, ReadsNamesFieldByFieldUpToTheEndLine) {
    using Names = std::vector<std::string>;
    // The empty line after a gives an empty name because the field loop runs once even for an
    // empty line, while an empty text never enters the line loop and gives no names.
    const struct {
        const char* what;
        std::string_view text;
        Names names;
        bool complete;
    } cases[] = {
        {"as packls writes it", "laser\r\nsiren\r\ndendofit\r\n", {"laser", "siren"}, true},
        {"an empty archive", "dendofit\r\n", {}, true},
        {"LF alone, no last line end", "a\nb\ndendofit", {"a", "b"}, true},
        {"blanks before names, commas between",
         "  a, b\n   c\r\n  dendofit\r\n",
         {"a", "b", "c"},
         true},
        {"the end marker as a field", "a,dendofit,b\r\n", {"a"}, true},
        {"nothing read after the end", "x\r\ndendofit\r\nafter\r\n", {"x"}, true},
        {"cut short", "a\r\nb\r\n", {"a", "b"}, false},
        {"nothing at all", "", {}, false},
        {"an empty line is an empty name", "a\r\n\r\ndendofit\r\n", {"a", ""}, true},
        {"blanks after a name are kept", "a \r\ndendofit\r\n", {"a "}, true},
        {"the marker with a blank after is a name", "dendofit \r\n", {"dendofit "}, false},
    };
    for (const auto& c : cases) {
        const SoundList list = parse_sound_list(c.text);
        // Names are compared for lists cut short too: those read so far are kept, and only
        // complete tells them apart.
        EXPECT_EQ(list.names, c.names) << c.what;
        EXPECT_EQ(list.complete, c.complete) << c.what;
    }
}

} // namespace
