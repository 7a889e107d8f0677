/*
 * Tests the archive code in memory: the name rules, the round trip from sounds to ZIP bytes and
 * back, the refusals of the writer, and damaged containers. Some tests use libzip directly or
 * patch single bytes, so that reader and writer are also judged apart from each other. The last
 * test reads the built sample archive and checks that it covers the loop types and directions.
 */
#include "archive/archive.h"
#include "archive/tests/test_zip.h"
#include "testing/built_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

using namespace tonbrix;
using namespace tonbrix::test;
namespace fs = std::filesystem;

namespace {

// Only the number of notes varies, which is enough to tell the sounds of one test apart; the
// fractional fields check that they survive the text form.
SoundLine sound(Integer notes) {
    return {notes, 40, 5, LoopType::stagger, Direction::descend, 3, 4, 0.5, 523.25, 1.059463};
}

} // namespace

TEST(ArchiveNames, OnlyShortPlainNames) {
    for (const char* name : {"a", "12345678", "Z_-9", "dendofit"})
        EXPECT_TRUE(is_archive_name(name)) << name;
    // The last name is one letter outside ASCII, held as two UTF-8 bytes.
    for (const char* name :
         {"", "123456789", "a.b", "a/b", "..", "a,b", "a b", "a\nb", "a\\b", "\xc3\xa4"})
        EXPECT_FALSE(is_archive_name(name)) << name;
    // A sound named like the list's end would cut the list short.
    EXPECT_FALSE(is_sound_name("dendofit"));
    EXPECT_TRUE(is_sound_name("dendofi"));
}

TEST(Archive, MadeArchiveReadsBackInItsOwnOrder) {
    // The names are deliberately not in alphabetical order, so a writer or reader that sorted them
    // would fail the comparison.
    const std::vector<ArchiveSound> sounds = {
        {"zeta", sound(3)}, {"Alpha", sound(-7)}, {"m_1", sound(100)}};
    const auto made = make_archive(sounds);
    ASSERT_TRUE(made) << made.error();
    const auto read = read_archive_bytes(*made, "made");
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(*read, sounds);
}

TEST(Archive, MemberTextIsTheLineAsTheEditorWritesIt) {
    // Another program may write its members in any form a sound line is read from.
    const auto line = parse_sound_line("5,100,0\n1,0,2,0,0,800.50,1.2");
    ASSERT_TRUE(line) << line.error();
    // The input splits its fields over two lines and writes 800.50; both sides are formatted
    // again, so only the values count. Its fourth and fifth fields, 1 and 0, come out as wave and
    // descend.
    EXPECT_EQ(format_sound_line(*line),
              format_sound_line(
                  SoundLine{5, 100, 0, LoopType::wave, Direction::descend, 2, 0, 0, 800.5, 1.2}));
}

TEST(Archive, WriterRefusesWhatNoReaderWouldTake) {
    std::vector<ArchiveSound> too_many;
    for (int n = 1; n <= 101; ++n) // appended: GCC 12 at -O3 warns falsely on "s" + text
        too_many.push_back({std::string("s").append(std::to_string(n)), sound(1)});
    // The last three cases each hold a name the reader would refuse or could not tell apart. The
    // 101 sounds are valid one by one, so only their count is at fault.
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
        const auto made = make_archive(c.sounds);
        EXPECT_FALSE(made) << c.message;
        EXPECT_NE(made.error().find(c.message), std::string::npos) << made.error();
    }
}

TEST(Archive, EmptyZipListsNoSounds) {
    // The end-of-central-directory record alone: a well-formed ZIP with no members.
    const std::string empty = std::string("PK\x05\x06", 4) + std::string(18, '\0');
    const auto read = read_archive_bytes(empty, "empty");
    ASSERT_TRUE(read) << read.error();
    EXPECT_TRUE(read->empty());
}

// What our writer makes, libzip alone, without our checks, reads as the same members.
TEST(Archive, MadeArchiveReadsWithAPlainZipReader) {
    const std::vector<ArchiveSound> sounds = {{"zeta", sound(3)}, {"Alpha", sound(-7)}};
    const auto made = make_archive(sounds);
    ASSERT_TRUE(made);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(made->data(), made->size(), 0, &error);
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    ASSERT_NE(archive, nullptr) << zip_error_strerror(&error);
    ASSERT_EQ(zip_get_num_entries(archive, 0), 2);
    for (zip_uint64_t i = 0; i < 2; ++i) {
        EXPECT_EQ(zip_get_name(archive, i, 0), sounds[i].name + ".tnf");
        zip_file_t* file = zip_fopen_index(archive, i, 0);
        ASSERT_NE(file, nullptr);
        // Larger than a member may be, so one read takes the whole text and the resize cuts it to
        // what was read.
        std::string text(2048, '\0');
        text.resize(static_cast<std::size_t>(zip_fread(file, text.data(), text.size())));
        zip_fclose(file);
        EXPECT_EQ(text, format_sound_line(sounds[i].line));
    }
    zip_discard(archive);
    // The same sounds make the same bytes, whenever they are made: each member's time is
    // 1980-01-01 00:00 in the local header's DOS fields.
    EXPECT_EQ(made->substr(10, 4), std::string("\0\0\x21\0", 4));
    EXPECT_EQ(*make_archive(sounds), *made);
}

// The container's own faults, each made in a good archive of two members.
TEST(Archive, DamagedContainersAreRefused) {
    // The process id keeps test programs that run at the same time from using one file.
    const fs::path path = fs::temp_directory_path() / ("container-" + std::to_string(getpid()));
    write_zip(path,
              {{"one.tnf", format_sound_line(sound(1))}, {"two.tnf", format_sound_line(sound(2))}});
    const std::string good = read_whole_file(path);
    fs::remove(path);
    // The first central entry is that of one.tnf; offsets below count from it, from the end
    // record, or from 0 for the first local header.
    const std::size_t central = good.find("PK\x01\x02"), end = good.find("PK\x05\x06");
    // Overwrites bytes in a copy without changing its length, so the other offsets stay right. A
    // zero byte must come as std::string(n, '\0'), since a literal would end at it.
    const auto changed = [&](std::size_t at, std::string bytes) {
        std::string damaged = good;
        damaged.replace(at, bytes.size(), bytes);
        return damaged;
    };
    // Flags, method and checksum are changed in the local header and in the central entry alike.
    // Changed in one only, they would be a disagreement that refuses the container before the
    // member is read. The data of one.tnf starts at 30 + 7, after the fixed header and the seven
    // characters of its name.
    const struct {
        const char* what;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"trailing bytes", good + "x", "not a valid archive: Zip archive inconsistent"},
        {"directory moved", changed(end + 16, "\x01"), "not a valid archive: Not a zip archive"},
        {"several discs", changed(end + 4, "\x01"),
         "not a valid archive: Multi-disk zip archives not supported"},
        {"entry damaged", changed(central, "PK\x09"), "not a valid archive: Not a zip archive"},
        {"local header gone", changed(0, "PK\x09"), "not a valid archive: Not a zip archive"},
        {"sizes differ", changed(central + 24, "\x07"),
         "not a valid archive: Zip archive inconsistent"},
        {"encrypted", changed(6, "\x01").replace(central + 8, 1, "\x01"),
         "\"one.tnf\" cannot be read: No password provided"},
        // Method 7 (tokenizing) is one no reader of ours knows.
        {"unknown method", changed(8, "\x07").replace(central + 10, 1, "\x07"),
         "\"one.tnf\" cannot be read: Compression method not supported"},
        {"wrong checksum",
         changed(14, std::string(2, '\0')).replace(central + 16, 2, std::string(2, '\0')),
         "\"one.tnf\" cannot be read: CRC error"},
        {"damaged data", changed(30 + 7, std::string(4, '\xff')), "\"one.tnf\" cannot be read: "},
    };
    for (const auto& c : cases) {
        const auto read = read_archive_bytes(c.bytes, "x.tna");
        EXPECT_FALSE(read) << c.what;
        EXPECT_NE(read.error().find(c.message), std::string::npos)
            << c.what << ": " << read.error();
    }
    // The undamaged archive passes, so the refusals above come from the changes.
    EXPECT_TRUE(read_archive_bytes(good, "x.tna"));

    // A writer that streams (bit 3) gives the sizes and the CRC only after the data and in
    // the central directory: the local header's zeros are no disagreement.
    std::string streamed = changed(6, "\x08").replace(central + 8, 1, "\x08");
    // Bytes 14 to 25 hold the CRC and the two sizes, four bytes each.
    streamed.replace(14, 12, std::string(12, '\0'));
    const auto read = read_archive_bytes(streamed, "x.tna");
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->at(0).line, sound(1));
}

TEST(SampleArchive, HoldsSoundsOfEveryKind) {
    const auto read = read_archive(tonbrix::testing::built_file_path("samples.tna"));
    ASSERT_TRUE(read) << read.error();
    EXPECT_GE(read->size(), 15u);
    std::set<Integer> loop_types, directions;
    bool loops = false;
    for (const ArchiveSound& s : *read) {
        loop_types.insert(file_number(s.line.loop_type));
        // The direction becomes 1 or 0 so that a set of numbers can show that both occur.
        directions.insert(s.line.direction == Direction::ascend ? 1 : 0);
        loops = loops || s.line.loop_iterations > 0;
    }
    EXPECT_EQ(loop_types, (std::set<Integer>{0, 1, 2}));
    EXPECT_EQ(directions, (std::set<Integer>{0, 1}));
    EXPECT_TRUE(loops);
}
