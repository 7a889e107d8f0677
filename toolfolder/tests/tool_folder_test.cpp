/*
 * Drives ToolFolder over real folders in a temporary place: which layout a program's path gives,
 * where the user's and the exchange folders fall, and how make_folders makes, repairs or refuses
 * them. The Layout fixture saves the environment before a test and restores it afterwards, since
 * of_program reads HOME and the XDG variables. The executables themselves need not exist, because
 * of_program looks only at the path and at the folders around it.
 */
#include "toolfolder/tool_folder.h"

#include "testing/files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace tonbrix;
using tonbrix::testing::write_whole_file;
namespace fs = std::filesystem;

namespace {

// These repeat the places that tool_folder.cpp keeps to itself, so the two files must change
// together.
const fs::path tools_place = fs::path(TONBRIX_INSTALL_LIBEXECDIR) / "tonbrix";
const fs::path shared_place = fs::path(TONBRIX_INSTALL_DATADIR) / "tonbrix";

// A temporary folder, and the user's environment as each case sets it.
struct Layout : ::testing::Test {
    fs::path dir;
    // No value means that the variable was not set, which TearDown restores by unsetting it; an
    // empty string would be a different state.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;

    void SetUp() override {
        // mkdtemp writes the final name over the X's in place, so it needs a string of our own
        // that it may change.
        std::string name = (fs::temp_directory_path() / "tonbrix-layout-XXXXXX").string();
        dir = mkdtemp(name.data());
        for (const char* variable : {"HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) {
            const char* value = std::getenv(variable);
            // The value is copied because a later setenv may invalidate what getenv pointed to.
            saved.emplace_back(variable, value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    void TearDown() override {
        for (const auto& [variable, value] : saved)
            set(variable.c_str(), value);
        fs::remove_all(dir);
    }

    static void set(const char* variable, const std::optional<std::string>& value) {
        if (value)
            setenv(variable, value->c_str(), 1);
        else
            unsetenv(variable);
    }

    // An installed tree under prefix, as the package lays it out.
    fs::path install_tree(const fs::path& prefix) {
        // of_program takes a prefix as installed only when the tools' and the shared folder both
        // exist under it, so empty folders are enough here.
        for (const fs::path& place : {fs::path(TONBRIX_INSTALL_BINDIR), tools_place, shared_place})
            fs::create_directories(prefix / place);
        return prefix;
    }

    // The editor's layout of an installed tree, its user's folders under dir/data and dir/run.
    ToolFolder installed_with_folders() {
        const fs::path prefix = install_tree(dir / "usr");
        set("XDG_DATA_HOME", (dir / "data").string());
        set("XDG_RUNTIME_DIR", private_folder("run").string());
        // The variables are set before this call because of_program reads them while it builds the
        // layout; the paths are then stored, and later changes do not move them.
        return ToolFolder::of_program(prefix / TONBRIX_INSTALL_BINDIR / "tonbrix");
    }

    fs::path private_folder(const std::string& name) {
        const fs::path folder = dir / name;
        fs::create_directory(folder);
        // The umask may cut the mode given at creation, so the mode is set outright afterwards. A
        // portable root needs this, as make_folders refuses one that others may write in.
        fs::permissions(folder, fs::perms::owner_all);
        return folder;
    }
};

mode_t mode_of(const fs::path& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    // The mask drops the file type and keeps the permission bits with set-user, set-group and
    // sticky, so a private folder compares as 0700 and not as 040700.
    return info.st_mode & 07777;
}

TEST_F(Layout, PortableKeepsEverythingInTheEditorsFolder) {
    fs::create_directories(dir / "bin"); // a folder named bin alone is no installed tree
    // Even where bin is the installed editor's place, dir holds neither the tools' nor the shared
    // folder, so of_program falls back to the portable layout.
    for (const fs::path& root : {dir, dir / "bin"}) {
        const ToolFolder folder = ToolFolder::of_program(root / "tonbrix");
        EXPECT_FALSE(folder.installed());
        EXPECT_EQ(folder.tonegen(), root / "tonegen");
        EXPECT_EQ(folder.packls(), root / "packls");
        EXPECT_EQ(folder.packmk(), root / "packmk");
        EXPECT_EQ(folder.samples(), root / "samples.tna");
        EXPECT_EQ(folder.archive("mine"), root / "mine.tna");
        EXPECT_EQ(folder.arc(), root / "arc");
        EXPECT_EQ(folder.aenq(), root / "tmp" / "aenq");
        EXPECT_EQ(folder.flist(), root / "tmp" / "flist.tmp");
        EXPECT_EQ(folder.member(12), root / "tmp" / "12");
        EXPECT_EQ(folder.marker(), root / "tmp" / "tmp");
        EXPECT_EQ(folder.farcname(), root / "tmp" / "farcname");
        // The play file stays in the editor's working folder, which the synthesizer shares.
        EXPECT_EQ(folder.play_folder(), fs::current_path());
        EXPECT_EQ(folder.play_path(), fs::current_path() / "snd.tmp");
    }
}

TEST_F(Layout, InstalledTreeIsFoundTheSameFromTheEditorAndTheTools) {
    const fs::path prefix = install_tree(dir / "usr");
    set("XDG_DATA_HOME", (dir / "data").string());
    set("XDG_RUNTIME_DIR", private_folder("run").string());
    // With a runtime folder of the user's own, the exchange folder lies under it and not under the
    // data folder.
    const fs::path tools = prefix / tools_place, exchange = dir / "run" / "tonbrix" / "tmp";

    const ToolFolder editor = ToolFolder::of_program(prefix / TONBRIX_INSTALL_BINDIR / "tonbrix");
    ASSERT_TRUE(editor.installed());
    EXPECT_EQ(editor.tonegen(), tools / "tonegen");
    EXPECT_EQ(editor.packls(), tools / "packls");
    EXPECT_EQ(editor.packmk(), tools / "packmk");
    EXPECT_EQ(editor.samples(), prefix / shared_place / "samples.tna");
    EXPECT_EQ(editor.archive("mine"), dir / "data" / "tonbrix" / "mine.tna");
    EXPECT_EQ(editor.arc(), dir / "data" / "tonbrix" / "arc");
    EXPECT_EQ(editor.aenq(), exchange / "aenq");
    EXPECT_EQ(editor.flist(), exchange / "flist.tmp");
    EXPECT_EQ(editor.play_folder(), exchange);
    EXPECT_EQ(editor.play_path(), exchange / "snd.tmp");

    // The tools start from another folder than the editor but must strip back to the same prefix.
    // Were the libexec place "libexec", usr/libexec/tonbrix would lose tonbrix, then libexec, and
    // leave usr.
    for (const char* tool : {"tonegen", "packls", "packmk"}) {
        const ToolFolder found = ToolFolder::of_program(tools / tool);
        EXPECT_TRUE(found.installed()) << tool;
        EXPECT_EQ(found.tonegen(), editor.tonegen()) << tool;
        EXPECT_EQ(found.samples(), editor.samples()) << tool;
        EXPECT_EQ(found.data(), editor.data()) << tool;
        EXPECT_EQ(found.tmp(), editor.tmp()) << tool;
    }

    // A tree moved elsewhere finds itself in its new place.
    fs::rename(prefix, dir / "moved");
    EXPECT_EQ(ToolFolder::of_program(dir / "moved" / TONBRIX_INSTALL_BINDIR / "tonbrix").packls(),
              dir / "moved" / tools_place / "packls");
}

TEST_F(Layout, UserFoldersFallBackWhereTheSessionGivesNone) {
    const fs::path prefix = install_tree(dir / "usr");
    // Another user's runtime folder, such as one kept through su, is never taken.
    fs::path others = "/";
    // The root folder belongs to root, so for an ordinary user it already is another user's. When
    // the test itself runs as root it would be its own, and a folder given to user 65534 is used
    // instead.
    if (geteuid() == 0) {
        others = private_folder("others");
        ASSERT_EQ(chown(others.c_str(), 65534, 65534), 0);
    }
    const fs::path home = dir / "home", own_data = dir / "data" / "tonbrix";
    const fs::path home_data = home / ".local" / "share" / "tonbrix";
    // The first four rows give a runtime folder that is unset, absent, relative or another user's,
    // and the exchange folder falls back to tmp under the data folder each time. In the last two,
    // an unset or relative XDG_DATA_HOME leads to .local/share under HOME.
    const struct {
        std::optional<std::string> data_home, runtime;
        fs::path data, exchange;
    } cases[] = {
        {(dir / "data").string(), std::nullopt, own_data, own_data / "tmp"},
        {(dir / "data").string(), (dir / "absent").string(), own_data, own_data / "tmp"},
        {(dir / "data").string(), "relative/run", own_data, own_data / "tmp"},
        {(dir / "data").string(), others.string(), own_data, own_data / "tmp"},
        {std::nullopt, std::nullopt, home_data, home_data / "tmp"},
        {"relative/data", std::nullopt, home_data, home_data / "tmp"},
    };
    set("HOME", home.string());
    for (const auto& c : cases) {
        set("XDG_DATA_HOME", c.data_home);
        set("XDG_RUNTIME_DIR", c.runtime);
        // Built anew for each row, since the environment is read only at this point.
        const ToolFolder folder = ToolFolder::of_program(prefix / tools_place / "packmk");
        const std::string shown =
            c.data_home.value_or("(none)") + " " + c.runtime.value_or("(none)");
        EXPECT_EQ(folder.data(), c.data) << shown;
        EXPECT_EQ(folder.tmp(), c.exchange) << shown;
    }
}

TEST_F(Layout, FoldersAreMadeForTheUserAlone) {
    const ToolFolder installed = installed_with_folders();
    ASSERT_TRUE(installed.make_folders()) << installed.make_folders().error();
    // The data folder's parent is not among the folders the layout calls its own; it is private
    // because make_folder also gives the missing parents it makes mode 0700.
    for (const fs::path& made : {dir / "data", installed.data(), installed.arc(),
                                 dir / "run" / "tonbrix", installed.tmp()})
        EXPECT_EQ(mode_of(made), 0700u) << made;
    EXPECT_TRUE(installed.make_folders()); // once made, they stay

    const ToolFolder portable(private_folder("tonbrix")); // the program's folder
    EXPECT_TRUE(portable.make_folders());
    EXPECT_TRUE(fs::is_directory(portable.arc()));
    EXPECT_TRUE(fs::is_directory(portable.tmp()));
    // The portable root is checked before anything is made, so the error is the check's own and
    // lacks the "cannot make the folder" of make_folder.
    EXPECT_EQ(ToolFolder("/proc/nonexistent").make_folders().error(),
              "/proc/nonexistent: No such file or directory");
    write_whole_file(dir / "file", "not a folder");
    EXPECT_EQ(ToolFolder(dir / "file").make_folders().error(),
              (dir / "file").string() + ": Not a directory");
}

// Others who may write in a folder we write into could plant links or files there: a folder
// the layout makes is made private again, the portable root (the program's) is refused.
TEST_F(Layout, FoldersOthersMayWriteInAreMadePrivateOrRefused) {
    const ToolFolder installed = installed_with_folders();
    ASSERT_TRUE(installed.make_folders()) << installed.make_folders().error();
    // Everyone, the group alone and others alone may write: either write bit must be enough to set
    // off the repair. Masking with 0700 then leaves the owner's bits, so 0720 becomes 0700.
    for (const mode_t loose : {0777, 0720, 0702}) {
        // The data folder's parent is left out, as only the layout's own folders are repaired.
        for (const fs::path& folder :
             {installed.data(), installed.arc(), dir / "run" / "tonbrix", installed.tmp()})
            ASSERT_EQ(::chmod(folder.c_str(), loose), 0);
        EXPECT_TRUE(installed.make_folders()) << installed.make_folders().error();
        for (const fs::path& folder :
             {installed.data(), installed.arc(), dir / "run" / "tonbrix", installed.tmp()})
            EXPECT_EQ(mode_of(folder), 0700u) << folder << " was " << loose;
    }

    const fs::path root = private_folder("portable");
    const ToolFolder portable(root);
    ASSERT_EQ(::chmod(root.c_str(), 0775), 0);
    EXPECT_EQ(portable.make_folders().error(),
              root.string() + ": the folder may be written by other users");
    // The refusal comes before the loop that makes folders, so nothing is left behind under a root
    // that others may write in.
    EXPECT_FALSE(fs::exists(portable.tmp()));
    // Others may read and enter the root: only their right to write makes it refused.
    ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
    ASSERT_TRUE(portable.make_folders()) << portable.make_folders().error();
    // The looseness that gets the root refused is repaired here, because tmp is a folder the
    // layout makes itself.
    ASSERT_EQ(::chmod(portable.tmp().c_str(), 0777), 0);
    EXPECT_TRUE(portable.make_folders());
    EXPECT_EQ(mode_of(portable.tmp()), 0700u);
}

TEST_F(Layout, AnotherUsersFolderIsRefused) {
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can give a folder to another user";
    const fs::path root = private_folder("portable");
    const ToolFolder portable(root);
    // Both folders must exist and belong to the running user before one of them is given away.
    ASSERT_TRUE(portable.make_folders());
    // The two reach different checks: the root is refused at the start of make_folders, tmp only
    // in the loop, where a folder of another owner is not given a new mode first.
    for (const fs::path& folder : {root, portable.tmp()}) {
        ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
        EXPECT_EQ(portable.make_folders().error(),
                  folder.string() + ": the folder belongs to another user");
        // Given back before the next round, or the root's refusal would come first and the check
        // on tmp would never be reached.
        ASSERT_EQ(::chown(folder.c_str(), 0, 0), 0);
    }
}

} // namespace
