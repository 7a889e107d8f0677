#pragma once

// Runs the built tonegen in a folder of its own, for the tests of each of its parts.

#include "model/sound_line.h"
#include "synth/note_schedule.h"
#include "synth/renderer.h"
#include "testing/built_file.h"
#include "testing/files.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sched.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tonbrix::tonegen_test {

namespace fs = std::filesystem;

struct Ended {
    int exit_code = -1; // when it exited
    int signal = 0;     // when a signal ended it
    std::string out;
    std::string err;
};

using testing::read_whole_file;
using testing::write_whole_file;

inline SoundLine tune() {
    SoundLine line;
    line.num_notes = 4;
    line.delay = 40;
    line.pause = 10;
    line.loop_type = LoopType::wave;
    line.direction = Direction::ascend;
    line.start_frequency = 300;
    line.variance = 1.7;
    return line;
}

// Longer than any test waits for: ten hours, still small enough for a WAV file.
inline SoundLine long_sound() {
    SoundLine line = tune();
    line.loop_type = LoopType::normal;
    line.num_notes = 32767;
    line.delay = 1000;
    line.pause = 100;
    return line;
}

// The longest sound there is.
inline SoundLine endless() {
    SoundLine line = long_sound();
    line.delay = 32767;
    line.loop_iterations = 32767;
    return line;
}

// A working folder for tonegen, with the audio going to a file and nothing to a sound card.
class Tonegen : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("tonegen_test_" + std::to_string(::getpid()));
        fs::remove_all(root);
        folder = root / "work";
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(root); }

    void write_sound(const fs::path& path, const SoundLine& line) const {
        write_whole_file(folder / path, format_sound_line(line));
    }

    // Standard input and output are the descriptors given; else nothing comes in, and standard
    // output goes to a file that finish() reads.
    pid_t start(const std::vector<std::string>& arguments,
                const std::vector<std::string>& environment = {}, int standard_output = -1,
                int standard_input = -1) const {
        const pid_t pid = ::fork();
        if (pid == 0) {
            // A process group of its own, as a shell's job has: the kernel discards a stop
            // from the terminal (SIGTSTP) sent to a group that no outside parent could resume.
            ::setpgid(0, 0);
            if (::chdir(folder.c_str()) != 0)
                ::_exit(127);
            ::setenv("SDL_AUDIODRIVER", "disk", 1);
            ::setenv("SDL_DISKAUDIOFILE", (root / "audio.raw").c_str(), 1);
            for (const auto& setting : environment)
                ::putenv(const_cast<char*>(setting.c_str()));
            const int out = ::open((root / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = ::open((root / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(standard_output >= 0 ? standard_output : out, STDOUT_FILENO);
            const int in = standard_input >= 0 ? standard_input : ::open("/dev/null", O_RDONLY);
            ::dup2(in, STDIN_FILENO);
            if (processors > 0) {
                cpu_set_t given;
                CPU_ZERO(&given);
                ::sched_getaffinity(0, sizeof given, &given);
                cpu_set_t first;
                CPU_ZERO(&first);
                for (int cpu = 0, kept = 0; cpu < CPU_SETSIZE && kept < processors; ++cpu)
                    if (CPU_ISSET(cpu, &given)) {
                        CPU_SET(cpu, &first);
                        ++kept;
                    }
                ::sched_setaffinity(0, sizeof first, &first);
            }
            if (pipe_signal_ignored)
                ::signal(SIGPIPE, SIG_IGN);
            ::dup2(err, STDERR_FILENO);
            const std::string program = tonbrix::testing::built_file_path("tonegen").string();
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const auto& argument : arguments)
                argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        return pid;
    }

    Ended finish(pid_t pid) const {
        int status = 0;
        for (int waited = 0; ::waitpid(pid, &status, WNOHANG) == 0; ++waited) {
            if (waited == 2000) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                ADD_FAILURE() << "tonegen did not end";
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        Ended ended;
        if (WIFEXITED(status))
            ended.exit_code = WEXITSTATUS(status);
        if (WIFSIGNALED(status))
            ended.signal = WTERMSIG(status);
        ended.out = read_whole_file(root / "stdout");
        ended.err = read_whole_file(root / "stderr");
        return ended;
    }

    Ended run(const std::vector<std::string>& arguments,
              const std::vector<std::string>& environment = {}) const {
        return finish(start(arguments, environment));
    }

    // Waits until a file in the folder matches, as a sign that tonegen is under way.
    bool wait_for(const std::function<bool()>& condition) const {
        for (int i = 0; i < 1000; ++i) {
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    std::vector<std::string> files_in_folder() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path root;
    fs::path folder;
    // Runs tonegen as on a machine of that many processors; 0 leaves them as they are.
    int processors = 0;
    // Starts tonegen with SIGPIPE ignored, as some shells and services do.
    bool pipe_signal_ignored = false;
};

// The samples of a sound file, decoded by libsndfile, which must find it in the format given.
inline std::vector<std::int16_t> read_sound_file(const fs::path& path,
                                                 int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
    if (!file)
        return {};
    EXPECT_EQ(info.samplerate, 44100);
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.format, format);
    std::vector<std::int16_t> samples(static_cast<std::size_t>(info.frames));
    EXPECT_EQ(sf_read_short(file, samples.data(), info.frames), info.frames);
    sf_close(file);
    return samples;
}

inline std::vector<std::int16_t> render(const SoundLine& line) {
    synth::Renderer renderer(line);
    std::vector<std::int16_t> samples(
        static_cast<std::size_t>(synth::NoteSchedule(line).total_samples()));
    EXPECT_EQ(renderer.render(samples), samples.size());
    return samples;
}

// What a shell command prints on standard output.
inline std::string shell_output(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
            out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

// Whether a program is installed, for a test that needs it.
inline bool have(const char* program) {
    return std::system(("command -v " + std::string(program) + " >/dev/null").c_str()) == 0;
}

} // namespace tonbrix::tonegen_test
