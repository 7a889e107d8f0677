/*
 * Runs atomic file replacement, the small-file readers and the folder lock against the real file
 * system, and checks what is left on disc as well as the error texts. The fixture makes a fresh
 * folder before a test and deletes it afterwards. Several tests count the entries in a folder,
 * because a temporary file left behind shows up as one too many. The user running them matters:
 * root passes permission checks, so one test is skipped for root, while another needs root to hand
 * links to a second user. The signal test forks, so the handlers and the death by signal stay in
 * the child.
 */
#include "files/folder_lock.h"
#include "files/read_file.h"
#include "files/replace_file.h"
#include "testing/files.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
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
        // mkdtemp overwrites the six X's in place, so it needs a writable buffer and not a
        // literal. It creates the folder with mode 0700, so dir starts out as a folder that nobody
        // else may write in.
        std::string name = (fs::temp_directory_path() / "tonbrix-files-XXXXXX").string();
        dir = mkdtemp(name.data());
    }
    void TearDown() override {
        // A test may have taken away write permission on dir, and without it an ordinary user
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
    // The one entry is the target itself; a temporary file that outlived either write would make
    // it two.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(TempFolder, FailedWriteKeepsTheEarlierFile) {
    // Permission bits do not stop root from creating entries, so the write below would succeed.
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    const auto path = dir / "sound.tnf";
    ASSERT_TRUE(write_file_atomically(path, "earlier"));
    // Read and execute without write still lets the file be found and read, but no entry can be
    // created beside it. The file's own mode is unchanged, so writing into it in place would still
    // work; the failure shows that the replacement goes through the folder.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    const std::string error = write_file_atomically(path, "later").error();
    EXPECT_NE(error.find("sound.tnf: Permission denied"), std::string::npos) << error;
    EXPECT_EQ(read_whole_file(path), "earlier");
}

TEST_F(TempFolder, WriteIntoMissingFolderNamesThePath) {
    // The folder "no" is what is missing, yet the message must end in the name of the file the
    // caller asked for.
    const std::string error = write_file_atomically(dir / "no" / "farcname", "x").error();
    EXPECT_NE(error.find("farcname: No such file or directory"), std::string::npos) << error;
}

TEST_F(TempFolder, SmallFileReading) {
    const auto path = dir / "flist.tmp";
    // The content is 17 bytes: 7 for the first line and 10 for the second. The limit of 100 lets
    // it through and the limit of 10 refuses it.
    ASSERT_TRUE(write_file_atomically(path, "siren\r\ndendofit\r\n"));
    EXPECT_EQ(*read_small_file(path, 100), "siren\r\ndendofit\r\n");
    EXPECT_EQ(read_small_file(path, 10).error(), path.string() + ": file is larger than 10 bytes");
    EXPECT_EQ(read_small_file(dir / "absent", 10).error(),
              (dir / "absent").string() + ": No such file or directory");
    EXPECT_FALSE(read_small_file(dir, 10)); // a folder
}

// Counts the direct entries of a folder without descending. Links, FIFOs and subfolders count as
// one each, and "." and ".." are left out.
std::size_t files_in(const fs::path& folder) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST_F(TempFolder, ReplacingFollowsASymlinkToItsTarget) {
    fs::create_directory(dir / "real");
    ASSERT_TRUE(write_file_atomically(dir / "real" / "a.tna", "earlier"));
    // A relative link is resolved from the folder that holds it, here dir, and not from the
    // working directory.
    fs::create_symlink("real/a.tna", dir / "link.tna");
    fs::create_symlink("real/new.tna", dir / "dangling.tna");

    ASSERT_TRUE(write_file_atomically(dir / "link.tna", "later"));
    ASSERT_TRUE(write_file_atomically(dir / "dangling.tna", "made"));
    EXPECT_TRUE(fs::is_symlink(dir / "link.tna"));
    EXPECT_TRUE(fs::is_symlink(dir / "dangling.tna"));
    EXPECT_EQ(read_whole_file(dir / "real" / "a.tna"), "later");
    EXPECT_EQ(read_whole_file(dir / "real" / "new.tna"), "made");
    // The temporary file is made beside the target and not beside the link, so a leftover would
    // appear here next to a.tna and new.tna.
    EXPECT_EQ(files_in(dir / "real"), 2u);
}

TEST_F(TempFolder, ReplacingKeepsTheEarlierPermissions) {
    // The umask is fixed so that the result for a new file is known: 0666 less 022 is 0644. It
    // also makes the 0666 case below telling, since applying the umask to a replacement would turn
    // that into 0644 as well.
    const mode_t mask = ::umask(022);
    for (const mode_t mode : {0600, 0666, 0640}) {
        const auto path = (dir / "p").concat(std::to_string(mode)); // p384, p438, ...
        ASSERT_TRUE(write_file_atomically(path, "earlier"));
        // chmod is not subject to the umask, so the file gets exactly this mode before it is
        // replaced.
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        ASSERT_TRUE(write_file_atomically(path, "later"));
        struct stat status {};
        ASSERT_EQ(::stat(path.c_str(), &status), 0);
        // The mask drops the file type bits and keeps the permission bits together with setuid,
        // setgid and sticky.
        EXPECT_EQ(status.st_mode & 07777, mode);
    }
    ASSERT_TRUE(write_file_atomically(dir / "new", "x"));
    struct stat status {};
    ASSERT_EQ(::stat((dir / "new").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0644u);
    ::umask(mask);
}

// A file of our own is never written through a link planted in its place, nor in a folder that
// others may write in; it is made and replaced as any other.
TEST_F(TempFolder, OwnFilesFollowNoSymlinkAndNeedAPrivateFolder) {
    // "private" is a regular file beside the folder "own", and it stands for content that a link
    // must not reach. The folder gets 0777 less the umask, so the writes that succeed below count
    // on a umask such as 022.
    const fs::path own = dir / "own", elsewhere = dir / "private";
    fs::create_directory(own);
    ASSERT_TRUE(write_file_atomically(elsewhere, "hers"));
    fs::create_symlink(elsewhere, own / "flist.tmp");
    fs::create_symlink(dir / "new", own / "1"); // dangling: would make a file elsewhere
    for (const char* name : {"flist.tmp", "1"}) {
        const fs::path path = own / name;
        EXPECT_EQ(write_file_atomically(path, "x", Durability::unsynced, Origin::own).error(),
                  path.string() + ": is a symbolic link, not a regular file");
        EXPECT_EQ(FileReplacement::begin(path, Origin::own).error(),
                  path.string() + ": is a symbolic link, not a regular file");
        EXPECT_EQ(read_own_file(path, 100).error(),
                  path.string() + ": is a symbolic link, not a regular file");
        EXPECT_TRUE(fs::is_symlink(path));
    }
    EXPECT_EQ(read_whole_file(elsewhere), "hers");
    EXPECT_FALSE(fs::exists(dir / "new"));
    EXPECT_EQ(*read_own_file(elsewhere, 100), "hers");

    ASSERT_TRUE(write_file_atomically(own / "aenq", "a", Durability::unsynced, Origin::own));
    ASSERT_TRUE(write_file_atomically(own / "aenq", "b", Durability::unsynced, Origin::own));
    EXPECT_EQ(read_whole_file(own / "aenq"), "b");
    // The two links and aenq; the refused attempts and the two writes have added nothing else.
    EXPECT_EQ(files_in(own), 3u);

    // The modes open the folder to group and others, to the group alone, and to others alone, so
    // testing just one of the two write bits would let a case through.
    for (const mode_t loose : {0777, 0770, 0703}) {
        ASSERT_EQ(::chmod(own.c_str(), loose), 0);
        EXPECT_EQ(
            write_file_atomically(own / "aenq", "c", Durability::unsynced, Origin::own).error(),
            own.string() + ": the folder may be written by other users");
        EXPECT_EQ(check_private_folder(own).error(),
                  own.string() + ": the folder may be written by other users");
    }
    EXPECT_EQ(read_whole_file(own / "aenq"), "b");
    // Others may list and enter the folder at 0755 but not write in it, and that is enough for it
    // to count as private.
    ASSERT_EQ(::chmod(own.c_str(), 0755), 0);
    EXPECT_TRUE(check_private_folder(own));
    if (geteuid() == 0) { // only root can give the folder to another user
        // The mode stays 0755, so the ownership alone has to cause this refusal.
        ASSERT_EQ(::chown(own.c_str(), 65534, 65534), 0);
        EXPECT_EQ(
            write_file_atomically(own / "aenq", "c", Durability::unsynced, Origin::own).error(),
            own.string() + ": the folder belongs to another user");
    }
    // A chosen file still follows its link.
    ASSERT_TRUE(write_file_atomically(own / "flist.tmp", "chosen"));
    // The link refused above for Origin::own is followed for a chosen file. This holds even when
    // the folder has just gone to another user, because at 0755 neither group nor others may write
    // in it.
    EXPECT_EQ(read_whole_file(elsewhere), "chosen");
}

// A file the program names in a folder the user chose is never followed through a link, in a
// folder that others may write in as in any; a regular file there is replaced as ever.
TEST_F(TempFolder, NamedFilesFollowNoSymlinkInAnyFolder) {
    const fs::path shared = dir / "shared";
    fs::create_directory(shared);
    // Set with chmod because the mode from create_directory is cut by the umask. The result is
    // open to all with the sticky bit, as /tmp is.
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    ASSERT_TRUE(write_file_atomically(dir / "mine", "private"));
    fs::create_symlink(dir / "mine", shared / "siren.wav");
    fs::create_symlink(dir / "made", shared / "coin.wav");
    fs::create_directory(shared / "laser.wav");
    const std::pair<const char*, const char*> refused[] = {
        {"siren.wav", "is a symbolic link"},
        {"coin.wav", "is a symbolic link"},
        {"laser.wav", "is a folder"},
    };
    for (const auto& [name, kind] : refused) {
        const fs::path path = shared / name;
        const std::string said = path.string() + ": " + kind + ", not a regular file";
        // The check made ahead and the replacement itself must refuse with the same text, so a
        // caller that checks several files first reports the same reason.
        EXPECT_EQ(check_named_file(path).error(), said);
        EXPECT_EQ(FileReplacement::begin(path, Origin::named).error(), said);
    }
    EXPECT_EQ(read_whole_file(dir / "mine"), "private");
    EXPECT_FALSE(fs::exists(dir / "made"));

    // An absent file passes the check, and after the first write the same name passes as a regular
    // file.
    EXPECT_TRUE(check_named_file(shared / "low.wav"));
    ASSERT_TRUE(
        write_file_atomically(shared / "low.wav", "a", Durability::unsynced, Origin::named));
    EXPECT_TRUE(check_named_file(shared / "low.wav"));
    ASSERT_TRUE(
        write_file_atomically(shared / "low.wav", "b", Durability::unsynced, Origin::named));
    EXPECT_EQ(read_whole_file(shared / "low.wav"), "b");
}

// A link the user named is followed where the kernel's protected_symlinks rule would follow
// it, in every folder others may write in: there, only a link of the user's or of the folder
// owner's. Another user's links are made with lchown, which takes root.
TEST_F(TempFolder, AChosenFilesLinkIsFollowedOnlyAsTheKernelWould) {
    if (geteuid() != 0) {
        // Under CI a skip could go unnoticed, so lacking root counts as a failure there.
        if (std::getenv("CI"))
            FAIL() << "needs root to give links to another user";
        GTEST_SKIP() << "needs root to give links to another user";
    }
    constexpr uid_t other = 65534;
    const uid_t me = geteuid();
    struct Case {
        mode_t folder_mode;
        uid_t folder_owner, link_owner;
        bool followed;
    };
    // The test runs as root here, so me is root and other is the second user. A link is refused
    // when group or others may write in the folder and the link belongs neither to me nor to the
    // folder's owner.
    const Case cases[] = {
        {01777, me, other, false},   // /tmp, another user's link
        {0777, me, other, false},    // open to all without the sticky bit
        {0770, me, other, false},    // open to the group
        {0703, me, other, false},    // open to others alone
        {0755, me, other, true},     // nobody else writes here: as the user's own
        {01777, other, other, true}, // the folder owner's link, as root's in /tmp
        {01777, me, me, true},       // the user's own link
    };
    const fs::path target = dir / "target.tna";
    const fs::path shared = dir / "shared";
    for (const Case& c : cases) {
        // The mode is printed in decimal, so 01777 shows up as 1023 and 0755 as 493.
        SCOPED_TRACE(std::to_string(c.folder_mode) + " " + std::to_string(c.link_owner));
        // Owner, mode and links differ from case to case, so the folder is built anew, and the
        // target is set back to "earlier" to undo a followed write.
        fs::remove_all(shared);
        ASSERT_TRUE(write_file_atomically(target, "earlier"));
        fs::create_directory(shared);
        fs::create_symlink(target, shared / "bank.tna");
        fs::create_symlink(dir / "made.tna", shared / "dangling.tna");
        // lchown changes the link itself; chown would follow it, changing the target's owner or
        // failing on the dangling one.
        for (const char* name : {"bank.tna", "dangling.tna"})
            ASSERT_EQ(::lchown((shared / name).c_str(), c.link_owner, c.link_owner), 0);
        ASSERT_EQ(::chown(shared.c_str(), c.folder_owner, c.folder_owner), 0);
        ASSERT_EQ(::chmod(shared.c_str(), c.folder_mode), 0);
        for (const char* name : {"bank.tna", "dangling.tna"}) {
            const fs::path link = shared / name;
            const Status written = write_file_atomically(link, "later");
            EXPECT_EQ(written.error(), c.followed ? std::string()
                                                  : link.string() +
                                                        ": a symbolic link of another user's in a "
                                                        "folder others may write in, not followed");
            EXPECT_TRUE(fs::is_symlink(link));
        }
        EXPECT_EQ(read_whole_file(target), c.followed ? "later" : "earlier");
        EXPECT_EQ(fs::exists(dir / "made.tna"), c.followed);
        // Makes the dangling link dangle again for the next case. Removing a file that is absent
        // is no error, so the refused cases pass through here too.
        fs::remove(dir / "made.tna");
    }
    // A link of the user's own that leads through another user's link is refused at that one.
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    // Reuses the folder and the link left by the last case, where the link was the user's own, and
    // gives the link to the other user.
    ASSERT_EQ(::lchown((shared / "bank.tna").c_str(), other, other), 0);
    ASSERT_EQ(::chown(shared.c_str(), me, me), 0);
    fs::create_symlink(shared / "bank.tna", dir / "mine.tna");
    // The message names the second link, where the chain was refused, and not mine.tna, the path
    // that was asked for.
    EXPECT_EQ(write_file_atomically(dir / "mine.tna", "later").error(),
              (shared / "bank.tna").string() +
                  ": a symbolic link of another user's in a folder others may write in, not "
                  "followed");
}

// A folder, a FIFO or a device where a file is expected: never replaced, never waited on.
TEST_F(TempFolder, OnlyRegularFilesAreReplacedOrRead) {
    fs::create_directory(dir / "folder");
    // Nothing opens the other end of this FIFO, so a plain blocking open of it would hang the
    // test.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_symlink("fifo", dir / "to_fifo");
    const std::pair<fs::path, const char*> cases[] = {
        {dir / "folder", "is a folder"},
        {dir / "fifo", "is a FIFO"},
        {dir / "to_fifo", "is a FIFO"},
        {"/dev/null", "is a device"},
    };
    for (const auto& [path, kind] : cases) {
        const Result<FileReplacement> replacement = FileReplacement::begin(path);
        // For to_fifo the kind is that of the link's target, but the path in the message is the
        // one the caller gave.
        EXPECT_EQ(replacement.error(), path.string() + ": " + kind + ", not a regular file");
        const Result<std::string> read = read_small_file(path, 100);
        EXPECT_FALSE(read);
        EXPECT_EQ(read.error(), path.string() + ": " + kind + ", not a regular file");
    }
    EXPECT_EQ(files_in(dir), 3u);
    EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
}

TEST_F(TempFolder, AnAbandonedOrStoppedReplacementLeavesNothing) {
    const auto path = dir / "sounds.tna";
    ASSERT_TRUE(write_file_atomically(path, "earlier"));
    {
        // Ends uncommitted at the closing brace, so its destructor has to do the clearing up.
        Result<FileReplacement> abandoned = FileReplacement::begin(path);
        ASSERT_TRUE(abandoned) << abandoned.error();
        ASSERT_TRUE(abandoned->write("half"));
    }
    EXPECT_EQ(files_in(dir), 1u);

    for (const int number : {SIGINT, SIGTERM, SIGHUP}) {
        // The child installs the handlers and dies by the signal, which leaves the test process as
        // it was. It exits with 2 if the setup fails, and with 0 if it survives the signal.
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
            // A death by signal runs no destructors, so the handler has to remove the temporary
            // file of the replacement held in the vector.
            std::raise(number);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // Requires death by this very signal; either of the child's own exits fails here.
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
    std::vector<FolderLock> holders;
    {
        // With a wait of zero seconds, a lock that is taken is reported at once, which keeps the
        // test quick.
        Result<FolderLock> first = FolderLock::take(dir, std::chrono::seconds(0));
        ASSERT_TRUE(first) << first.error();
        holders.push_back(std::move(*first)); // a moved lock is still held
    }
    // The moved-from object has been destroyed by now, and that must not have released the lock
    // that the vector holds.
    EXPECT_EQ(FolderLock::take(dir, std::chrono::seconds(0)).error(),
              dir.string() + " stayed in use by another run for 0 seconds");
    // Destroying the holder releases the lock, so the next attempt succeeds.
    holders.clear();
    EXPECT_TRUE(FolderLock::take(dir, std::chrono::seconds(0)));
}
