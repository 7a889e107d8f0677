#include "synth/renderer.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace tonbrix;
namespace fs = std::filesystem;

namespace {

struct Ended {
    int exit_code = -1; // when it exited
    int signal = 0;     // when a signal ended it
    std::string out;
    std::string err;
};

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_file(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

SoundLine tune() {
    SoundLine line;
    line.num_notes = 4;
    line.delay = 40;
    line.pause = 10;
    line.loop_type = 1;
    line.direction = 1;
    line.start_frequency = 300;
    line.variance = 1.7;
    return line;
}

// Longer than any test waits for: ten hours, still small enough for a WAV file.
SoundLine long_sound() {
    SoundLine line = tune();
    line.loop_type = 0;
    line.num_notes = 32767;
    line.delay = 1000;
    line.pause = 100;
    return line;
}

// The longest sound there is.
SoundLine endless() {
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
        write_file(folder / path, format_sound_line(source_of(line)));
    }

    pid_t start(const std::vector<std::string>& arguments,
                const std::vector<std::string>& environment = {}) const {
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (::chdir(folder.c_str()) != 0)
                ::_exit(127);
            ::setenv("SDL_AUDIODRIVER", "disk", 1);
            ::setenv("SDL_DISKAUDIOFILE", (root / "audio.raw").c_str(), 1);
            for (const auto& setting : environment)
                ::putenv(const_cast<char*>(setting.c_str()));
            const int out = ::open((root / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = ::open((root / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(out, STDOUT_FILENO);
            ::dup2(err, STDERR_FILENO);
            std::vector<char*> argv{const_cast<char*>(TONEGEN_PATH)};
            for (const auto& argument : arguments)
                argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            ::execv(TONEGEN_PATH, argv.data());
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
        ended.out = read_file(root / "stdout");
        ended.err = read_file(root / "stderr");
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
};

std::vector<std::int16_t> read_wav(const fs::path& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
    if (!file)
        return {};
    EXPECT_EQ(info.samplerate, 44100);
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    std::vector<std::int16_t> samples(static_cast<std::size_t>(info.frames));
    EXPECT_EQ(sf_read_short(file, samples.data(), info.frames), info.frames);
    sf_close(file);
    return samples;
}

std::vector<std::int16_t> render(const SoundLine& line) {
    synth::Renderer renderer(line);
    std::vector<std::int16_t> samples(
        static_cast<std::size_t>(synth::NoteSchedule(line).total_samples()));
    EXPECT_EQ(renderer.render(samples), samples.size());
    return samples;
}

} // namespace

TEST_F(Tonegen, ErrorsAndExitCodes) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
        int exit_code;
        std::string err; // the whole of standard error, or its start when it ends in "..."
    };
    write_sound("snd.tmp", tune());
    fs::create_directory(folder / "folder.tnf");
    write_file(folder / "big.tnf", std::string(max_sound_text + 1, ' '));
    write_file(folder / "words.tnf", "hello world\r\n");
    write_file(folder / "short.tnf", "3 100 10\r\n");
    write_file(folder / "fraction.tnf", "3.5 100 10 0 1 0 0 0 440 2\r\n");
    write_sound("endless.tnf", endless());
    const std::vector<Case> cases = {
        {"a missing file",
         {"none.tnf"},
         {},
         1,
         "tonegen: cannot read the sound file: none.tnf: No such file or directory\n"},
        {"a folder",
         {"folder.tnf"},
         {},
         1,
         "tonegen: cannot read the sound file: folder.tnf: Is a directory\n"},
        {"a file too large",
         {"big.tnf"},
         {},
         1,
         "tonegen: cannot read the sound file: big.tnf: file is larger than 65536 bytes\n"},
        {"words",
         {"words.tnf"},
         {},
         1,
         "tonegen: not a sound: words.tnf: the number of notes field \"hello\" is not a whole "
         "number "
         "from -32768 to 32767\n"},
        {"a short line",
         {"--wav", "out.wav", "short.tnf"},
         {},
         1,
         "tonegen: not a sound: short.tnf: the line ends before its loop type field\n"},
        {"a fraction",
         {"fraction.tnf"},
         {},
         1,
         "tonegen: not a sound: fraction.tnf: the number of notes field \"3.5\" is not a whole "
         "number "
         "from -32768 to 32767\n"},
        {"an unknown option",
         {"--loud"},
         {},
         1,
         "tonegen: bad arguments: unknown option \"--loud\" (see tonegen --help)\n"},
        {"--wav without a file",
         {"--wav"},
         {},
         1,
         "tonegen: bad arguments: --wav needs the name of the WAV file to write\n"},
        {"--wav twice",
         {"--wav", "a.wav", "--wav", "b.wav"},
         {},
         1,
         "tonegen: bad arguments: --wav is given twice\n"},
        {"two sound files",
         {"snd.tmp", "other.tnf"},
         {},
         1,
         "tonegen: bad arguments: more than one sound file: \"other.tnf\"\n"},
        {"no audio device",
         {},
         {"SDL_AUDIODRIVER=nonexistent"},
         1,
         "tonegen: no audio device: ..."},
        {"a WAV file in a missing folder",
         {"--wav", "missing/out.wav"},
         {},
         1,
         "tonegen: cannot write the WAV file: missing/out.wav: No such file or directory\n"},
        {"a sound too long for a WAV file",
         {"--wav", "out.wav", "endless.tnf"},
         {},
         1,
         "tonegen: cannot write the WAV file: out.wav: the sound is too long for a WAV file (..."},
        {"--help", {"--help"}, {}, 0, ""},
        {"playing snd.tmp", {}, {}, 0, ""},
        {"writing a WAV file", {"--wav", "out.wav", "snd.tmp"}, {}, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Ended ended = run(c.arguments, c.environment);
        EXPECT_EQ(ended.signal, 0);
        EXPECT_EQ(ended.exit_code, c.exit_code);
        if (c.err.ends_with("...")) {
            EXPECT_TRUE(ended.err.starts_with(c.err.substr(0, c.err.size() - 3))) << ended.err;
            EXPECT_GT(ended.err.size(), c.err.size());
            EXPECT_EQ(std::count(ended.err.begin(), ended.err.end(), '\n'), 1)
                << "one line: " << ended.err;
            EXPECT_TRUE(ended.err.ends_with('\n'));
        } else {
            EXPECT_EQ(ended.err, c.err);
        }
        if (c.exit_code != 0) {
            EXPECT_EQ(ended.out, "");
        }
    }
    EXPECT_NE(run({"--help"}).out.find("tonegen --wav OUT.wav [FILE]"), std::string::npos);
    // Nothing failed left a file behind.
    EXPECT_EQ(files_in_folder(),
              (std::vector<std::string>{"big.tnf", "endless.tnf", "folder.tnf", "fraction.tnf",
                                        "out.wav", "short.tnf", "snd.tmp", "words.tnf"}));
}

TEST_F(Tonegen, PlaysTheSamplesItWrites) {
    write_sound("snd.tmp", tune());
    const Ended played = run({});
    ASSERT_EQ(played.exit_code, 0) << played.err;
    const Ended written = run({"--wav", "out.wav"});
    ASSERT_EQ(written.exit_code, 0) << written.err;
    EXPECT_EQ(read_file(folder / "out.wav").substr(0, 4), "RIFF");

    const auto wav = read_wav(folder / "out.wav");
    EXPECT_EQ(wav, render(tune()));
    // The disk driver writes whole buffers, silent ones too while the device is still paused,
    // so silence may come before and after the sound: compare from the first sound on.
    const std::string raw = read_file(root / "audio.raw");
    std::vector<std::int16_t> heard(raw.size() / 2);
    std::memcpy(heard.data(), raw.data(), heard.size() * 2);
    const auto sounding = [](std::int16_t s) { return s != 0; };
    const auto wav_start = std::find_if(wav.begin(), wav.end(), sounding);
    const auto heard_start = std::find_if(heard.begin(), heard.end(), sounding);
    ASSERT_GE(heard_start - heard.begin(), wav_start - wav.begin());
    ASSERT_GE(heard.end() - heard_start, wav.end() - wav_start);
    EXPECT_TRUE(std::equal(wav_start, wav.end(), heard_start));
    EXPECT_TRUE(std::all_of(heard_start + (wav.end() - wav_start), heard.end(),
                            [](std::int16_t s) { return s == 0; }));
}

TEST_F(Tonegen, AnEmptySoundPlaysNothing) {
    SoundLine line = tune();
    line.num_notes = 0;
    write_sound("snd.tmp", line);
    EXPECT_EQ(run({}).exit_code, 0);
    const Ended written = run({"--wav", "out.wav"});
    ASSERT_EQ(written.exit_code, 0) << written.err;
    EXPECT_TRUE(read_wav(folder / "out.wav").empty());
}

TEST_F(Tonegen, AStoppedWavLeavesTheOldFileWhole) {
    write_sound("snd.tmp", long_sound());
    write_file(folder / "out.wav", "old");
    const pid_t pid = start({"--wav", "out.wav"});
    ASSERT_TRUE(wait_for([&] { return files_in_folder().size() == 3; }))
        << "no temporary file appeared";
    ::kill(pid, SIGTERM);
    const Ended ended = finish(pid);
    EXPECT_EQ(ended.signal, SIGTERM);
    EXPECT_EQ(ended.err, "");
    EXPECT_EQ(files_in_folder(), (std::vector<std::string>{"out.wav", "snd.tmp"}));
    EXPECT_EQ(read_file(folder / "out.wav"), "old");
}

TEST_F(Tonegen, StoppedPlaybackEndsAtOnce) {
    write_sound("snd.tmp", endless());
    const pid_t pid = start({});
    ASSERT_TRUE(wait_for(
        [&] { return fs::exists(root / "audio.raw") && fs::file_size(root / "audio.raw") > 0; }));
    ::kill(pid, SIGINT);
    const Ended ended = finish(pid);
    EXPECT_EQ(ended.signal, SIGINT);
    EXPECT_EQ(ended.err, "");
}
