/*
 * Checks the atomic writer, the bounded reader, first_line and ToolFolder against real files. The
 * TempFolder fixture gives each test a new folder and removes it afterwards, so no test depends on
 * another's files.
 */
#include "tools/text_file.h"
#include "tools/tool_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace tonbrix;
namespace fs = std::filesystem;

namespace {

struct TempFolder : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        // mkdtemp needs a name ending in six X characters and overwrites them in place, so it gets
        // the string's own buffer.
        std::string name = (fs::temp_directory_path() / "tonbrix-text-XXXXXX").string();
        dir = mkdtemp(name.data());
    }
    void TearDown() override {
        // FailedWriteKeepsTheEarlierFile takes write permission away; without it remove_all could
        // not delete the files inside.
        fs::permissions(dir, fs::perms::owner_all);
        fs::remove_all(dir);
    }
};

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace

TEST_F(TempFolder, AtomicWriteReplacesAndLeavesNoTemporary) {
    const auto path = dir / "aenq";
    ASSERT_EQ(write_file_atomically(path, exchange_line("old")), "");
    ASSERT_EQ(write_file_atomically(path, exchange_line("/x/new.tna")), "");
    EXPECT_EQ(slurp(path), "/x/new.tna\r\n");
    // A count of 1 means that only aenq is left and both temporary files were renamed onto it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(TempFolder, FailedWriteKeepsTheEarlierFile) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    const auto path = dir / "sound.tnf";
    ASSERT_EQ(write_file_atomically(path, "earlier"), "");
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    const std::string error = write_file_atomically(path, "later");
    // The colon straight after the name shows that the message gives the target path, not the
    // temporary file that could not be made.
    EXPECT_NE(error.find("sound.tnf: Permission denied"), std::string::npos) << error;
    EXPECT_EQ(slurp(path), "earlier");
}

TEST_F(TempFolder, WriteIntoMissingFolderNamesThePath) {
    const std::string error = write_file_atomically(dir / "no" / "farcname", "x");
    EXPECT_NE(error.find("farcname: No such file or directory"), std::string::npos) << error;
}

TEST_F(TempFolder, SmallFileReading) {
    const auto path = dir / "flist.tmp";
    ASSERT_EQ(write_file_atomically(path, "siren\r\ndendofit\r\n"), "");
    // The file holds 17 bytes, so a limit of 100 passes it and a limit of 10 refuses it.
    EXPECT_EQ(read_small_file(path, 100).text, "siren\r\ndendofit\r\n");
    EXPECT_FALSE(read_small_file(path, 10).text);
    EXPECT_FALSE(read_small_file(dir / "absent", 10).text);
    EXPECT_FALSE(read_small_file(dir, 10).text); // a folder
    EXPECT_EQ(first_line("a b\r\nc"), "a b");
    EXPECT_EQ(first_line("only"), "only");
}

TEST_F(TempFolder, FoldersAreMadeWhenMissing) {
    const ToolFolder folder(dir / "tonbrix");
    EXPECT_TRUE(folder.make_folders());
    EXPECT_TRUE(fs::is_directory(folder.arc()));
    EXPECT_TRUE(fs::is_directory(folder.tmp()));
    EXPECT_EQ(folder.member(12), dir / "tonbrix" / "tmp" / "12");
    // Folders cannot be created under /proc, not even by root.
    EXPECT_FALSE(ToolFolder("/proc/nonexistent").make_folders());
}
