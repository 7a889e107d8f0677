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
    const struct {
        std::vector<ArchiveSound> sounds;
        const char* message;
    } cases[] = {
        {{}, "at least one sound"},
        {too_many, "101 sounds; an archive holds at most 100"},
        {{{"a/b", sound(1)}}, "the sound name \"a/b\" is not"},
        {{{"dendofit", sound(1)}}, "the sound name \"dendofit\" is reserved; choose another name"},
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

// Archives the earlier, libzip-based builder wrote read as its lister read them, and the
// same sounds build them again byte for byte.
TEST(Archive, EarlierArchivesReadTheSameAndBuildTheSameBytes) {
    for (const char* name : {"sounds1", "sounds10", "sounds100", "samples"}) {
        const fs::path earlier = fs::path(EARLIER_ARCHIVES) / name;
        const std::string printed = read_whole_file(fs::path(earlier).replace_extension(".txt"));
        ASSERT_FALSE(printed.empty()) << earlier;
        const auto read = read_archive(fs::path(earlier).replace_extension(".tna"));
        ASSERT_TRUE(read) << read.error();
        std::string text;
        for (const ArchiveSound& s : *read)
            text += archive_text_line(s) + "\n";
        EXPECT_EQ(text, printed) << name;
        const auto made = make_archive_from_text(printed, name);
        ASSERT_TRUE(made) << made.error();
        EXPECT_TRUE(*made == read_whole_file(fs::path(earlier).replace_extension(".tna"))) << name;
    }
}

// What our writer makes, other ZIP readers take: unzip tests it, Python's zipfile reads the
// same members in the same order.
TEST(Archive, MadeArchiveReadsWithOtherZipReaders) {
    const std::vector<ArchiveSound> sounds = {{"zeta", sound(3)}, {"Alpha", sound(-7)}};
    const auto made = make_archive(sounds);
    ASSERT_TRUE(made) << made.error();
    const fs::path path = fs::temp_directory_path() / ("made-" + std::to_string(getpid()) + ".tna");
    write_whole_file(path, *made);
    for (const char* tool : {"unzip", "python3"})
        ASSERT_EQ(std::system((std::string("command -v ") + tool + " >/dev/null").c_str()), 0)
            << tool << " is not installed (scripts/setup test installs it)";
    EXPECT_EQ(std::system(("unzip -tqq " + path.string()).c_str()), 0);
    const fs::path listed = fs::path(path).replace_extension(".txt");
    const std::string python =
        "import sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "assert z.testzip() is None\n"
        "sys.stdout.write(''.join(i.filename + ':' + z.read(i).decode() for i in z.infolist()))\n";
    write_whole_file(listed, "");
    EXPECT_EQ(
        std::system(
            ("python3 -c \"" + python + "\" " + path.string() + " > " + listed.string()).c_str()),
        0);
    EXPECT_EQ(read_whole_file(listed), "zeta.tnf:" + format_sound_line(sounds[0].line) +
                                           "Alpha.tnf:" + format_sound_line(sounds[1].line));
    fs::remove(path);
    fs::remove(listed);
    // The same sounds make the same bytes, whenever they are made: each member's time is
    // 1980-01-01 00:00 in the local header's DOS fields.
    EXPECT_EQ(made->substr(10, 4), std::string("\0\0\x21\0", 4));
    EXPECT_EQ(*make_archive(sounds), *made);
}

// The container's own faults, each made in a good archive of two members.
TEST(Archive, DamagedContainersAreRefused) {
    const fs::path path = fs::temp_directory_path() / ("container-" + std::to_string(getpid()));
    write_zip(path,
              {{"one.tnf", format_sound_line(sound(1))}, {"two.tnf", format_sound_line(sound(2))}});
    const std::string good = read_whole_file(path);
    fs::remove(path);
    const std::size_t central = good.find("PK\x01\x02"), end = good.find("PK\x05\x06");
    const auto changed = [&](std::size_t at, std::string bytes) {
        std::string damaged = good;
        damaged.replace(at, bytes.size(), bytes);
        return damaged;
    };
    const struct {
        const char* what;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"trailing bytes", good + "x", "not a valid archive: bytes follow its end record"},
        // minizip takes the directory's offset as right and the archive as shifted by a byte,
        // so that the local headers are not found where the entries say.
        {"directory moved back", changed(end + 16, std::string(1, good[end + 16] - 1)),
         "\"one.tnf\" cannot be read: its local header is missing or disagrees"},
        {"directory moved on", changed(end + 16, std::string(1, good[end + 16] + 1)),
         "not a valid archive: its end record or central directory is damaged"},
        // The directory's size claims the bytes put between it and the end record.
        {"gap before the end record",
         changed(end + 12, std::string(1, good[end + 12] + 4)).insert(end, "junk"),
         "not a valid archive: its central directory does not end where its end record begins"},
        {"several discs", changed(end + 4, "\x01"),
         "not a valid archive: its end record or central directory is damaged, or spans several "
         "discs"},
        {"no end record", changed(end, "PK\x09"), "not a valid archive: it is not a ZIP file"},
        {"entry damaged", changed(central, "PK\x09"),
         "not a valid archive: the central directory's entry 1 is damaged"},
        {"local header gone", changed(0, "PK\x09"),
         "\"one.tnf\" cannot be read: its local header is missing or disagrees"},
        {"sizes differ", changed(central + 24, "\x07"),
         "\"one.tnf\" cannot be read: its local header is missing or disagrees"},
        {"encrypted", changed(6, "\x01").replace(central + 8, 1, "\x01"),
         "\"one.tnf\" cannot be read: it is encrypted"},
        // Method 7 (tokenizing) is one no reader of ours knows.
        {"unknown method", changed(8, "\x07").replace(central + 10, 1, "\x07"),
         "\"one.tnf\" cannot be read: its compression method 7 is neither stored nor deflated"},
        {"wrong checksum",
         changed(14, std::string(2, '\0')).replace(central + 16, 2, std::string(2, '\0')),
         "\"one.tnf\" cannot be read: its CRC does not match its content"},
        {"damaged data", changed(30 + 7, std::string(4, '\xff')),
         "\"one.tnf\" cannot be read: its compressed data is damaged"},
        // Both headers say the text is shorter than it is: no more than that is read, and the
        // CRC of the whole is not the CRC of that part.
        {"size too small", changed(22, "\x05").replace(central + 24, 1, "\x05"),
         "\"one.tnf\" cannot be read: its CRC does not match its content"},
        {"size too large", changed(22, "\xf0").replace(central + 24, 1, "\xf0"),
         "\"one.tnf\" cannot be read: its compressed data is damaged"},
    };
    for (const auto& c : cases) {
        const auto read = read_archive_bytes(c.bytes, "x.tna");
        EXPECT_FALSE(read) << c.what;
        EXPECT_NE(read.error().find(c.message), std::string::npos)
            << c.what << ": " << read.error();
    }
    EXPECT_TRUE(read_archive_bytes(good, "x.tna"));

    // A writer that streams (bit 3) gives the sizes and the CRC only after the data and in
    // the central directory: the local header's zeros are no disagreement.
    std::string streamed = changed(6, "\x08").replace(central + 8, 1, "\x08");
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
