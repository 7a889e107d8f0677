// packls and packmk run as the editor runs them: copied into a tool folder of their own,
// started with no arguments from another working folder, and judged by exit code, their one
// line on standard error and what they leave on disc.
#include "archive/archive.h"
#include "archive/tests/test_zip.h"
#include "base/quoted.h"
#include "base/version.h"
#include "testing/built_file.h"
#include "toolfolder/tool_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <map>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace tonbrix;
using namespace tonbrix::test;
namespace fs = std::filesystem;

namespace {

// What one finished run of a tool left behind: wait_for fills it from the wait status and the two
// files that catch the child's output. The tests compare both streams as whole strings, so a stray
// byte on either one shows.
struct ToolRun {
    // The tool's own exit code, or 128 plus the signal number if a signal ended it: SIGTERM, which
    // is 15 on Linux, gives 143. A 127 comes from start() and means that the child could not be
    // set up or the program could not be executed.
    int exit_code = -1;
    std::string out;
    std::string err;
};

// Only the first field varies, so the number passed in tells which sound a file holds after a
// round trip. The hand-written line in the first test below spells out the same ten fields as
// sound(2), so a change to the fixed values here must be made there too.
SoundLine sound(Integer notes) {
    return {notes, 30, 0, LoopType::wave, Direction::ascend, 2, 0, 0, 880, 1.5};
}

// Every file under a folder with its content, to show that a run changed nothing.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
    // The keys are paths relative to the folder, so the maps of two moments compare directly with
    // ==. Whatever is not a regular file, a FIFO or a dangling link included, is recorded as
    // "(folder)" without being opened; opening a FIFO that nobody writes to would block the test.
    // A link to a regular file is recorded with its target's content. Permissions are not
    // recorded.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        files[fs::relative(entry.path(), folder).string()] =
            entry.is_regular_file() ? read_whole_file(entry.path()) : "(folder)";
    return files;
}

// s1.tnf, s2.tnf, ...; appended, since GCC 12 at -O3 warns falsely (-Wrestrict) on "s" + text.
std::string numbered_file(int n) {
    return std::string("s").append(std::to_string(n)).append(".tnf");
}

// Gives each test a fresh tool folder with its own copies of both programs. A test prepares the
// exchange files and arc/, calls run(), and then looks at the ToolRun and the folder. The output
// files are shared by all runs of a fixture, so one run must be collected with wait_for() before
// the next is started.
class ToolPrograms : public ::testing::Test {
protected:
    fs::path base; // the tool folder, a working folder and the runs' output
    // A placeholder until SetUp, since the real path is known only once the temporary folder has
    // been made.
    ToolFolder folder{fs::path()};

    // mkdtemp writes the final name over the six X characters, so it needs a writable string
    // rather than a literal. The base path must be set before anything else, because the folder
    // object and all paths below are built on it.
    void SetUp() override {
        std::string name = (fs::temp_directory_path() / "tonbrix-pack-XXXXXX").string();
        base = mkdtemp(name.data());
        folder = ToolFolder(base / "tonbrix");
        fs::create_directories(folder.arc());
        fs::create_directories(folder.tmp());
        fs::create_directories(base / "work");
        fs::copy_file(tonbrix::testing::built_file_path("packls"), folder.packls());
        fs::copy_file(tonbrix::testing::built_file_path("packmk"), folder.packmk());
    }
    // Runs after a failed ASSERT as well, so a broken test leaves no folder behind for the next
    // one.
    void TearDown() override { fs::remove_all(base); }

    // file_size_limit makes writing fail once a file would grow past it, as on a full disc.
    ToolRun run(const fs::path& program, const std::vector<std::string>& arguments = {},
                rlim_t file_size_limit = RLIM_INFINITY) {
        // Blocks until the tool has ended. Tests that must act while the tool is still running, by
        // sending a signal or releasing a lock, call start() and wait_for() themselves.
        return wait_for(start(program, arguments, file_size_limit));
    }

    // Returns the child's pid at once; the caller must hand it to wait_for() exactly once, which
    // collects the child and removes its output files. Relative paths among the arguments are
    // resolved in base/work, because the child changes there before it executes the program.
    pid_t start(const fs::path& program, const std::vector<std::string>& arguments = {},
                rlim_t file_size_limit = RLIM_INFINITY) {
        const fs::path out = base / "out", err = base / "err";
        const pid_t pid = fork();
        if (pid == 0) {
            // execv wants pointers to non-const characters but does not change them. The pointers
            // refer to the caller's strings, which stay alive in the child's copy of memory until
            // the new program takes over.
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const std::string& argument : arguments)
                argv.push_back(const_cast<char*>(argument.c_str()));
            // execv finds the end of the arguments by this null pointer.
            argv.push_back(nullptr);
            // Soft and hard limit are the same. The limit holds for every regular file the child
            // writes, the ones behind standard output and standard error included, so a small
            // value must still leave room for the one error line that the test expects.
            const rlimit limit{file_size_limit, file_size_limit};
            // Without this the kernel would kill the tool at the limit with SIGXFSZ. With the
            // signal ignored, the write fails with EFBIG instead, "File too large", and the tool
            // has to report it. An ignored signal stays ignored across execv, so it can be set
            // here.
            signal(SIGXFSZ, SIG_IGN);
            // A failed open gives -1, which makes dup2 fail too, so one test covers both calls.
            // O_TRUNC lets each run begin with empty output files.
            if (chdir((base / "work").c_str()) != 0 ||
                dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1) < 0 ||
                dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2) < 0 ||
                setrlimit(RLIMIT_FSIZE, &limit) != 0)
                _exit(127);
            // execv returns only if it failed. The _exit after it ends the child without running
            // exit handlers or flushing buffers copied from the test process, which would
            // otherwise print the test's pending output twice.
            execv(argv[0], argv.data());
            _exit(127);
        }
        return pid;
    }

    // The output is read only after waitpid has returned, so it is complete. Removing both files
    // afterwards keeps a later run from being judged by the output of this one.
    ToolRun wait_for(pid_t pid) {
        const fs::path out = base / "out", err = base / "err";
        int status = 0;
        waitpid(pid, &status, 0);
        // A child ended by a signal has no exit code, so WTERMSIG is used for it. Tests that
        // expect exit code 1 therefore also catch a crash: a segmentation fault would give 128 +
        // 11 = 139.
        ToolRun result{WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
                       read_whole_file(out), read_whole_file(err)};
        fs::remove(out);
        fs::remove(err);
        return result;
    }

    // Sets the request that packls reads when it is started with no arguments: the path of the
    // archive to list.
    void ask_for(const fs::path& archive) {
        write_whole_file(folder.aenq(), archive.string() + "\r\n");
    }
    // Sets the request that packmk reads when it is started with no arguments. It is a bare name
    // without folder or extension: "set" makes the archive set.tna in the data folder.
    void name_archive(const std::string& name) {
        write_whole_file(folder.farcname(), name + "\r\n");
    }
    // file_name may name a subfolder of arc/, as "old/inner.tnf" does, but that subfolder must
    // already exist.
    void put_sound(const std::string& file_name, const SoundLine& line) {
        write_whole_file(folder.arc() / file_name, format_sound_line(line));
    }
};

// A full round trip through the exchange files: packmk gathers arc/, then packls unpacks the
// result into numbered files. The sounds are put in as zeta, Alpha, LOUD and m_1 but must be
// listed by name, and the differing first fields (3, 1, 4, 2) show that each number got the
// content belonging to its name.
TEST_F(ToolPrograms, SoundsOfArcComeBackAsMemberFiles) {
    put_sound("zeta.tnf", sound(3));
    put_sound("Alpha.tnf", sound(1));
    put_sound("LOUD.TNF", sound(4)); // from a system that writes names in capitals
    // Separated by commas, where the other files hold what format_sound_line gives. It must come
    // back as the text of sound(2) in member file 3, so the builder has to parse and rewrite a
    // sound rather than copy its bytes.
    write_whole_file(folder.arc() / "m_1.tnf",
                     "2,30,0,1,1,2,0,0,880,1.5\n"); // read as any sound file is
    // Neither this file nor the sound in the subfolder below may reach the archive: the first has
    // another extension, the second is not directly in arc/. Either one would show as an extra
    // name in the listing.
    write_whole_file(folder.arc() / "notes.txt", "not a sound");
    fs::create_directories(folder.arc() / "old");
    put_sound("old/inner.tnf", sound(9));
    name_archive("mine");

    ToolRun made = run(folder.packmk());
    EXPECT_EQ(made.exit_code, 0) << made.err;
    EXPECT_EQ(made.err + made.out, "");
    ASSERT_TRUE(fs::exists(folder.archive("mine")));
    const std::string archive = read_whole_file(folder.archive("mine"));
    // ZIP keeps member names uncompressed, so they can be searched for in the raw bytes. The stem
    // keeps its capitals while the extension is written in small letters.
    EXPECT_NE(archive.find("LOUD.tnf"), std::string::npos);
    EXPECT_EQ(archive.find("LOUD.TNF"), std::string::npos);

    // What an earlier, longer listing left.
    write_whole_file(folder.member(5), "old");
    // Together with member file 5 this stands for a listing longer than the new one, which has
    // four sounds. The list must be replaced as a whole and the file numbered 5 must go, or a
    // reader would find a sound that belongs to no name.
    write_whole_file(folder.flist(), "old\r\ndendofit\r\n");
    ask_for(folder.archive("mine"));
    ToolRun listed = run(folder.packls());
    EXPECT_EQ(listed.exit_code, 0) << listed.err;
    EXPECT_EQ(listed.err + listed.out, "");
    EXPECT_EQ(read_whole_file(folder.flist()), "Alpha\r\nLOUD\r\nm_1\r\nzeta\r\ndendofit\r\n");
    EXPECT_EQ(read_whole_file(folder.member(1)), format_sound_line(sound(1)));
    EXPECT_EQ(read_whole_file(folder.member(2)), format_sound_line(sound(4)));
    EXPECT_EQ(read_whole_file(folder.member(3)), format_sound_line(sound(2)));
    EXPECT_EQ(read_whole_file(folder.member(4)), format_sound_line(sound(3)));
    EXPECT_FALSE(fs::exists(folder.member(5)));
    EXPECT_EQ(snapshot(folder.tmp()).size(), 7u); // aenq, farcname, the list and 4 members
}

// Builds the same archive name twice from different sounds. The snapshot is taken after arc/ has
// been changed but before the second build, so the archive is the only thing that may differ
// afterwards.
TEST_F(ToolPrograms, NewArchiveReplacesTheEarlierAndLeavesNothingElse) {
    put_sound("first.tnf", sound(1));
    name_archive("set");
    ASSERT_EQ(run(folder.packmk()).exit_code, 0);
    fs::remove(folder.arc() / "first.tnf");
    put_sound("second.tnf", sound(2));
    const auto before = snapshot(folder.data());

    ASSERT_EQ(run(folder.packmk()).exit_code, 0);
    // Given a path, packls prints the names on standard output instead of writing the exchange
    // files. That lets the test look into the archive without disturbing the folder it is about to
    // compare.
    const ToolRun names = run(folder.packls(), {folder.archive("set").string()});
    EXPECT_EQ(names.out, "second\n");
    auto after = snapshot(folder.data());
    // First the archive must have changed, then it is taken out of both maps and the rest must be
    // equal. A temporary file left by the builder would remain as an extra key in the second map.
    EXPECT_NE(after["set.tna"], before.at("set.tna"));
    after.erase("set.tna");
    auto expected = before;
    expected.erase("set.tna");
    EXPECT_EQ(after, expected);
}

TEST_F(ToolPrograms, TerminalFormsKeepTheGivenOrderAndTouchNoExchangeFile) {
    // z is given before a on purpose: with arguments the order is the caller's, while sounds
    // gathered from arc/ are sorted by name. All three paths lie outside the tool folder, so the
    // snapshots of its data folder must stay equal.
    const fs::path z = base / "z.tnf", a = base / "a.tnf", out = base / "out.tna";
    write_whole_file(z, format_sound_line(sound(2)));
    write_whole_file(a, format_sound_line(sound(1)));
    const auto before = snapshot(folder.data());

    const ToolRun made = run(folder.packmk(), {"-o", out.string(), z.string(), a.string()});
    EXPECT_EQ(made.exit_code, 0) << made.err;
    const ToolRun names = run(folder.packls(), {out.string()});
    EXPECT_EQ(names.exit_code, 0) << names.err;
    EXPECT_EQ(names.out, "z\na\n");
    EXPECT_EQ(names.err, "");
    EXPECT_EQ(snapshot(folder.data()), before);

    // Options in either spelling, and "--" before a file whose name starts with "-".
    const fs::path dashed = base / "-b.tnf";
    write_whole_file(dashed, format_sound_line(sound(3)));
    const std::string given = "--output=" + out.string();
    EXPECT_EQ(run(folder.packmk(), {given, z.string(), "--", dashed.string()}).exit_code, 0);
    EXPECT_EQ(run(folder.packls(), {"--", out.string()}).out, "z\n-b\n");

    // Both programs must answer these two options alike: exit code 0, and text that uses the
    // program's own file name.
    for (const fs::path& program : {folder.packls(), folder.packmk()}) {
        const std::string name = program.filename().string();
        const ToolRun help = run(program, {"--help"});
        EXPECT_EQ(help.exit_code, 0);
        EXPECT_TRUE(help.out.starts_with("usage: " + name + "\n")) << help.out;
        // Where the tool folder is, portable and installed.
        EXPECT_NE(help.out.find("the folder that holds " + name), std::string::npos) << help.out;
        EXPECT_NE(help.out.find("~/.local/share/tonbrix/"), std::string::npos) << help.out;
        const ToolRun version = run(program, {"--version"});
        EXPECT_EQ(version.exit_code, 0);
        EXPECT_EQ(version.out, name + " (TONBRIX) " + std::string(project_version) + "\n");
    }
    // Calls that must be refused for their form alone. The files named here do not exist in the
    // working folder, so the "bad arguments" line also shows that the arguments are judged before
    // any file is looked for. Every row needs at least one argument, since the loop prints
    // arguments[0] on failure.
    const std::pair<fs::path, std::vector<std::string>> wrong_calls[] = {
        {folder.packls(), {"-x"}},
        {folder.packls(), {"--help=yes"}},
        {folder.packls(), {"a.tna", "b.tna"}},
        {folder.packmk(), {"-o"}},
        {folder.packmk(), {"--output"}},
        {folder.packmk(), {"-o", "x.tna"}},
        {folder.packmk(), {"-o", "x.tna", "-o", "y.tna", "a.tnf"}},
        {folder.packmk(), {"a.tnf"}},
        {folder.packmk(), {"--out", "x.tna", "--verbose", "a.tnf"}},
        {folder.packls(), {"--print"}},
        {folder.packls(), {"--print", "a.tna", "b.tna"}},
        {folder.packmk(), {"--from", "bank.txt"}},
        {folder.packmk(), {"--from", "bank.txt", "-o", "x.tna", "a.tnf"}},
        {folder.packmk(), {"--from"}},
        // Values with a line break or an escape byte, quoted in one line without them.
        {folder.packmk(), {"--from", "bank.txt", "-o", "x.tna", "two\nlines.tnf"}},
        {folder.packmk(), {"--verbose\x1b[2J"}},
        {folder.packls(), {"a.tna", "b\x1b]0;title\x07.tna"}},
    };
    for (const auto& [program, arguments] : wrong_calls) {
        const std::string name = program.filename().string();
        const ToolRun wrong = run(program, arguments);
        EXPECT_EQ(wrong.exit_code, 1) << arguments[0];
        EXPECT_TRUE(wrong.err.starts_with(name + ": bad arguments: ")) << wrong.err;
        EXPECT_TRUE(wrong.err.ends_with(" (see " + name + " --help)\n")) << wrong.err;
        // The final line feed is cut off before the check, so a line break or control byte
        // anywhere else fails it. With empty output size() - 1 wraps round to the largest value,
        // and substr then simply gives an empty view.
        EXPECT_TRUE(is_one_line(std::string_view(wrong.err).substr(0, wrong.err.size() - 1)))
            << wrong.err;
        EXPECT_EQ(wrong.out, "");
    }
    // The exact text for one of the rows above: the line break inside the file name comes out as
    // "?", so the message stays a single line.
    EXPECT_EQ(run(folder.packmk(), {"--from", "bank.txt", "-o", "x.tna", "two\nlines.tnf"}).err,
              "packmk: bad arguments: sound files are given with --from: \"two?lines.tnf\" (see "
              "packmk --help)\n");
}

// The builder's -o replaces a regular file only: a symlink's target instead of the link, and
// with the earlier file's permissions; never a FIFO, a device or a folder.
TEST_F(ToolPrograms, BuilderOutputIsAlwaysARegularFile) {
    const fs::path sound_file = base / "a.tnf";
    write_whole_file(sound_file, format_sound_line(sound(1)));
    const fs::path target = base / "real.tna", link = base / "link.tna";
    // Not an archive, so the later listing "a" can only come from a file that the builder has
    // really replaced.
    write_whole_file(target, "earlier");
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    // The link's target is relative and so resolves from the folder of the link, base, not from
    // the tool's working folder.
    fs::create_symlink("real.tna", link);
    EXPECT_EQ(run(folder.packmk(), {"-o", link.string(), sound_file.string()}).exit_code, 0);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(run(folder.packls(), {target.string()}).out, "a\n");
    // Mode 0600 was set before the build, and the new content must not have widened it.
    EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write);

    const fs::path fifo = base / "fifo.tna", dir = base / "dir.tna";
    // Nobody reads from this FIFO, so a builder that simply opened it for writing would block and
    // hang the test. The kind of the file has to be looked at first.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(dir);
    for (const fs::path& out : {fifo, dir, fs::path("/dev/null")}) {
        const ToolRun refused = run(folder.packmk(), {"-o", out.string(), sound_file.string()});
        EXPECT_EQ(refused.exit_code, 1);
        EXPECT_NE(refused.err.find(out.string() + ": is a"), std::string::npos) << refused.err;
        EXPECT_NE(refused.err.find(", not a regular file\n"), std::string::npos) << refused.err;
    }
    // After the refusals each of the three must still be what it was: a file moved over the FIFO
    // or the folder would have changed its kind.
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_empty(dir));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

// A second run on one tool folder waits for the first and goes on once it has ended; a run
// that holds the folder too long makes it give up with one line.
TEST_F(ToolPrograms, ARunWaitsForTheOneBeforeItWithABound) {
    put_sound("a.tnf", sound(1));
    name_archive("mine");
    // No archive stands at this path in this test. A packls that opened the archive before taking
    // the lock would complain about the missing file instead of printing the line expected below.
    ask_for(folder.samples());
    // The lock is an flock on the exchange folder itself. O_CLOEXEC matters: an flock lasts until
    // every copy of the descriptor is closed, so a copy inherited by the started packmk would keep
    // the folder locked after the close below, and packmk would wait for itself.
    const int held = ::open(folder.tmp().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    const auto started = std::chrono::steady_clock::now();
    const ToolRun gave_up = run(folder.packls());
    // Only a lower bound, so that a slow machine cannot fail the test. The clock is read before
    // the run starts, so the measured time includes the whole wait.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
    EXPECT_EQ(gave_up.exit_code, 1);
    EXPECT_EQ(gave_up.err,
              "packls: " + folder.tmp().string() + " stayed in use by another run for 3 seconds\n");

    // Started without waiting, because the lock is released while this process runs. The pause of
    // 300 ms is well below the 3 seconds after which the tool would give up.
    const pid_t waiting = start(folder.packmk());
    // Nothing may be built within a while: the wait is the test.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(fs::exists(folder.archive("mine"))); // still waiting
    ::close(held);
    const ToolRun went_on = wait_for(waiting);
    EXPECT_EQ(went_on.exit_code, 0) << went_on.err;
    EXPECT_TRUE(fs::exists(folder.archive("mine")));
}

// Stopped by a signal at any moment, a tool leaves no temporary file: only what was there, or
// the whole new output.
TEST_F(ToolPrograms, StopSignalsLeaveNoTemporaryFile) {
    // One hundred sounds is the most an archive may hold, which makes a run as long as it can be
    // and gives the signals more moments to hit.
    for (int n = 1; n <= 100; ++n)
        put_sound(numbered_file(n), sound(n));
    name_archive("big");
    // Both tools run to their end once before the snapshot, so the names of all finished outputs
    // are already in it. The stopped runs repeat the same work, and any name that is new
    // afterwards must be a temporary file.
    ASSERT_EQ(run(folder.packmk()).exit_code, 0);
    ask_for(folder.archive("big"));
    ASSERT_EQ(run(folder.packls()).exit_code, 0);
    const auto expected = snapshot(folder.data());
    const int signals[] = {SIGTERM, SIGINT, SIGHUP};
    // The delays go from 0 to 29 * 400 = 11600 microseconds, each tried with both tools. The
    // signal changes with the moment, so the three kinds are spread over the whole range.
    for (int moment = 0; moment < 30; ++moment) {
        for (const bool builder : {false, true}) {
            const pid_t pid = start(builder ? folder.packmk() : folder.packls());
            // A signal at each moment of the run: the moment is the test.
            std::this_thread::sleep_for(std::chrono::microseconds(moment * 400));
            ::kill(pid, signals[moment % 3]);
            // The tool must have ended before the folder is looked at, as it may still be cleaning
            // up. Its exit code is not checked, since a fast run may finish before the signal.
            // Sending a signal to an ended child does no harm: its pid stays taken until this
            // wait.
            wait_for(pid);
            // What is there besides what was: a temporary file left behind.
            std::vector<std::string> left;
            for (const auto& [name, content] : snapshot(folder.data()))
                if (!expected.contains(name))
                    left.push_back(name);
            ASSERT_EQ(left, std::vector<std::string>())
                << "stopped after " << moment * 400 << " us";
        }
    }
}

// A stop signal while the earlier listing gives way to the new one waits for the swap: the
// listing is always the earlier one or the new one, whole.
TEST_F(ToolPrograms, StopSignalsLeaveTheEarlierListingOrTheNew) {
    // Holds the two listings that may be seen, each taken from an undisturbed run. Set 0 has 100
    // sounds numbered from 1, set 1 has 60 sounds numbered from 1001. They differ in length and in
    // the content of every member file, so any mixture equals neither.
    std::map<std::string, std::string> listings[2];
    for (const int set : {0, 1}) {
        // arc/ must be emptied first, or s61.tnf to s100.tnf of set 0 would be packed into set 1
        // as well.
        for (const auto& entry : fs::directory_iterator(folder.arc()))
            fs::remove(entry.path());
        for (int n = 1; n <= 100 - set * 40; ++n)
            put_sound(numbered_file(n), sound(n + set * 1000));
        name_archive("set" + std::to_string(set));
        ASSERT_EQ(run(folder.packmk()).exit_code, 0);
        ask_for(folder.archive("set" + std::to_string(set)));
        ASSERT_EQ(run(folder.packls()).exit_code, 0);
        listings[set] = snapshot(folder.tmp());
        // The test itself rewrites the request files between runs, so they are left out here and
        // in the comparison below.
        listings[set].erase("aenq");
        listings[set].erase("farcname");
    }
    // How long a run takes, so that the signals fall all over it.
    const auto started = std::chrono::steady_clock::now();
    // The measured time includes starting the process and collecting it, as the delays below also
    // count from the start of the process.
    ASSERT_EQ(run(folder.packls()).exit_code, 0);
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - started);
    const int signals[] = {SIGTERM, SIGINT, SIGHUP};
    // The delay has 50 steps, from 0 to 49/40 of a usual run, so the last ones fall after its
    // expected end. Moments 0, 50 and 100 share one delay and one archive but send SIGTERM, SIGHUP
    // and SIGINT, so every delay is tried with each signal.
    for (int moment = 0; moment < 150; ++moment) {
        // Alternates between the two archives, beginning with set 0 while the listing of set 1 is
        // in place. If the same archive were asked for each time, a half-made swap could pass
        // unnoticed.
        ask_for(folder.archive("set" + std::to_string(moment % 2)));
        const pid_t pid = start(folder.packls());
        // A signal at each moment of the run: the moment is the test.
        std::this_thread::sleep_for(span * (moment % 50) / 40);
        ::kill(pid, signals[moment % 3]);
        wait_for(pid);
        auto listing = snapshot(folder.tmp());
        listing.erase("aenq");
        listing.erase("farcname");
        // The whole maps are compared, contents included. The size in the message helps to read a
        // failure: set 0 has 101 files, the list and 100 members, and set 1 has 61.
        ASSERT_TRUE(listing == listings[0] || listing == listings[1])
            << "stopped after " << (span * (moment % 50) / 40).count() << " us: " << listing.size()
            << " files";
    }
}

// The sample archive is never replaced, however the path names it.
TEST_F(ToolPrograms, TheSampleArchiveIsNeverReplaced) {
    const fs::path sound_file = base / "a.tnf";
    write_whole_file(sound_file, format_sound_line(sound(1)));
    write_whole_file(folder.samples(), "the sample archive");
    fs::create_symlink(folder.samples(), base / "link.tna");
    // A hard link has a name of its own and no target to follow, so comparing paths cannot reveal
    // it; the builder has to recognise the file itself.
    ASSERT_EQ(::link(folder.samples().c_str(), (base / "hard.tna").c_str()), 0);
    // Five ways to name one file: the plain path, a symbolic link, a hard link, a detour through
    // "..", and a path relative to base/work, which is where the tool is started.
    const fs::path paths[] = {folder.samples(), base / "link.tna", base / "hard.tna",
                              folder.data() / ".." / "tonbrix" / "samples.tna",
                              fs::relative(folder.samples(), base / "work")};
    for (const fs::path& path : paths) {
        const ToolRun refused = run(folder.packmk(), {"-o", path.string(), sound_file.string()});
        EXPECT_EQ(refused.exit_code, 1) << path;
        // The message repeats the path as it was given, not the one it resolves to.
        EXPECT_EQ(refused.err,
                  "packmk: " + path.string() + " is the sample archive, which is never replaced\n");
        // Building from text is a second way to the same output and must be refused as well. Here
        // only the exit code and the untouched file are checked, not the wording.
        const ToolRun from_text = run(folder.packmk(), {"--from", "-", "-o", path.string()});
        EXPECT_EQ(from_text.exit_code, 1) << path;
        EXPECT_EQ(read_whole_file(folder.samples()), "the sample archive");
    }
}

// --- The archive as text ----------------------------------------------------------------

// The sample archive to text and back gives it byte for byte, and the text is one line a
// sound; listing it touches no exchange file.
TEST_F(ToolPrograms, AnArchiveAsTextBuildsTheSameArchive) {
    const fs::path samples = tonbrix::testing::built_file_path("samples.tna");
    ASSERT_TRUE(fs::is_regular_file(samples)) << samples << " is not built";
    const auto before = snapshot(folder.data());
    const ToolRun printed = run(folder.packls(), {"--print", samples.string()});
    ASSERT_EQ(printed.exit_code, 0) << printed.err;
    EXPECT_EQ(printed.err, "");
    EXPECT_EQ(snapshot(folder.data()), before);
    const ToolRun names = run(folder.packls(), {samples.string()});
    std::string names_of_lines;
    // Takes the printed text apart line by line: the name up to the first tab, the sound line
    // after it. The names are collected in the form of the plain listing, one a line, so that both
    // outputs can be compared for the same names in the same order.
    for (std::size_t at = 0; at < printed.out.size();) {
        const std::size_t end = printed.out.find('\n', at);
        const std::string line = printed.out.substr(at, end - at);
        // An ASSERT, because the substr calls below count on the tab being there.
        ASSERT_NE(line.find('\t'), std::string::npos) << line;
        EXPECT_EQ(line.find('\r'), std::string::npos) << line;
        const Result<SoundLine> parsed = parse_sound_line(line.substr(line.find('\t') + 1));
        EXPECT_TRUE(parsed) << line;
        names_of_lines += line.substr(0, line.find('\t')) + "\n";
        at = end + 1;
    }
    EXPECT_EQ(names_of_lines, names.out);

    const fs::path text = base / "bank.txt", built = base / "bank.tna";
    write_whole_file(text, printed.out);
    const ToolRun made = run(folder.packmk(), {"--from", text.string(), "-o", built.string()});
    ASSERT_EQ(made.exit_code, 0) << made.err;
    EXPECT_EQ(made.err + made.out, "");
    // Compared inside EXPECT_TRUE, so a mismatch reports false instead of printing two binary
    // archives.
    EXPECT_TRUE(read_whole_file(built) == read_whole_file(samples));
    // A second later (the wait is the test: the archive holds no time), from standard input, with
    // CR LF and a byte-order mark: the same bytes.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    // The same text as another editor might save it: three bytes of UTF-8 byte-order mark in
    // front, and CR LF for each line feed.
    std::string crlf = "\xEF\xBB\xBF";
    for (const char c : printed.out)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    write_whole_file(text, crlf);
    // run() has no parameter for standard input, but the child inherits the test's descriptor 0.
    // The file is therefore put there for the length of one run.
    const int in = ::open(text.c_str(), O_RDONLY);
    const int saved = ::dup(0);
    ASSERT_EQ(::dup2(in, 0), 0);
    // The original standard input is put back right after this run and before the next ASSERT, so
    // a failure cannot leave later tests reading from the text file.
    const ToolRun piped = run(folder.packmk(), {"--from=-", "-o", built.string()});
    ::dup2(saved, 0);
    ::close(in);
    ::close(saved);
    ASSERT_EQ(piped.exit_code, 0) << piped.err;
    EXPECT_TRUE(read_whole_file(built) == read_whole_file(samples));
    EXPECT_EQ(snapshot(folder.data()), before);
}

TEST_F(ToolPrograms, BadTextLinesAreRefusedWithTheirNumber) {
    const std::string good = "laser\t" + archive_text_line({"x", sound(1)}).substr(2) + "\n";
    const std::string line = archive_text_line({"x", sound(1)}).substr(2); // without "x\t"
    // One line more than an archive can hold, each valid in itself and with a name of its own, so
    // that only the count can be refused.
    std::string many;
    for (int n = 1; n <= 101; ++n)
        many.append("s").append(std::to_string(n)).append("\t").append(line).append("\n");
    // Each message is compared as a prefix, so a row may stop before wording it does not care
    // about. The row with a NUL byte passes its length of 10 explicitly, since a string made from
    // the literal alone would end at that byte.
    const struct {
        const char* what;
        std::string text;
        std::string message; // after "packmk: bank.txt: "
    } cases[] = {
        {"no tab", good + "siren 10 5 2 0 1 0 0 0 440 2\n",
         "line 2: is not a sound's name, a tab and its sound line"},
        {"an empty line", good + "\n" + good, "line 2: is not a sound's name, a tab"},
        {"a name too long", "sound_123\t" + line + "\n",
         "line 1: the sound name \"sound_123\" is not 1 to 8 of A-Z a-z 0-9 _ -"},
        {"a name with a path", "../x\t" + line + "\n", "line 1: the sound name \"../x\" is not"},
        {"an empty name", "\t" + line + "\n", "line 1: the sound name \"\" is not"},
        {"the reserved name", good + "dendofit\t" + line + "\n",
         "line 2: the sound name \"dendofit\" is reserved; choose another name"},
        {"a name twice", good + good + "siren\t" + line + "\n" + good,
         "line 2: the sound name \"laser\" appears twice"},
        {"a short line", good + "siren\t10 5 2\n",
         "line 2: not a sound line: the line has 3 fields, not 10"},
        {"a field not a number", good + good.substr(0, good.size() - 2) + "x\n",
         "line 2: not a sound line: the variance factor field"},
        {"binary data", good + std::string("bin\t10\0 5\n", 10),
         "line 2: not a sound line: holds binary data"},
        // Lines that end in CR alone are one line: the sounds after the first are not lost.
        {"lines ended by CR alone", "laser\t" + line + "\rsiren\t" + line + "\r",
         "line 1: not a sound line: more follows its ten fields: \"siren?"},
        {"more after the ten fields", good + "siren\t" + line + " 7\n",
         "line 2: not a sound line: more follows its ten fields: \"7\"\n"},
        {"a name with a line break", "si\rren\t" + line + "\n",
         "line 1: the sound name \"si?ren\" is not 1 to 8"},
        {"a name with an escape byte", "si\x1b[2J\t" + line + "\n",
         "line 1: the sound name \"si?[2J\" is not 1 to 8"},
        {"no sound", "", "an archive needs at least one sound"},
        {"too many sounds", many, "101 sounds; an archive holds at most 100"},
    };
    // The text lies in the tool's working folder, so it can be given by its bare name, and the
    // messages then begin with "bank.txt" instead of a temporary path.
    const fs::path text = base / "work" / "bank.txt", out = base / "out.tna";
    // Every refused run must leave this content alone, which also shows that the builder does not
    // empty its output before it has checked the text.
    write_whole_file(out, "the earlier archive");
    for (const auto& c : cases) {
        write_whole_file(text, c.text);
        const ToolRun refused = run(folder.packmk(), {"--from", "bank.txt", "-o", out.string()});
        EXPECT_EQ(refused.exit_code, 1) << c.what;
        EXPECT_TRUE(refused.err.starts_with("packmk: bank.txt: " + c.message)) << refused.err;
        // The first line feed must be the last character, so there is exactly one line. Empty
        // output would pass this check, as both sides become the largest value, but the prefix
        // check before it would fail.
        EXPECT_EQ(refused.err.find('\n'), refused.err.size() - 1) << refused.err;
        EXPECT_EQ(read_whole_file(out), "the earlier archive") << c.what;
    }
}

// --- Bad input: a clear refusal, and nothing lost ---------------------------------------

struct BadInput {
    // Also becomes the name of the test, so it must be unique in the table and made of letters,
    // digits and underscores only, as GoogleTest demands.
    const char* what;
    bool builder; // packmk, else packls
    // Called after the good setup is written and before the snapshot is taken, so what it changes
    // counts as the state that the tool must preserve. It receives the path that aenq names, where
    // no file exists yet.
    std::function<void(const fs::path& archive, const ToolFolder& folder)> prepare;
    const char* message; // part of the one line on standard error
    // Rows that leave this out run without a limit.
    rlim_t file_size_limit = RLIM_INFINITY;
};

// GoogleTest finds this function by the type of its argument and uses it to show a row by its
// name; without it a failure would print the raw bytes of the struct.
void PrintTo(const BadInput& bad, std::ostream* out) {
    *out << bad.what;
}

// Two helpers below count on this name: twins needs another name of the same length, and
// local_header_disagrees changes its first letter.
const ZipMember good_member{"good.tnf", format_sound_line(sound(1))};

// An archive whose first member is good, so that a refusal shows nothing was written early.
auto archive_with(ZipMember bad) {
    // The member is captured by value because the returned function is kept in the table long
    // after this call has ended.
    return [bad](const fs::path& archive, const ToolFolder&) {
        write_zip(archive, {good_member, bad});
    };
}

// One member over the limit of 100, each with its own name and valid content.
void many_members(const fs::path& archive, const ToolFolder&) {
    std::vector<ZipMember> members;
    for (int n = 1; n <= 101; ++n)
        members.push_back({numbered_file(n), format_sound_line(sound(1))});
    write_zip(archive, members);
}

// The end-of-central-directory record takes 22 bytes when there is no comment, as here, and stands
// last in the file. Cutting 10 bytes leaves it incomplete, while the member data in front of it
// stays whole.
void truncated(const fs::path& archive, const ToolFolder&) {
    write_zip(archive, {good_member, {"more.tnf", format_sound_line(sound(2))}});
    const std::string bytes = read_whole_file(archive);
    write_whole_file(archive, bytes.substr(0, bytes.size() - 10));
}

// The second member is written under a name of equal length and renamed in the bytes afterwards,
// so no offset or length in the archive changes. The checksum covers a member's content, not its
// name, and stays right.
void twins(const fs::path& archive, const ToolFolder&) {
    write_zip(archive, {good_member, {"gooe.tnf", format_sound_line(sound(2))}});
    std::string bytes = read_whole_file(archive);
    // The name occurs in the local header and again in the central directory, and both must change
    // for the two to agree. The loop ends because the new name does not contain the one searched
    // for.
    for (std::size_t at; (at = bytes.find("gooe.tnf")) != std::string::npos;)
        bytes.replace(at, 8, "good.tnf");
    write_whole_file(archive, bytes);
}

// The first member's name in its local header is not the one the central directory gives.
void local_header_disagrees(const fs::path& archive, const ToolFolder&) {
    write_zip(archive, {good_member, {"more.tnf", format_sound_line(sound(2))}});
    std::string bytes = read_whole_file(archive);
    bytes[30] = 'h'; // "hood.tnf": the name follows the 30 bytes of the local header
    write_whole_file(archive, bytes);
}

// The claimed 100 bytes are below the limit of 1024, so a check of the stated size alone would let
// the member through although it holds 2,000,000. It is the only member because make_size_lie
// patches the first header it finds.
void size_lie(const fs::path& archive, const ToolFolder&) {
    write_zip(archive, {{"bomb.tnf", std::string(2'000'000, '0')}});
    make_size_lie(archive, 100);
}

// Takes the raw text with its line end, unlike name_archive, so a row can also write an empty
// name.
auto farcname(std::string text) {
    return [text](const fs::path&, const ToolFolder& folder) {
        write_whole_file(folder.farcname(), text);
    };
}

// Adds one file to the two good ones already in arc/. Both strings are copied into the returned
// function, which outlives this call.
auto arc_file(std::string file_name, std::string content) {
    return [=](const fs::path&, const ToolFolder& folder) {
        write_whole_file(folder.arc() / file_name, content);
    };
}

// count sound files besides the two every case starts with.
auto sound_files(int count) {
    // 99 files and the two already there make 101, one over the limit. With 40 the archive has 42
    // sounds, a valid number but enough to grow past the 2000 bytes allowed in its row.
    return [count](const fs::path&, const ToolFolder& folder) {
        for (int n = 1; n <= count; ++n)
            write_whole_file(folder.arc() / numbered_file(n), format_sound_line(sound(1)));
    };
}

// A link in the exchange folder to the user's own file outside it.
auto planted_link(std::string name) {
    return [name](const fs::path& archive, const ToolFolder& folder) {
        // The archive itself is good, so the link is the only reason to refuse. The remove clears
        // the file that the setup may have put under this name and does nothing if there is none.
        write_zip(archive, {good_member});
        fs::remove(folder.tmp() / name);
        fs::create_symlink(archive.parent_path() / "private", folder.tmp() / name);
    };
}

// An exchange file the tool reads, a link to a file that would steer it: the archive to list,
// the name of the archive to build.
auto read_through_link(std::string name, bool names_the_archive) {
    return [=](const fs::path& archive, const ToolFolder& folder) {
        write_zip(archive, {good_member});
        // What the link leads to is a request the tool could carry out: the path of a good
        // archive, or the unused name "new". A tool that followed the link would succeed, and the
        // expected refusal would be missing.
        const fs::path linked = archive.parent_path() / "linked";
        write_whole_file(linked, names_the_archive ? archive.string() + "\r\n" : "new\r\n");
        fs::remove(folder.tmp() / name);
        fs::create_symlink(linked, folder.tmp() / name);
    };
}

// A folder of the tool folder that the group and others may write in.
auto loose(const fs::path& (ToolFolder::*which)() const) {
    // which points to a member function of ToolFolder, so one helper serves both the exchange
    // folder and the data folder. fs::perms::all is mode 0777.
    return [which](const fs::path& archive, const ToolFolder& folder) {
        write_zip(archive, {good_member});
        fs::permissions((folder.*which)(), fs::perms::all);
    };
}

// States its true size of 50,000,000 bytes, unlike size_lie, so it can be refused from the header.
// A run of one repeated character deflates to a small fraction of that.
void bomb(const fs::path& archive, const ToolFolder&) {
    write_zip(archive, {good_member, {"bomb.tnf", std::string(50'000'000, '0')}});
}

// The rows for packls come first, then those for packmk. The message is only a part of the line,
// so it leaves out the temporary path in front, and a row gives just as much text as tells its
// reason from the others.
const BadInput bad_inputs[] = {
    {"MissingArchive", false, [](const fs::path&, const ToolFolder&) {}, "No such file"},
    {"ArchiveIsAFolder", false,
     [](const fs::path& archive, const ToolFolder&) { fs::create_directory(archive); },
     "in.tna: is a folder, not a regular file"},
    {"ArchiveIsAFifo", false,
     [](const fs::path& archive, const ToolFolder&) { ::mkfifo(archive.c_str(), 0600); },
     "in.tna: is a FIFO, not a regular file"},
    {"AenqIsAFifo", false,
     [](const fs::path&, const ToolFolder& folder) {
         // The setup has already written aenq, and mkfifo fails on a name that exists.
         fs::remove(folder.aenq());
         ::mkfifo(folder.aenq().c_str(), 0600);
     },
     "aenq: is a FIFO, not a regular file"},
    {"AenqNamesADevice", false,
     [](const fs::path&, const ToolFolder& folder) {
         write_whole_file(folder.aenq(), "/dev/null\r\n");
     },
     "/dev/null: is a device, not a regular file"},
    {"EmptyFile", false,
     [](const fs::path& archive, const ToolFolder&) { write_whole_file(archive, ""); },
     "in.tna: not a valid archive: the file is empty"},
    {"NotAZip", false,
     [](const fs::path& archive, const ToolFolder&) { write_whole_file(archive, "hello\r\n"); },
     "in.tna: not a valid archive: it is not a ZIP file"},
    {"TruncatedZip", false, truncated, "in.tna: not a valid archive: "},
    {"LocalHeaderDisagrees", false, local_header_disagrees,
     "member \"good.tnf\" cannot be read: its local header names another member"},
    {"TooManyMembers", false, many_members, "holds 101 members; at most 100"},
    {"MemberOutsideTheFolder", false, archive_with({"../x.tnf", "x"}),
     "member \"../x.tnf\" is not named"},
    {"MemberInAFolder", false, archive_with({"a/b.tnf", "x"}), "member \"a/b.tnf\" is not named"},
    {"MemberNamedLikeTheListEnd", false,
     archive_with({"dendofit.tnf", format_sound_line(sound(1))}),
     "\"dendofit.tnf\" has the name that ends the sound list"},
    {"MemberNameWithAComma", false, archive_with({"a,b.tnf", "x"}),
     "member \"a,b.tnf\" is not named"},
    {"MemberNameWithALineBreak", false, archive_with({"a\nb.tnf", "x"}),
     "member \"a?b.tnf\" is not named"},
    {"MemberNameOfNineCharacters", false, archive_with({"123456789.tnf", "x"}),
     "\"123456789.tnf\" is not named"},
    {"MemberOfAnotherKind", false, archive_with({"read.me", "x"}),
     "\"read.me\" is not named NAME.tnf"},
    {"DirectoryMember", false, archive_with({"sounds/", "", true}), "\"sounds/\" is a directory"},
    {"MemberTwice", false, twins, "not a valid archive: two members have the same name"},
    {"MemberOverOneKiB", false,
     archive_with({"long.tnf", format_sound_line(sound(1)) + std::string(1024, ' ')}),
     "\"long.tnf\" is larger than 1024 bytes"},
    {"ZipBomb", false, bomb, "\"bomb.tnf\" is larger than 1024 bytes"},
    // No more is inflated than the header gives, and the CRC of that part is not the whole's.
    {"ZipBombWithALyingHeader", false, size_lie,
     "\"bomb.tnf\" cannot be read: its CRC does not match its content"},
    {"MemberNotASoundLine", false, archive_with({"text.tnf", "hello"}),
     "\"text.tnf\" is not a sound line"},
    {"EmptyAenq", false,
     [](const fs::path&, const ToolFolder& folder) { write_whole_file(folder.aenq(), "\r\n"); },
     "aenq names no archive"},
    {"MissingAenq", false,
     [](const fs::path&, const ToolFolder& folder) { fs::remove(folder.aenq()); },
     "cannot read the archive's path"},
    {"NulByteInAenq", false,
     [](const fs::path& archive, const ToolFolder& folder) {
         // The NUL is added as a string of one character, since inside a literal it would end the
         // text. A tool that passed this path on as a C string would see only the part before it.
         write_whole_file(folder.aenq(), archive.string() + std::string(1, '\0') + "x\r\n");
     },
     "aenq: the archive's path holds a NUL byte"},
    // Links planted where the listing goes, to a file of the user's elsewhere or to none.
    {"ListIsALink", false, planted_link("flist.tmp"), "flist.tmp: is a symbolic link"},
    {"MemberFileIsALink", false, planted_link("1"), "1: is a symbolic link"},
    {"LinkBeyondTheNewListing", false, planted_link("50"), "50: is a symbolic link"},
    {"DanglingMemberLink", false,
     [](const fs::path& archive, const ToolFolder& folder) {
         // The link's target, "made", does not exist. Writing through the link would create it
         // outside the exchange folder, which the test rules out at its end.
         write_zip(archive, {good_member});
         fs::create_symlink(archive.parent_path() / "made", folder.member(2));
     },
     "2: is a symbolic link"},
    {"FolderInTheListing", false,
     [](const fs::path& archive, const ToolFolder& folder) {
         write_zip(archive, {good_member});
         // Number 50 lies far beyond the one-sound listing to be written, so the tool has to look
         // over every old member file before it starts replacing them.
         fs::create_directory(folder.member(50));
     },
     "cannot replace the earlier listing: " /* before any of it is removed */},
    {"AenqIsALink", false, read_through_link("aenq", true), "aenq: is a symbolic link"},
    {"ExchangeFolderOthersMayWrite", false, loose(&ToolFolder::tmp),
     "tmp: the folder may be written by other users"},
    {"DiscFullWhileListing", false,
     [](const fs::path& archive, const ToolFolder&) { write_zip(archive, {good_member}); },
     "1: File too large", 120},

    {"NameWithAPath", true, farcname("../x\r\n"), "the archive name \"../x\" is not 1 to 8"},
    {"NameOfNineCharacters", true, farcname("abcdefghi\r\n"),
     "the archive name \"abcdefghi\" is not"},
    {"EmptyName", true, farcname("\r\n"), "the archive name \"\" is not"},
    {"FarcnameIsALink", true, read_through_link("farcname", false), "farcname: is a symbolic link"},
    {"MissingFarcname", true,
     [](const fs::path&, const ToolFolder& folder) { fs::remove(folder.farcname()); },
     "cannot read the archive's name"},
    {"NoSoundInArc", true,
     [](const fs::path&, const ToolFolder& folder) {
         // Removes both good sounds of the setup, leaving arc/ in place but empty.
         for (const char* name : {"a.tnf", "b.tnf"})
             fs::remove(folder.arc() / name);
     },
     "holds no sound files"},
    {"BadSoundFile", true, arc_file("c.tnf", "1 2 3\r\n"), "c.tnf: not a sound line"},
    {"BadSoundFileName", true, arc_file("a,b.tnf", format_sound_line(sound(1))),
     "a,b.tnf: a sound file is named"},
    {"SoundFileNamedLikeTheListEnd", true, arc_file("dendofit.tnf", format_sound_line(sound(1))),
     "dendofit.tnf: the sound name \"dendofit\" is reserved; choose another name"},
    {"TooManySoundFiles", true, sound_files(99), "101 sound files; an archive holds at most 100"},
    {"NamedLikeTheSampleArchive", true, farcname("samples\r\n"),
     "the archive name \"samples\" is the sample archive's"},
    {"NamedLikeTheSampleArchiveInCapitals", true, farcname("SamPLES\r\n"),
     "the archive name \"SamPLES\" is the sample archive's"},
    {"DataFolderOthersMayWrite", true, loose(&ToolFolder::data),
     "tonbrix: the folder may be written by other users"},
    {"FifoInArc", true,
     [](const fs::path&, const ToolFolder& folder) {
         ::mkfifo((folder.arc() / "c.tnf").c_str(), 0600);
     },
     "arc/c.tnf: is a FIFO, not a regular file"},
    {"FolderInArc", true,
     [](const fs::path&, const ToolFolder& folder) {
         fs::create_directory(folder.arc() / "c.tnf");
     },
     "arc/c.tnf: is a folder, not a regular file"},
    {"SameNameInTwoCases", true, arc_file("a.TNF", format_sound_line(sound(3))),
     "arc/a.tnf: the sound name \"a\" appears twice"},
    {"DiscFullWhileWriting", true, sound_files(40), "old.tna: File too large", 2000},
};

// Adds a table row to the fixture, so every row gets a fresh tool folder of its own and no case
// sees what another has spoiled.
class BadInputs : public ToolPrograms, public ::testing::WithParamInterface<BadInput> {};

// Runs once for each row: build a good state, let the row spoil it, record everything, run the
// tool in its form without arguments, then check the single error line and that nothing on disc
// has changed.
TEST_P(BadInputs, AreRefusedInOneLineAndLoseNothing) {
    const BadInput& bad = GetParam();
    const fs::path archive = base / "in.tna";
    // An earlier listing, an earlier archive and a good arc/ that each case spoils one way.
    write_whole_file(folder.flist(), "a\r\ndendofit\r\n");
    write_whole_file(folder.member(1), format_sound_line(sound(1)));
    // The list above names one sound, so this file belongs to no entry. A refused run must not
    // clear away even such a leftover.
    write_whole_file(folder.member(7), format_sound_line(sound(7)));
    write_whole_file(folder.archive("old"), "the earlier archive");
    write_whole_file(folder.samples(), "the sample archive");
    put_sound("a.tnf", sound(1));
    put_sound("b.tnf", sound(2));
    name_archive("old");
    ask_for(archive);
    // The file that the planted links lead to. It lies outside the snapshot of the data folder, so
    // it is checked separately at the end.
    write_whole_file(base / "private", "the user's own file");
    bad.prepare(archive, folder);
    // Must come after prepare: otherwise the row's own changes would be taken for damage done by
    // the tool.
    const auto before = snapshot(folder.data());
    // In some rows the path is missing, a folder or a FIFO. Only a regular file is read; the
    // others count as empty, and a FIFO would block the read.
    const auto archive_before = fs::is_regular_file(archive) ? read_whole_file(archive) : "";

    const fs::path program = bad.builder ? folder.packmk() : folder.packls();
    const ToolRun result = run(program, {}, bad.file_size_limit);

    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, "");
    const std::string prefix = program.filename().string() + ": ";
    EXPECT_TRUE(result.err.starts_with(prefix)) << result.err;
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
    // The exit code and the single line are the same for all rows; this check makes sure that the
    // refusal has the reason the row is about and not some other one.
    EXPECT_NE(result.err.find(bad.message), std::string::npos) << result.err;
    EXPECT_EQ(snapshot(folder.data()), before);
    EXPECT_EQ(fs::is_regular_file(archive) ? read_whole_file(archive) : "", archive_before);
    EXPECT_EQ(read_whole_file(base / "private"), "the user's own file");
    // Only the row with the dangling link could bring this file into being; for the others the
    // check holds trivially.
    EXPECT_FALSE(fs::exists(base / "made"));
}

// The last argument names each test after its row, so a single case can be picked with a filter
// and a failure tells which row it was.
INSTANTIATE_TEST_SUITE_P(Table, BadInputs, ::testing::ValuesIn(bad_inputs),
                         [](const auto& row) { return std::string(row.param.what); });

} // namespace
