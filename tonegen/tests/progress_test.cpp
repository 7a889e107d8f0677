// tonegen --progress=FD: the lines a program reads to show how far an export has come.
#include "archive/archive.h"
#include "model/sound_line.h"
#include "synth/note_schedule.h"
#include "testing/built_file.h"
#include "testing/files.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

using namespace tonbrix;
using tonbrix::testing::read_whole_file;
using tonbrix::testing::write_whole_file;
namespace fs = std::filesystem;

namespace {

// Fifty minutes of notes, written in about a second.
SoundLine long_sound() {
    // 100 notes of 30000 ms make 3000 seconds. Tests shorten it by the number of notes or lengthen
    // it by the loop count.
    SoundLine line;
    line.num_notes = 100;
    line.delay = 30000;
    line.start_frequency = 440;
    line.variance = 1.01;
    line.direction = Direction::ascend;
    return line;
}

struct Progress {
    std::vector<std::pair<std::int64_t, std::int64_t>> lines; // done, total
    std::string rest;                                         // anything that is no such line
    // The raw status from waitpid, to be taken apart with the W macros; 0 as a whole means a
    // normal exit with code 0.
    int status = 0;
    std::string err;
    double seconds = 0;
};

class ProgressReport : public ::testing::Test {
protected:
    void SetUp() override {
        // The process number keeps test programs that run side by side out of each other's folder.
        // A folder left by an earlier process of the same number is cleared first.
        folder = fs::temp_directory_path() / ("progress_test_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // Runs tonegen in the folder with its progress on a pipe of ours, the descriptor's number
    // put where the arguments say "FD". With close_after_first the pipe is closed once the
    // first line has come.
    Progress run(std::vector<std::string> arguments, bool close_after_first = false) const {
        int ends[2];
        // Both ends are marked to close on exec, and the child lifts the mark from the write end
        // alone. Were the read end to stay open in tonegen, closing ours would not break the pipe
        // and a reader that goes away would never be noticed.
        EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        for (std::string& argument : arguments)
            if (const auto at = argument.find("FD"); at != std::string::npos)
                argument.replace(at, 2, std::to_string(ends[1]));
        const auto began = std::chrono::steady_clock::now();
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::fcntl(ends[1], F_SETFD, 0);
            if (::chdir(folder.c_str()) != 0)
                ::_exit(127);
            // Opened after the change of folder, so it lands in the test's own. Being a file, it
            // cannot fill up and block tonegen while the parent reads the progress pipe.
            const int err = ::open("stderr", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(err, STDERR_FILENO);
            const std::string program = tonbrix::testing::built_file_path("tonegen").string();
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (auto& argument : arguments)
                argv.push_back(argument.data());
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(ends[1]);
        std::string text;
        char buffer[4096];
        for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;) {
            text.append(buffer, static_cast<std::size_t>(n));
            // Leaving the loop here closes the read end while tonegen is still at work, so its
            // later writes meet a pipe with no reader.
            if (close_after_first && text.find('\n') != std::string::npos)
                break;
        }
        ::close(ends[0]);
        Progress progress;
        ::waitpid(pid, &progress.status, 0);
        progress.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        // Read after the process has ended, when the text is complete, then removed so that the
        // folder's listing shows what tonegen itself left.
        progress.err = read_whole_file(folder / "stderr");
        fs::remove(folder / "stderr");
        long long done = 0;
        long long total = 0;
        int used = 0;
        const char* at = text.c_str();
        // The %n tells how many characters were used and is not counted in the result, hence 2.
        // For "0 100" and its line end it gives 6, where the next line starts.
        while (std::sscanf(at, "%lld %lld\n%n", &done, &total, &used) == 2) {
            progress.lines.emplace_back(done, total);
            at += used;
        }
        progress.rest = at;
        return progress;
    }

    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        // A directory is listed in no set order, and the callers compare whole lists.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder;
};

// Takes the count from the opened file without decoding its sound. The -1 for a file that does not
// open equals no real total.
std::int64_t frames_of(const fs::path& file) {
    SF_INFO info{};
    SNDFILE* sound = sf_open(file.c_str(), SFM_READ, &info);
    if (!sound)
        return -1;
    sf_close(sound);
    return info.frames;
}

// From 0 to the total, never going back, every line whole, and no more lines than five a
// second allow besides the first and the last.
void expect_counts_up_to(const Progress& progress, std::int64_t total) {
    // The first and last lines are looked at next, which an empty list does not have. The failure
    // ends this helper, not the test that called it.
    ASSERT_FALSE(progress.lines.empty());
    EXPECT_EQ(progress.rest, "");
    EXPECT_EQ(progress.lines.front(), std::make_pair(std::int64_t{0}, total));
    EXPECT_EQ(progress.lines.back(), std::make_pair(total, total));
    for (std::size_t i = 1; i < progress.lines.size(); ++i) {
        EXPECT_EQ(progress.lines[i].second, total);
        EXPECT_GE(progress.lines[i].first, progress.lines[i - 1].first);
    }
    // One line at the start, one at the end, five for each second and one to spare for the cut
    // fraction: a run of 1.3 seconds may write 2 + 6 + 1 = 9.
    EXPECT_LE(progress.lines.size(), 2 + static_cast<std::size_t>(progress.seconds * 5) + 1);
}

TEST_F(ProgressReport, CountsTheSamplesOfTheFileUpToItsEnd) {
    // Each about a second long: Vorbis is the slowest to write.
    struct Case {
        std::string type;
        int rate;
        Integer notes;
    };
    for (const auto& [type, rate, notes] :
         std::vector<Case>{{"wav", 44100, 100}, {"flac", 8000, 100}, {"ogg", 8000, 10}}) {
        SCOPED_TRACE(type);
        SoundLine sound = long_sound();
        sound.num_notes = notes;
        write_whole_file(folder / "long.tnf", format_sound_line(sound));
        const std::string file = "long." + type;
        const Progress progress =
            run({"--out", file, "--rate", std::to_string(rate), "--progress=FD", "long.tnf"});
        EXPECT_EQ(progress.status, 0) << progress.err;
        const std::int64_t total = synth::NoteSchedule(sound, rate).total_samples();
        EXPECT_EQ(frames_of(folder / file), total);
        expect_counts_up_to(progress, total);
        // A report is due every 200 ms: a file that took longer than two of them has had one on
        // the way. Vorbis and FLAC always take that long; a fast machine writes the WAV sooner.
        if (progress.seconds > 0.5) {
            EXPECT_GT(progress.lines.size(), 2u) << "a long file is reported on the way too";
        }
        fs::remove(folder / file);
    }
}

// An archive's sounds into a folder count as one whole: the sum of every file's samples.
TEST_F(ProgressReport, CountsAnArchiveAsOneWhole) {
    const fs::path archive = tonbrix::testing::built_file_path("samples.tna");
    if (!fs::exists(archive))
        GTEST_SKIP() << "the build's samples.tna is missing (build the samples_archive target)";
    const Progress progress = run({"--out", "sounds/", "--progress=FD", archive.string()});
    EXPECT_EQ(progress.status, 0) << progress.err;
    std::int64_t total = 0;
    for (const auto& entry : fs::directory_iterator(folder / "sounds"))
        total += frames_of(entry.path());
    // With no sounds at all the sum would be 0 and the counting would have nothing to show.
    EXPECT_GT(total, 0);
    expect_counts_up_to(progress, total);
}

// A reader that goes away stops the export as a hang-up does: no file, and the earlier one
// as it was.
TEST_F(ProgressReport, AReaderGoneStopsTheRunAndLeavesTheEarlierFile) {
    SoundLine endless = long_sound();
    endless.loop_iterations = 100; // three days of notes: it could not end first
    write_whole_file(folder / "long.tnf", format_sound_line(endless));
    // Stands for an earlier export under the same name, which must survive the stopped one.
    write_whole_file(folder / "long.flac", "earlier");
    const Progress progress = run({"--out", "long.flac", "--progress=FD", "long.tnf"}, true);
    // The signal's number has a meaning only when a signal ended the process, so this has to hold
    // before it is read.
    ASSERT_TRUE(WIFSIGNALED(progress.status)) << progress.err;
    EXPECT_EQ(WTERMSIG(progress.status), SIGHUP);
    EXPECT_EQ(progress.err, "");
    // Any unfinished output under another name would show up in this list.
    EXPECT_EQ(files(), (std::vector<std::string>{"long.flac", "long.tnf"}));
    EXPECT_EQ(read_whole_file(folder / "long.flac"), "earlier");
}

// Stopped while an archive's sounds are written, the folder stays as it was: the sounds
// written before the stop take no name, and the file there before is unchanged.
TEST_F(ProgressReport, AStopInAnArchiveLeavesTheFolderAsItWas) {
    SoundLine short_sound = long_sound();
    short_sound.num_notes = 2;
    short_sound.delay = 100;
    const Result<std::string, ArchiveFailure> archive = make_archive({{"first", short_sound},
                                                                      {"second", short_sound},
                                                                      {"long", long_sound()},
                                                                      {"last", short_sound}});
    ASSERT_TRUE(archive) << archive.error();
    write_whole_file(folder / "bank.tna", *archive);
    fs::create_directory(folder / "out");
    write_whole_file(folder / "out" / "second.wav", "EARLIER");
    const Progress progress = run({"--out", "out/", "--progress=FD", "bank.tna"}, true);
    ASSERT_TRUE(WIFSIGNALED(progress.status)) << progress.err;
    EXPECT_EQ(WTERMSIG(progress.status), SIGHUP);
    std::vector<std::string> written;
    for (const auto& entry : fs::directory_iterator(folder / "out"))
        written.push_back(entry.path().filename().string());
    EXPECT_EQ(written, std::vector<std::string>{"second.wav"});
    EXPECT_EQ(read_whole_file(folder / "out" / "second.wav"), "EARLIER");
}

TEST_F(ProgressReport, RefusesWhatIsNoDescriptorToWriteTo) {
    write_whole_file(folder / "long.tnf", format_sound_line(long_sound()));
    const int read_only = ::open(folder.c_str(), O_RDONLY | O_CLOEXEC);
    const std::string said = "tonegen: bad arguments: --progress must name a descriptor open "
                             "for writing, not \"";
    const std::pair<std::string, std::string> cases[] = {
        {"--progress=999", said + "999\"\n"},
        {"--progress=-1", said + "-1\"\n"},
        {"--progress=3x", said + "3x\"\n"},
        {"--progress=" + std::to_string(read_only), said + std::to_string(read_only) + "\"\n"},
    };
    for (const auto& [option, message] : cases) {
        SCOPED_TRACE(option);
        const Progress progress = run({"--out", "long.wav", option, "long.tnf"});
        EXPECT_EQ(WEXITSTATUS(progress.status), 1);
        EXPECT_EQ(progress.err, message);
        EXPECT_TRUE(progress.lines.empty());
    }
    ::close(read_only);
    const Progress drawn = run({"--progress=FD", "--picture", "long.svg", "long.tnf"});
    EXPECT_EQ(drawn.err, "tonegen: bad arguments: --progress applies to playing and to a sound "
                         "file written only\n");
    EXPECT_EQ(files(), (std::vector<std::string>{"long.tnf"}));
}

} // namespace
