/*
 * Tests of atomic file replacement, size-limited reading and folder locking, run on real files in
 * a temporary folder that is made for each test and removed after it. The replacement tests write
 * an earlier content, then repeat, break off or block a second write, and check both what the
 * target holds and how many entries its folder has, because a leftover temporary shows only in the
 * count. Error texts are compared as well, so a changed wording fails here. The stop-signal test
 * forks, so that the signal ends a child and not the test run.
 */
#include "files/folder_lock.h"
#include "files/read_file.h"
#include "files/replace_file.h"
#include "testing/files.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace tonbrix;
using tonbrix::testing::read_whole_file;
namespace fs = std::filesystem;

namespace {

struct TempFolder : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        // mkdtemp writes the chosen letters over the X's in place, so it needs a writable string,
        // not a literal.
        std::string name = (fs::temp_directory_path() / "tonbrix-files-XXXXXX").string();
        dir = mkdtemp(name.data());
    }
    void TearDown() override {
        // A test may have taken away the folder's write permission, and without it remove_all
        // could not delete the entries inside.
        fs::permissions(dir, fs::perms::owner_all);
        fs::remove_all(dir);
    }
};

} // namespace

TEST_F(TempFolder, AtomicWriteReplacesAndLeavesNoTemporary) {
    const auto path = dir / "aenq";
    ASSERT_TRUE(write_file_atomically(path, "old\r\n"));
    ASSERT_TRUE(write_file_atomically(path, "/x/new.tna\r\n"));
    EXPECT_EQ(read_whole_file(path), "/x/new.tna\r\n");
    // The one entry is the target itself: a temporary left beside it would make this 2.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(TempFolder, FailedWriteKeepsTheEarlierFile) {
    // Permission bits do not hold root back: the second write would succeed and leave no error to
    // check.
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    const auto path = dir / "sound.tnf";
    ASSERT_TRUE(write_file_atomically(path, "earlier"));
    // Without write permission no entry can be created or renamed in the folder, yet the file
    // itself stays writable. Code that overwrote the file in place would therefore succeed here
    // and fail the test.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    const std::string error = write_file_atomically(path, "later").error();
    EXPECT_NE(error.find("sound.tnf: Permission denied"), std::string::npos) << error;
    EXPECT_EQ(read_whole_file(path), "earlier");
}

TEST_F(TempFolder, WriteIntoMissingFolderNamesThePath) {
    // The folder "no" is what is missing, but the message has to name the file that was asked for.
    const std::string error = write_file_atomically(dir / "no" / "farcname", "x").error();
    EXPECT_NE(error.find("farcname: No such file or directory"), std::string::npos) << error;
}

TEST_F(TempFolder, SmallFileReading) {
    const auto path = dir / "flist.tmp";
    ASSERT_TRUE(write_file_atomically(path, "siren\r\ndendofit\r\n"));
    // The text is 17 bytes, 7 and 10 with the line ends, so a limit of 100 lets it through and a
    // limit of 10 refuses it instead of cutting it short.
    EXPECT_EQ(*read_small_file(path, 100), "siren\r\ndendofit\r\n");
    EXPECT_EQ(read_small_file(path, 10).error(), path.string() + ": file is larger than 10 bytes");
    EXPECT_EQ(read_small_file(dir / "absent", 10).error(),
              (dir / "absent").string() + ": No such file or directory");
    EXPECT_FALSE(read_small_file(dir, 10)); // a folder
}

// Counts the direct entries of a folder, subfolders and links included, without descending into
// them.
std::size_t files_in(const fs::path& folder) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST_F(TempFolder, ReplacingFollowsASymlinkToItsTarget) {
    fs::create_directory(dir / "real");
    ASSERT_TRUE(write_file_atomically(dir / "real" / "a.tna", "earlier"));
    // Relative link targets are resolved from the folder that holds the link, not from the working
    // directory. The second link names a file that does not exist until the write makes it.
    fs::create_symlink("real/a.tna", dir / "link.tna");
    fs::create_symlink("real/new.tna", dir / "dangling.tna");

    ASSERT_TRUE(write_file_atomically(dir / "link.tna", "later"));
    ASSERT_TRUE(write_file_atomically(dir / "dangling.tna", "made"));
    EXPECT_TRUE(fs::is_symlink(dir / "link.tna"));
    EXPECT_TRUE(fs::is_symlink(dir / "dangling.tna"));
    EXPECT_EQ(read_whole_file(dir / "real" / "a.tna"), "later");
    EXPECT_EQ(read_whole_file(dir / "real" / "new.tna"), "made");
    // These are a.tna and new.tna; a temporary left next to either target would make it 3.
    EXPECT_EQ(files_in(dir / "real"), 2u);
}

TEST_F(TempFolder, ReplacingKeepsTheEarlierPermissions) {
    // A fixed mask makes the mode of a new file predictable: 0666 less 022 is the 0644 expected at
    // the end. It also gives the 0666 case its point, as a replacement merely created under this
    // mask would come out as 0644.
    const mode_t mask = ::umask(022);
    for (const mode_t mode : {0600, 0666, 0640}) {
        const auto path = (dir / "p").concat(std::to_string(mode)); // p384, p438, ...
        ASSERT_TRUE(write_file_atomically(path, "earlier"));
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        ASSERT_TRUE(write_file_atomically(path, "later"));
        struct stat status {};
        ASSERT_EQ(::stat(path.c_str(), &status), 0);
        // st_mode also holds the file type; 07777 keeps just the permission, set-id and sticky
        // bits.
        EXPECT_EQ(status.st_mode & 07777, mode);
    }
    ASSERT_TRUE(write_file_atomically(dir / "new", "x"));
    struct stat status {};
    ASSERT_EQ(::stat((dir / "new").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0644u);
    ::umask(mask);
}

// A folder, a FIFO or a device where a file is expected: never replaced, never waited on.
TEST_F(TempFolder, OnlyRegularFilesAreReplacedOrRead) {
    fs::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    // Through the link, the message must carry the link's own path but the kind of its target.
    fs::create_symlink("fifo", dir / "to_fifo");
    const std::pair<fs::path, const char*> cases[] = {
        {dir / "folder", "is a folder"},
        {dir / "fifo", "is a FIFO"},
        {dir / "to_fifo", "is a FIFO"},
        {"/dev/null", "is a device"},
    };
    for (const auto& [path, kind] : cases) {
        // Opening a FIFO whose other end nobody holds normally blocks, so code that waited would
        // hang in this loop instead of failing a check.
        const Result<FileReplacement> replacement = FileReplacement::begin(path);
        EXPECT_EQ(replacement.error(), path.string() + ": " + kind + ", not a regular file");
        const Result<std::string> read = read_small_file(path, 100);
        EXPECT_FALSE(read);
        EXPECT_EQ(read.error(), path.string() + ": " + kind + ", not a regular file");
    }
    // The folder, the FIFO and the link made above: the refusals left no temporary behind.
    EXPECT_EQ(files_in(dir), 3u);
    EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
}

TEST_F(TempFolder, AnAbandonedOrStoppedReplacementLeavesNothing) {
    const auto path = dir / "sounds.tna";
    ASSERT_TRUE(write_file_atomically(path, "earlier"));
    {
        // Never completed: the end of this block destroys the replacement, and that alone has to
        // remove the half-written temporary.
        Result<FileReplacement> abandoned = FileReplacement::begin(path);
        ASSERT_TRUE(abandoned) << abandoned.error();
        ASSERT_TRUE(abandoned->write("half"));
    }
    EXPECT_EQ(files_in(dir), 1u);

    for (const int number : {SIGINT, SIGTERM, SIGHUP}) {
        // Each signal gets its own child. The child leaves by _exit and never returns, since
        // returning would run the remaining tests a second time; status 2 marks a failed
        // preparation, 0 a signal that did not end it.
        const pid_t pid = fork();
        if (pid == 0) {
            remove_temporaries_on_stop_signals();
            Result<FileReplacement> begun = FileReplacement::begin(path);
            if (!begun)
                _exit(2);
            // A moved replacement is still removed on a signal.
            std::vector<FileReplacement> stopped;
            stopped.push_back(std::move(*begun));
            if (!stopped.front().write("half"))
                _exit(2);
            std::raise(number);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // The child must die of the signal itself. A handler that cleaned up and then exited
        // normally would hide from the parent that the run was stopped.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == number) << status;
        EXPECT_EQ(files_in(dir), 1u);
        EXPECT_EQ(read_whole_file(path), "earlier");
    }
}

// Two holders in one process conflict too: flock belongs to each open of the folder.
TEST_F(TempFolder, AFolderLockIsHeldUntilItsHolderEnds) {
    const std::string missing = (dir / "missing").string();
    EXPECT_EQ(FolderLock::take(dir / "missing", std::chrono::seconds(0)).error(),
              "cannot lock " + missing + ": No such file or directory");
    // Declared outside the block so that the lock outlives the object it was moved from, whose
    // destructor must not release it.
    std::vector<FolderLock> holders;
    {
        Result<FolderLock> first = FolderLock::take(dir, std::chrono::seconds(0));
        ASSERT_TRUE(first) << first.error();
        holders.push_back(std::move(*first)); // a moved lock is still held
    }
    EXPECT_EQ(FolderLock::take(dir, std::chrono::seconds(0)).error(),
              dir.string() + " stayed in use by another run for 0 seconds");
    // Destroying the holder is what frees the folder, so the next take succeeds even with no time
    // to wait.
    holders.clear();
    EXPECT_TRUE(FolderLock::take(dir, std::chrono::seconds(0)));
}
