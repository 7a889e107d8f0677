#include "archive/archive.h"
#include "archive/tests/test_zip.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace tonbrix;
using namespace tonbrix::test;
namespace fs = std::filesystem;

namespace {

SoundLine sound(Integer notes) {
    return {notes, 40, 5, LoopType::stagger, Direction::descend, 3, 4, 0.5, 523.25, 1.059463};
}

} // namespace

TEST(ArchiveNames, OnlyShortPlainNames) {
    for (const char* name : {"a", "12345678", "Z_-9", "dendofit"})
        EXPECT_TRUE(is_archive_name(name)) << name;
    for (const char* name :
         {"", "123456789", "a.b", "a/b", "..", "a,b", "a b", "a\nb", "a\\b", "\xc3\xa4"})
        EXPECT_FALSE(is_archive_name(name)) << name;
    // A sound named like the list's end would cut the list short.
    EXPECT_FALSE(is_sound_name("dendofit"));
    EXPECT_TRUE(is_sound_name("dendofi"));
}

TEST(Archive, MadeArchiveReadsBackInItsOwnOrder) {
    const std::vector<ArchiveSound> sounds = {
        {"zeta", sound(3)}, {"Alpha", sound(-7)}, {"m_1", sound(100)}};
    const ArchiveWrite made = make_archive(sounds);
    ASSERT_TRUE(made.bytes) << made.error;
    const ArchiveRead read = read_archive_bytes(*made.bytes, "made");
    ASSERT_TRUE(read.sounds) << read.error;
    EXPECT_EQ(*read.sounds, sounds);
}

TEST(Archive, MemberTextIsTheLineAsTheEditorWritesIt) {
    // Another program may write its members in any form a sound line is read from.
    const auto line = parse_sound_line("5,100,0\n1,0,2,0,0,800.50,1.2");
    ASSERT_TRUE(line.line) << line.error;
    EXPECT_EQ(member_text(*line.line),
              format_sound_line(
                  SoundLine{5, 100, 0, LoopType::wave, Direction::descend, 2, 0, 0, 800.5, 1.2}));
}

TEST(Archive, WriterRefusesWhatNoReaderWouldTake) {
    std::vector<ArchiveSound> too_many;
    for (int n = 1; n <= 101; ++n) // appended: GCC 12 at -O3 warns falsely on "s" + text
        too_many.push_back({std::string("s").append(std::to_string(n)), sound(1)});
    const struct {
        std::vector<ArchiveSound> sounds;
        const char* message;
    } cases[] = {
        {{}, "at least one sound"},
        {too_many, "101 sounds; an archive holds at most 100"},
        {{{"a/b", sound(1)}}, "the sound name \"a/b\" is not"},
        {{{"dendofit", sound(1)}}, "the sound name \"dendofit\" is not"},
        {{{"twin", sound(1)}, {"twin", sound(2)}}, "\"twin\" appears twice"},
    };
    for (const auto& c : cases) {
        const ArchiveWrite made = make_archive(c.sounds);
        EXPECT_FALSE(made.bytes) << c.message;
        EXPECT_NE(made.error.find(c.message), std::string::npos) << made.error;
    }
}

TEST(Archive, EmptyZipListsNoSounds) {
    // The end-of-central-directory record alone: a well-formed ZIP with no members.
    const std::string empty = std::string("PK\x05\x06", 4) + std::string(18, '\0');
    const ArchiveRead read = read_archive_bytes(empty, "empty");
    ASSERT_TRUE(read.sounds) << read.error;
    EXPECT_TRUE(read.sounds->empty());
}

TEST(SampleArchive, HoldsSoundsOfEveryKind) {
    const char* tool_folder = std::getenv("TONBRIX_TOOL_FOLDER");
    ASSERT_NE(tool_folder, nullptr);
    const ArchiveRead read = read_archive(fs::path(tool_folder) / "samples.tna");
    ASSERT_TRUE(read.sounds) << read.error;
    EXPECT_GE(read.sounds->size(), 15u);
    std::set<Integer> loop_types, directions;
    bool loops = false;
    for (const ArchiveSound& s : *read.sounds) {
        loop_types.insert(file_number(s.line.loop_type));
        directions.insert(s.line.direction == Direction::ascend ? 1 : 0);
        loops = loops || s.line.loop_iterations > 0;
    }
    EXPECT_EQ(loop_types, (std::set<Integer>{0, 1, 2}));
    EXPECT_EQ(directions, (std::set<Integer>{0, 1}));
    EXPECT_TRUE(loops);
}
