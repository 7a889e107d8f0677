#include "base/version.h"
#include "tonegen/tests/tonegen_run.h"

#include <gtest/gtest.h>
#include <linux/input.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace tonbrix;
using namespace tonbrix::tonegen_test;

// Started as the editor starts it, with no snd.tmp to play.
TEST_F(Tonegen, NamesThePlayFileByItsFullPath) {
    // With no argument tonegen plays snd.tmp from its working folder. SetUp() has just made that
    // folder and nothing was written to it, so the open must fail.
    const Ended ended = run({});
    EXPECT_EQ(ended.exit_code, 1);
    // The message gives the absolute path here, whereas a file named on the command line is quoted
    // as it was given, such as none.tnf in the next test.
    EXPECT_EQ(ended.err, "tonegen: cannot read the sound file: " + (folder / "snd.tmp").string() +
                             ": No such file or directory\n");
}

// The play file is ours: a link in its place is refused, not read through.
TEST_F(Tonegen, ReadsThePlayFileThroughNoLink) {
    write_whole_file(folder / "elsewhere.tnf", "1 100 0 0 1 0 0 0 440 1\r\n");
    fs::create_symlink("elsewhere.tnf", folder / "snd.tmp");
    const Ended ended = run({});
    EXPECT_EQ(ended.exit_code, 1);
    EXPECT_TRUE(ended.err.starts_with(
        "tonegen: cannot read the sound file: " + (folder / "snd.tmp").string() + ": "))
        << ended.err;
    EXPECT_EQ(std::count(ended.err.begin(), ended.err.end(), '\n'), 1) << ended.err;
}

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
    write_whole_file(folder / "big.tnf", std::string(max_sound_text + 1, ' '));
    write_whole_file(folder / "words.tnf", "hello world\r\n");
    write_whole_file(folder / "short.tnf", "3 100 10\r\n");
    write_whole_file(folder / "fraction.tnf", "3.5 100 10 0 1 0 0 0 440 2\r\n");
    write_sound("endless.tnf", endless());
    write_whole_file(folder / "bank.tna", std::string("PK\x03\x04\x14\0\0\0", 8) + "NAME.tnf");
    write_whole_file(folder / "binary.tnf", std::string("3 100 10 0 1\0\x01\x02", 15));
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    std::vector<Case> cases = {
        {"a missing file",
         {"none.tnf"},
         {},
         1,
         "tonegen: cannot read the sound file: none.tnf: No such file or directory\n"},
        {"a missing file named with a line break and an escape byte",
         {"no\nne\x1b[2J.tnf"},
         {},
         1,
         "tonegen: cannot read the sound file: no?ne?[2J.tnf: No such file or directory\n"},
        {"a folder",
         {"folder.tnf"},
         {},
         1,
         "tonegen: cannot read the sound file: folder.tnf: is a folder, not a regular file\n"},
        {"a FIFO",
         {"fifo"},
         {},
         1,
         "tonegen: cannot read the sound file: fifo: is a FIFO, not a regular file\n"},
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
         "tonegen: not a sound: short.tnf: the line has 3 fields, not 10\n"},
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
        {"a long unknown option, quoted cut",
         {"--" + std::string(40, 'x')},
         {},
         1,
         "tonegen: bad arguments: unknown option \"--" + std::string(21, 'x') +
             "\xE2\x80\xA6\" (see tonegen --help)\n"},
        {"an unknown short option",
         {"-x", "snd.tmp"},
         {},
         1,
         "tonegen: bad arguments: unknown option \"-x\" (see tonegen --help)\n"},
        {"a value for an option that takes none",
         {"--version=2"},
         {},
         1,
         "tonegen: bad arguments: --version takes no value\n"},
        {"--wav without a file",
         {"--wav"},
         {},
         1,
         "tonegen: bad arguments: --wav needs the name of the WAV file to write\n"},
        {"--out with an empty name",
         {"--out=", "snd.tmp"},
         {},
         1,
         "tonegen: bad arguments: --out needs the name of the file to write\n"},
        {"--wav twice",
         {"--wav", "a.wav", "--wav", "b.wav"},
         {},
         1,
         "tonegen: bad arguments: --wav is given twice\n"},
        {"--out and --wav",
         {"-o", "a.flac", "--wav=b.wav"},
         {},
         1,
         "tonegen: bad arguments: --out and --wav cannot be given together\n"},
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
        {"--speaker with an empty device",
         {"--speaker="},
         {},
         1,
         "tonegen: bad arguments: --speaker= names no device (--speaker alone looks for it)\n"},
        {"an archive",
         {"bank.tna"},
         {},
         1,
         "tonegen: not a sound: bank.tna: is an archive: tonegen takes one of its sounds as "
         "bank.tna:NAME, or all of them with --out DIR/\n"},
        {"an archive written to a file",
         {"--out", "o.wav", "bank.tna"},
         {},
         1,
         "tonegen: not a sound: bank.tna: is an archive: tonegen takes one of its sounds as "
         "bank.tna:NAME, or all of them with --out DIR/\n"},
        {"a sound of a FIFO",
         {"fifo:siren"},
         {},
         1,
         "tonegen: cannot read the archive fifo: is a FIFO, not a regular file\n"},
        {"a sound of a folder",
         {"--notes", ".:siren"},
         {},
         1,
         "tonegen: cannot read the archive .: is a folder, not a regular file\n"},
        {"binary data",
         {"--out", "out.wav", "binary.tnf"},
         {},
         1,
         "tonegen: not a sound: binary.tnf: holds binary data, not a sound line\n"},
        {"--speaker twice",
         {"--speaker", "--speaker=/dev/null"},
         {},
         1,
         "tonegen: bad arguments: --speaker is given twice\n"},
        {"a missing speaker",
         {"--speaker=missing"},
         {},
         1,
         "tonegen: cannot open the PC speaker: missing: No such file or directory\n"},
        {"a speaker that plays no tones",
         {"--speaker=/dev/null"},
         {},
         1,
         "tonegen: cannot open the PC speaker: /dev/null: not an input device that plays "
         "tones\n"},
        {"a FIFO nobody reads for a speaker",
         {"--speaker=fifo"},
         {},
         1,
         "tonegen: cannot open the PC speaker: fifo: No such device or address\n"},
        {"a WAV file in a missing folder",
         {"--wav", "missing/out.wav"},
         {},
         1,
         "tonegen: cannot write the WAV file: missing/out.wav: No such file or directory\n"},
        {"a format no extension names",
         {"--out", "out.mp3"},
         {},
         1,
         "tonegen: cannot write out.mp3: the name must end in .wav, .flac or .ogg to choose the "
         "format\n"},
        {"no extension",
         {"--out", "out"},
         {},
         1,
         "tonegen: cannot write out: the name must end in .wav, .flac or .ogg to choose the "
         "format\n"},
        {"a sound too long for a WAV file",
         {"--wav", "out.flac", "endless.tnf"},
         {},
         1,
         "tonegen: cannot write the WAV file: out.flac: the sound is too long for a WAV file (..."},
        {"a sound too long for a WAV file on standard output",
         {"--out", "-", "endless.tnf"},
         {},
         1,
         "tonegen: cannot write the WAV file: standard output: the sound is too long for a WAV "
         "file (..."},
        {"standard output, which needs no temporary file",
         {"--out", "-"},
         {"TMPDIR=/nonexistent"},
         0,
         ""},
        {"a sound too long for a FLAC file",
         {"--out", "out.FLAC", "endless.tnf"},
         {},
         1,
         "tonegen: cannot write the FLAC file: out.FLAC: the sound is too long for a FLAC file "
         "(1556..."},
        // Every value is quoted as one line without control bytes, cut when long.
        {"a rate with a line break",
         {"--out", "out.wav", "--rate=44100\n1"},
         {},
         1,
         "tonegen: bad arguments: --rate must be a whole number of hertz from 8000 to 96000, not "
         "\"44100?1\"\n"},
        {"a depth with an escape byte",
         {"--out", "out.wav", "--depth=\x1b[2J16"},
         {},
         1,
         "tonegen: bad arguments: --depth must be 8, 16, 24 or float, not \"?[2J16\"\n"},
        {"a type with a line break",
         {"--out", "out.wav", "--type=wav\r\n"},
         {},
         1,
         "tonegen: bad arguments: --type must be wav, flac or ogg, not \"wav??\"\n"},
        {"a level with an escape byte",
         {"--out", "out.wav", "--peak=-3\x1b"},
         {},
         1,
         "tonegen: bad arguments: --peak must be a level from -120 to 0 dBFS, not \"-3?\"\n"},
        {"a descriptor with a line break",
         {"--out", "out.wav", "--progress=2\n"},
         {},
         1,
         "tonegen: bad arguments: --progress must name a descriptor open for writing, not "
         "\"2?\"\n"},
        {"a notes format with an escape byte",
         {"--notes=\x1b]0;title\x07"
          "csv"},
         {},
         1,
         "tonegen: bad arguments: --notes must be csv, json, beep, c or midi, not "
         "\"?]0;title?csv\"\n"},
        {"a second sound file with a line break",
         {"snd.tmp", "two\nlines.tnf"},
         {},
         1,
         "tonegen: bad arguments: more than one sound file: \"two?lines.tnf\"\n"},
        {"a long value, cut",
         {"--out", "out.wav", "--rate=" + std::string(30, '9')},
         {},
         1,
         "tonegen: bad arguments: --rate must be a whole number of hertz from 8000 to 96000, not "
         "\"" +
             std::string(23, '9') + "\xE2\x80\xA6\"\n"},
        // Levels from -120 to 0 dBFS, numbers read whole, whatever their leading zeros.
        {"a level below -120 dBFS",
         {"--out", "out.wav", "--peak=-1e308"},
         {},
         1,
         "tonegen: bad arguments: --peak must be a level from -120 to 0 dBFS, not \"-1e308\"\n"},
        {"a level just below -120 dBFS",
         {"--out", "out.wav", "--peak=-120.001"},
         {},
         1,
         "tonegen: bad arguments: --peak must be a level from -120 to 0 dBFS, not \"-120.001\"\n"},
        {"a level above 0 dBFS",
         {"--out", "out.wav", "--peak=1e-300"},
         {},
         1,
         "tonegen: bad arguments: --peak must be a level from -120 to 0 dBFS, not \"1e-300\"\n"},
        {"a level with a blank before it",
         {"--out", "out.wav", "--peak= -3"},
         {},
         1,
         "tonegen: bad arguments: --peak must be a level from -120 to 0 dBFS, not \" -3\"\n"},
        {"a level with a blank after it",
         {"--out", "out.wav", "--peak=-3 "},
         {},
         1,
         "tonegen: bad arguments: --peak must be a level from -120 to 0 dBFS, not \"-3 \"\n"},
        {"a rate with a blank before it",
         {"--out", "out.wav", "--rate= 44100"},
         {},
         1,
         "tonegen: bad arguments: --rate must be a whole number of hertz from 8000 to 96000, not "
         "\" 44100\"\n"},
        {"the quietest level", {"--out", "out.wav", "--peak=-120"}, {}, 0, ""},
        {"the loudest level", {"--out", "out.wav", "--peak=-0"}, {}, 0, ""},
        {"a rate with a leading zero", {"--out", "out.wav", "--rate=044100"}, {}, 0, ""},
        {"a rate with many leading zeros", {"--out", "out.wav", "--rate=0000044100"}, {}, 0, ""},
        // Progress lines would go into the sound.
        {"progress on standard output, which is the output",
         {"--out", "-", "--progress=1"},
         {},
         1,
         "tonegen: bad arguments: --progress=1 is the output itself: its lines would go into the "
         "sound file\n"},
        {"--help", {"--help"}, {}, 0, ""},
        {"--version", {"--version"}, {}, 0, ""},
        {"playing snd.tmp", {}, {}, 0, ""},
        {"writing a WAV file", {"--wav", "out.wav", "snd.tmp"}, {}, 0, ""},
        {"a sound file after the options' end", {"--out=out.wav", "--", "snd.tmp"}, {}, 0, ""},
    };
    // SDL falls back on ALSA when no sound server runs; here that finds no card either.
    std::error_code no_sound_devices;
    if (!fs::exists("/dev/snd", no_sound_devices))
        cases.push_back({"no sound server and no sound card",
                         {},
                         {"SDL_AUDIODRIVER=alsa"},
                         1,
                         "tonegen: no sound output found (no sound server running, no sound "
                         "card): ALSA: ..."});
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
    EXPECT_TRUE(run({"--help"}).out.starts_with("usage: tonegen [FILE]\n"));
    EXPECT_EQ(run({"--version"}).out, "tonegen (TONBRIX) " + std::string(project_version) + "\n");
    // Without a device named, the speaker is looked for; this machine may have none.
    std::error_code no_folder;
    const bool speaker_here =
        std::any_of(fs::directory_iterator("/dev/input/by-path", no_folder),
                    fs::directory_iterator(), [](const auto& entry) {
                        return entry.path().string().find("pcspkr") != std::string::npos;
                    });
    if (!speaker_here) {
        EXPECT_EQ(run({"--speaker"}).err,
                  "tonegen: no PC speaker: no pcspkr event device under /dev/input/by-path\n");
    }
    // Nothing failed left a file behind.
    EXPECT_EQ(files_in_folder(),
              (std::vector<std::string>{"bank.tna", "big.tnf", "binary.tnf", "endless.tnf", "fifo",
                                        "folder.tnf", "fraction.tnf", "out.wav", "short.tnf",
                                        "snd.tmp", "words.tnf"}));
}

// Playback and every output format must carry the samples that Renderer gives for the same line.
TEST_F(Tonegen, PlaysTheSamplesItWrites) {
    write_sound("snd.tmp", tune());
    const Ended played = run({});
    ASSERT_EQ(played.exit_code, 0) << played.err;
    // Written by SDL's disk driver, which start() selects along with this path. It is read before
    // the loop below runs tonegen again.
    const std::string raw = read_whole_file(root / "audio.raw");
    // Two bytes make one sample. The bytes are copied into the vector, not cast in place, since a
    // string's buffer is not an array of 16-bit integers.
    std::vector<std::int16_t> heard(raw.size() / 2);
    std::memcpy(heard.data(), raw.data(), heard.size() * 2);
    const auto rendered = render(tune());

    struct Case {
        std::vector<std::string> arguments;
        fs::path file; // written by tonegen; empty for standard output
        int format;
    };
    const std::vector<Case> cases = {
        {{"--wav", "out.wav"}, "out.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
        {{"--out", "out.flac"}, "out.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
        {{"--out", "-"}, "", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
    };
    std::string wav_bytes;
    for (const auto& c : cases) {
        // The second argument is the output's name, so every row needs at least two arguments.
        SCOPED_TRACE(c.arguments[1]);
        const Ended written = run(c.arguments);
        ASSERT_EQ(written.exit_code, 0) << written.err;
        // Saved so that libsndfile can open it by path. It goes to root, beside the working
        // folder, where tonegen's own files cannot collide with it.
        if (c.file.empty())
            write_whole_file(root / "stdout.wav", written.out);
        const auto file =
            read_sound_file(c.file.empty() ? root / "stdout.wav" : folder / c.file, c.format);
        // Exact equality is fair for FLAC too, as it is lossless at 16 bits.
        EXPECT_EQ(file, rendered);
        // The disk driver writes whole buffers, silent ones too while the device is still
        // paused, so silence may come before and after the sound: compare from the first sound.
        const auto sounding = [](std::int16_t s) { return s != 0; };
        // The rendered sound may itself begin with zero samples, so both sides are aligned on
        // their first nonzero one.
        const auto file_start = std::find_if(file.begin(), file.end(), sounding);
        const auto heard_start = std::find_if(heard.begin(), heard.end(), sounding);
        // Playback may add silence in front but never lose any: if the file has 1 zero sample
        // before its sound, the recording needs 1 or more.
        ASSERT_GE(heard_start - heard.begin(), file_start - file.begin());
        // Has to hold before the comparison below, because std::equal() with three iterators does
        // not check the second range's length and would read past the end of a short recording.
        ASSERT_GE(heard.end() - heard_start, file.end() - file_start);
        EXPECT_TRUE(std::equal(file_start, file.end(), heard_start));
        // After the last sample of the sound only padding may follow, so a repeated or stray
        // buffer fails here.
        EXPECT_TRUE(std::all_of(heard_start + (file.end() - file_start), heard.end(),
                                [](std::int16_t s) { return s == 0; }));
    }
    // Standard output gets the very bytes of the file.
    EXPECT_EQ(read_whole_file(root / "stdout.wav"), read_whole_file(folder / "out.wav"));
}

// Vorbis is lossy, so the samples cannot be compared one by one. The test settles for the
// container, the exact number of samples and a plausible loudness.
TEST_F(Tonegen, WritesOggVorbis) {
    write_sound("snd.tmp", tune());
    // The mixed case in the extension is deliberate: the format must be chosen without regard to
    // case, as with out.FLAC in the table above.
    const Ended written = run({"--out", "out.Ogg"});
    ASSERT_EQ(written.exit_code, 0) << written.err;
    EXPECT_EQ(read_whole_file(folder / "out.Ogg").substr(0, 4), "OggS");
    const auto decoded = read_sound_file(folder / "out.Ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    EXPECT_EQ(decoded.size(), render(tune()).size());
    // Half the renderer's peak leaves room for coding error, yet fails on silence or a badly
    // scaled signal.
    EXPECT_GT(*std::max_element(decoded.begin(), decoded.end()), synth::peak / 2);
}

// Zero notes are a valid sound of no length and not an error: playing succeeds, and the WAV file
// has a proper header with no frames.
TEST_F(Tonegen, AnEmptySoundPlaysNothing) {
    SoundLine line = tune();
    line.num_notes = 0;
    write_sound("snd.tmp", line);
    EXPECT_EQ(run({}).exit_code, 0);
    const Ended written = run({"--wav", "out.wav"});
    ASSERT_EQ(written.exit_code, 0) << written.err;
    // read_sound_file() also returns an empty vector when the file will not open, but it records a
    // failure of its own then, so the two cases cannot be confused.
    EXPECT_TRUE(read_sound_file(folder / "out.wav").empty());
}

TEST_F(Tonegen, AStoppedWavLeavesTheOldFileWhole) {
    // At 1.1 seconds a note, 32767 notes make about 36000 seconds, or some 3.2 GB of samples, so
    // the signal arrives long before the file could be complete.
    write_sound("snd.tmp", long_sound());
    write_whole_file(folder / "out.wav", "old");
    const pid_t pid = start({"--wav", "out.wav"});
    // The new file may have no name until it is complete: wait until tonegen holds it open.
    const auto writing = [&] {
        // A descriptor can close between the listing and the reading of its link. With the error
        // code, read_symlink() then gives an empty path, which matches nothing, instead of
        // throwing.
        std::error_code gone;
        for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", gone))
            if (fs::read_symlink(fd.path(), gone).string().starts_with(folder.string() + "/"))
                return true;
        return false;
    };
    ASSERT_TRUE(wait_for(writing)) << "tonegen never began the new file";
    ::kill(pid, SIGTERM);
    const Ended ended = finish(pid);
    // The program must die of the signal itself, not exit with a code, so that a parent such as a
    // shell can tell that it was stopped.
    EXPECT_EQ(ended.signal, SIGTERM);
    EXPECT_EQ(ended.err, "");
    // No partial or temporary file may stay beside the old one.
    EXPECT_EQ(files_in_folder(), (std::vector<std::string>{"out.wav", "snd.tmp"}));
    EXPECT_EQ(read_whole_file(folder / "out.wav"), "old");
}

// Output through a symlink must change the file it points to and keep link and permissions. Names
// that are not regular files are refused and left as they were.
TEST_F(Tonegen, ReplacesOnlyRegularFilesAndFollowsSymlinks) {
    write_sound("snd.tmp", tune());
    write_whole_file(folder / "target.flac", "old");
    // Mode 0600 is narrower than the usual default for new files, so a replacement that forgot to
    // carry the old mode over would normally show.
    fs::permissions(folder / "target.flac", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink("target.flac", folder / "link.flac");
    ASSERT_EQ(::mkfifo((folder / "fifo.wav").c_str(), 0600), 0);
    fs::create_directory(folder / "folder.wav");
    // A device node of our own, where we may make one: the test never names a real device.
    const bool device = ::mknod((folder / "null.wav").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;

    const Ended linked = run({"--out", "link.flac"});
    ASSERT_EQ(linked.exit_code, 0) << linked.err;
    // Renaming a finished file onto the link's own name would turn the link into a regular file
    // and leave target.flac old. This line and the next two checks catch that.
    EXPECT_TRUE(fs::is_symlink(folder / "link.flac"));
    EXPECT_EQ(read_sound_file(folder / "target.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16),
              render(tune()));
    EXPECT_EQ(fs::status(folder / "target.flac").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);

    struct Refused {
        const char* name;
        // The words expected after ": is " in the message.
        const char* is;
    };
    std::vector<Refused> refused{{"fifo.wav", "a FIFO"}, {"folder.wav", "a folder"}};
    // mknod() needs privileges for a device, so this row exists only where the node could be made.
    if (device)
        refused.push_back({"null.wav", "a device"});
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        const Ended ended = run({"--wav", c.name});
        EXPECT_EQ(ended.exit_code, 1);
        EXPECT_TRUE(ended.err.starts_with(std::string("tonegen: cannot write the WAV file: ") +
                                          c.name + ": is " + c.is))
            << ended.err;
    }
    // The refusal must come without side effects: a rename over the FIFO or the device node would
    // have left a regular file under its name.
    EXPECT_EQ(fs::status(folder / "fifo.wav").type(), fs::file_type::fifo);
    EXPECT_TRUE(fs::is_directory(folder / "folder.wav"));
    if (device) {
        EXPECT_EQ(fs::status(folder / "null.wav").type(), fs::file_type::character);
    }
}

TEST_F(Tonegen, StoppedPlaybackEndsAtOnce) {
    write_sound("snd.tmp", endless());
    const pid_t pid = start({});
    // A signal sent straight after start() could reach the child before it plays anything. The
    // first bytes of recorded audio show that playback runs. The existence check comes first
    // because file_size() throws for a missing file.
    ASSERT_TRUE(wait_for(
        [&] { return fs::exists(root / "audio.raw") && fs::file_size(root / "audio.raw") > 0; }));
    ::kill(pid, SIGINT);
    const Ended ended = finish(pid);
    EXPECT_EQ(ended.signal, SIGINT);
    EXPECT_EQ(ended.err, "");
}

namespace {

struct Tone {
    // 0 stands for silence.
    int hertz;
    double seconds; // from the first tone
};

// What the speaker must be told for a sound: each note's tone at its start, 0 at each
// pause's start, and 0 at the end.
std::vector<Tone> speaker_schedule(const SoundLine& line) {
    std::vector<Tone> tones;
    synth::NoteSchedule schedule(line);
    // Time is summed in whole samples and turned into seconds only when read, so rounding does not
    // build up over many notes.
    std::int64_t at = 0;
    const auto seconds = [&] { return static_cast<double>(at) / synth::sample_rate; };
    while (const auto note = schedule.next()) {
        // A note without a pitch is silent and is told as 0. Others are rounded to whole hertz, as
        // the event's value is an integer.
        tones.push_back({note->pitch ? static_cast<int>(std::lround(*note->pitch)) : 0, seconds()});
        at += note->sound_samples;
        // A silent note gets no second 0 for its pause, and a pause of no length gets none either.
        // With 60 ms notes and 30 ms pauses the tones fall at 0, 0.06, 0.09, 0.15 and so on.
        if (note->pitch && note->pause_samples > 0)
            tones.push_back({0, seconds()});
        at += note->pause_samples;
    }
    tones.push_back({0, seconds()});
    return tones;
}

// The tone events in the bytes written to the speaker's device, timed by their time stamps.
std::vector<Tone> decode_tones(const std::string& bytes) {
    // Events must be written whole. A leftover part is reported here and then skipped by the
    // loop's condition.
    EXPECT_EQ(bytes.size() % sizeof(input_event), 0u);
    std::vector<Tone> tones;
    double first = 0;
    for (std::size_t at = 0; at + sizeof(input_event) <= bytes.size(); at += sizeof(input_event)) {
        input_event event{};
        // Copied out because a position in a string need not be aligned for an input_event.
        std::memcpy(&event, bytes.data() + at, sizeof event);
        EXPECT_EQ(event.type, EV_SND);
        EXPECT_EQ(event.code, SND_TONE);
        const double time = static_cast<double>(event.input_event_sec) +
                            static_cast<double>(event.input_event_usec) / 1e6;
        // The first event's stamp becomes time zero, which matches the schedule's count from its
        // first note.
        if (tones.empty())
            first = time;
        tones.push_back({event.value, time - first});
    }
    return tones;
}

// Each tone as the schedule has it, and at its time: never early, and late by a little at most.
void expect_tones(const std::vector<Tone>& told, const std::vector<Tone>& expected) {
    // ASSERT leaves this function on a mismatch, so the loop cannot index past the shorter list.
    // The calling test goes on.
    ASSERT_EQ(told.size(), expected.size());
    // Times are counted from the first tone's own stamp, so a first tone stamped a little late
    // makes the later ones look early. The millisecond of slack below allows for that.
    for (std::size_t i = 0; i < told.size(); ++i) {
        SCOPED_TRACE("tone " + std::to_string(i));
        EXPECT_EQ(told[i].hertz, expected[i].hertz);
        // Never early; late only by how long a busy machine takes to wake the player, which
        // does not add up from note to note because every deadline is counted from the start.
        EXPECT_GE(told[i].seconds, expected[i].seconds - 0.001);
        EXPECT_LE(told[i].seconds, expected[i].seconds + 0.25);
    }
}

// Rising, a Wave loop, the last note beyond the speaker's range and so silent.
SoundLine speaker_tune() {
    SoundLine line;
    line.num_notes = 3;
    line.delay = 60;
    line.pause = 30;
    line.loop_type = LoopType::wave;
    line.direction = Direction::ascend;
    // Each step multiplies by 3: 5000, 15000 and 45000 Hz, the last of them out of range. The wave
    // then comes back down through the same three, six notes in all.
    line.start_frequency = 5000;
    line.variance = 3;
    return line;
}

} // namespace

TEST_F(Tonegen, TellsTheSpeakerEachNoteInTime) {
    write_sound("snd.tmp", speaker_tune());
    const std::vector<Tone> expected = speaker_schedule(speaker_tune());
    // 5000 Hz, a pause, 15000, a pause, two silent notes, 15000, a pause, 5000, a pause, the end.
    ASSERT_EQ(expected.size(), 11u);
    EXPECT_EQ(expected[4].hertz, 0);
    // The expectation goes through timer_pitch(), as the tone told is the pitch it gives for 15000
    // and need not be 15000 exactly. Index 6 is the first sounding note on the way down.
    EXPECT_EQ(expected[6].hertz, std::lround(*synth::timer_pitch(15000)));

    // A regular file.
    write_whole_file(folder / "speaker", "");
    const Ended ended = run({"--speaker=speaker"});
    ASSERT_EQ(ended.exit_code, 0) << ended.err;
    expect_tones(decode_tones(read_whole_file(folder / "speaker")), expected);

    // A FIFO, read as the events come; a writer of our own keeps it open until all have come.
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    // The read end is opened first and without blocking: it succeeds with no writer, and the
    // blocking open of the write end then finds a reader at once. In the other order the test
    // would hang.
    const int reader = ::open((folder / "fifo").c_str(), O_RDONLY | O_NONBLOCK);
    const int keeper = ::open((folder / "fifo").c_str(), O_WRONLY);
    ASSERT_GE(reader, 0);
    ASSERT_GE(keeper, 0);
    const pid_t player = start({"--speaker=fifo", "snd.tmp"});
    std::string bytes;
    // With 24-byte events, as on 64-bit Linux, this is 11 × 24 = 264 bytes, more than one buffer
    // holds, so the bytes are gathered over several reads.
    const std::size_t wanted = expected.size() * sizeof(input_event);
    pollfd readable{reader, POLLIN, 0};
    // Ends when all events have come or when nothing arrives for 5 seconds. Too few bytes then
    // fail in expect_tones() instead of hanging the test.
    while (bytes.size() < wanted && ::poll(&readable, 1, 5000) > 0) {
        char buffer[256];
        const ssize_t n = ::read(reader, buffer, sizeof buffer);
        if (n > 0)
            bytes.append(buffer, static_cast<std::size_t>(n));
    }
    // The player is waited for while the read end is still open, as a write to a FIFO without
    // readers would end it with SIGPIPE.
    EXPECT_EQ(finish(player).exit_code, 0);
    ::close(keeper);
    ::close(reader);
    expect_tones(decode_tones(bytes), expected);
}

TEST_F(Tonegen, AStoppedSpeakerFallsSilent) {
    write_sound("snd.tmp", endless());
    // A real speaker holds its last tone until told otherwise, so each of these signals must lead
    // to a final 0 before the program dies of it.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        // Emptied for every signal, so that a size above zero means this run has begun and the
        // count of tones below starts afresh.
        write_whole_file(folder / "speaker", "");
        const pid_t pid = start({"--speaker=speaker"});
        ASSERT_TRUE(wait_for([&] { return fs::file_size(folder / "speaker") > 0; }));
        ::kill(pid, signal);
        const Ended ended = finish(pid);
        EXPECT_EQ(ended.signal, signal);
        EXPECT_EQ(ended.err, "");
        const auto told = decode_tones(read_whole_file(folder / "speaker"));
        // The first note lasts over 32 seconds, so the signal falls inside it: only its tone and
        // the closing silence may have been written.
        ASSERT_EQ(told.size(), 2u);
        EXPECT_EQ(told[0].hertz, std::lround(*synth::timer_pitch(300)));
        EXPECT_EQ(told[1].hertz, 0);
    }
}

namespace {

// The pipe's read end, made as small as a pipe can be so that a writer soon fills it.
int small_pipe_reader(int fd) {
    ::fcntl(fd, F_SETPIPE_SZ, 4096);
    // The size belongs to the pipe and not to the descriptor, so setting it through the read end
    // limits the writer as well.
    return fd;
}

// Whether the program waits in a write to a pipe or FIFO, for a read that never comes.
bool waits_to_write(pid_t pid) {
    // wchan names the kernel function a process sleeps in. Searching for a part of the name also
    // accepts variants with a prefix.
    return read_whole_file("/proc/" + std::to_string(pid) + "/wchan").find("pipe_write") !=
           std::string::npos;
}

// 30000 notes of 1 ms: the speaker is told a tone every millisecond.
SoundLine rapid_notes() {
    SoundLine line = tune();
    line.loop_type = LoopType::normal;
    // At 24 bytes a tone, a 4096-byte pipe is full after about 170 tones, or 0.17 seconds, while
    // the whole sound takes 30 seconds. The writer is thus sure to block long before its end.
    line.num_notes = 30000;
    line.delay = 1;
    line.pause = 0;
    line.variance = 1;
    return line;
}

} // namespace

// A program blocked in write() must still obey a stop signal, though nothing will ever drain the
// pipe.
TEST_F(Tonegen, AStopSignalEndsAWriteThatWaitsForAReader) {
    write_sound("snd.tmp", long_sound());
    write_sound("rapid.tnf", rapid_notes());
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        bool to_fifo; // else to standard output, a pipe
        int signal;
    };
    const std::vector<Case> cases = {
        {"a sound file", {"--out", "-"}, false, SIGTERM},
        {"a picture", {"--picture", "-"}, false, SIGINT},
        {"the speaker", {"--speaker=fifo", "rapid.tnf"}, true, SIGHUP},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // For the FIFO row ends[1] stays -1, which start() takes as no descriptor given, so
        // standard output goes to its usual file.
        int ends[2] = {-1, -1};
        if (c.to_fifo) {
            // A reader must exist before tonegen starts, because opening a FIFO nobody reads is an
            // error for it, as the table of errors shows.
            ends[0] = ::open((folder / "fifo").c_str(), O_RDONLY | O_NONBLOCK);
        } else {
            ASSERT_EQ(::pipe(ends), 0);
        }
        // Held open but never read until the program has ended. Closing it sooner would turn the
        // wait into a broken pipe.
        const int reader = small_pipe_reader(ends[0]);
        const pid_t pid = start(c.arguments, {}, ends[1]);
        if (ends[1] >= 0)
            ::close(ends[1]);
        ASSERT_TRUE(wait_for([&] { return waits_to_write(pid); })) << "it never had to wait";
        // Well past the moment it began to wait: how long it waited is the test.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const auto asked = std::chrono::steady_clock::now();
        ::kill(pid, c.signal);
        const Ended ended = finish(pid);
        // finish() alone would allow some 20 seconds, so the tighter bound is checked here.
        EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(2));
        EXPECT_EQ(ended.signal, c.signal);
        EXPECT_EQ(ended.err, "");
        ::close(reader);
    }
    EXPECT_EQ(files_in_folder(), (std::vector<std::string>{"fifo", "rapid.tnf", "snd.tmp"}));
}

namespace {

// tonegen's state letter in /proc: T once it is stopped.
char process_state(pid_t pid) {
    const std::string stat = read_whole_file("/proc/" + std::to_string(pid) + "/stat");
    // The line has the form "42 (tonegen) T 1 ...". The name may itself hold spaces or brackets,
    // so the last closing bracket is sought and the letter stands two places on: here at 11 + 2 =
    // 13.
    const std::size_t after_name = stat.rfind(')');
    // A process that is gone, or a line cut short, gives '?', which equals no state a caller waits
    // for.
    return after_name == std::string::npos || after_name + 2 >= stat.size() ? '?'
                                                                            : stat[after_name + 2];
}

} // namespace

TEST_F(Tonegen, ASuspendedSpeakerFallsSilentAndGoesOnWhereItStood) {
    // Two notes of a second each.
    SoundLine line = speaker_tune();
    line.loop_type = LoopType::normal;
    line.num_notes = 2;
    line.delay = 1000;
    line.pause = 0;
    write_sound("snd.tmp", line);
    write_whole_file(folder / "speaker", "");
    const pid_t pid = start({"--speaker=speaker"});
    ASSERT_TRUE(wait_for([&] { return fs::file_size(folder / "speaker") > 0; }));
    // Into the first note's second, which the stop must cut: the time is the test.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ::kill(pid, SIGTSTP);
    // The signal is handled in tonegen's own time, so the file is read only once the kernel
    // reports the stop. By then the silence must have been written.
    ASSERT_TRUE(wait_for([&] { return process_state(pid) == 'T'; })) << "tonegen did not stop";
    // Silent while it is stopped.
    const auto while_stopped = decode_tones(read_whole_file(folder / "speaker"));
    ASSERT_EQ(while_stopped.size(), 2u);
    EXPECT_EQ(while_stopped[1].hertz, 0);
    // Stopped for a while, which must not count as heard: the wait is the test.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ::kill(pid, SIGCONT);
    const Ended ended = finish(pid);
    EXPECT_EQ(ended.exit_code, 0) << ended.err;

    // The first note again, for the rest of its second, then the second note and the end.
    const auto told = decode_tones(read_whole_file(folder / "speaker"));
    const auto first = static_cast<int>(std::lround(*synth::timer_pitch(5000)));
    // First note, silence at the stop, first note again, second note, silence at the end. The
    // pause is 0, so nothing comes between the notes.
    ASSERT_EQ(told.size(), 5u);
    EXPECT_EQ(told[0].hertz, first);
    EXPECT_EQ(told[2].hertz, first);
    // Measured from the events themselves, because the true length of the stop is the 500 ms sleep
    // plus however long both sides took to react.
    const double suspended = told[2].seconds - told[1].seconds;
    EXPECT_GE(suspended, 0.5);
    // The rest of the schedule moves by exactly the time stopped: after a stop of 0.52 seconds the
    // second note is due at 1.52 and the end at 2.52.
    expect_tones({told[3], told[4]},
                 {{static_cast<int>(std::lround(*synth::timer_pitch(15000))), 1 + suspended},
                  {0, 2 + suspended}});
}

namespace {

// A line of --progress, and when it was read: seconds after tonegen was started.
struct Told {
    double seconds;
    long long heard;
    long long total;
};

// Reads the lines on the pipe until tonegen closes it; each whole line as it comes, and
// whatever else came.
std::vector<Told> read_told(int fd, std::chrono::steady_clock::time_point started,
                            const std::function<void(const Told&)>& each, std::string& rest) {
    std::vector<Told> lines;
    char buffer[256];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        rest.append(buffer, static_cast<std::size_t>(n));
        Told told{seconds, 0, 0};
        int used = 0;
        while (std::sscanf(rest.c_str(), "%lld %lld\n%n", &told.heard, &told.total, &used) == 2 &&
               used > 0 && rest[static_cast<std::size_t>(used) - 1] == '\n') {
            rest.erase(0, static_cast<std::size_t>(used));
            lines.push_back(told);
            each(told);
            used = 0;
        }
    }
    ::close(fd);
    return lines;
}

// The position told climbs to the total and ends there, every line whole.
void expect_heard_to_the_end(const std::vector<Told>& lines, long long total,
                             const std::string& rest) {
    EXPECT_EQ(rest, "");
    ASSERT_GT(lines.size(), 2u);
    EXPECT_EQ(lines.front().heard, 0);
    EXPECT_EQ(lines.back().heard, total);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].total, total);
        if (i > 0) {
            EXPECT_GT(lines[i].heard, lines[i - 1].heard) << "line " << i;
        }
    }
}

} // namespace

namespace {

// A PulseAudio server of our own, with nothing but a sink that discards what it plays, its
// socket in runtime; ended with the test.
class PrivateSoundServer {
public:
    PrivateSoundServer(const fs::path& runtime, const fs::path& home) {
        fs::create_directory(runtime);
        fs::permissions(runtime, fs::perms::owner_all);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
            ::setenv("HOME", home.c_str(), 1);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            ::execlp("pulseaudio", "pulseaudio", "--daemonize=no", "-n", "--load=module-null-sink",
                     "--load=module-native-protocol-unix", "--exit-idle-time=-1",
                     "--use-pid-file=no", "--realtime=no", "--high-priority=no",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    ~PrivateSoundServer() {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    PrivateSoundServer(const PrivateSoundServer&) = delete;
    PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

private:
    pid_t pid_;
};

} // namespace

// Plays a sound of notes of one length with its progress on a pipe, as the editor does; on a
// sound server of its own when one is started.
class TonegenPlaying : public Tonegen {
protected:
    // Its socket in runtime, where a client finds it through XDG_RUNTIME_DIR.
    bool start_sound_server() {
        server.emplace(runtime(), root);
        return wait_for([&] { return fs::exists(runtime() / "pulse" / "native"); });
    }

    fs::path runtime() const { return root / "runtime"; }

    void TearDown() override {
        server.reset();
        Tonegen::TearDown();
    }

    std::optional<PrivateSoundServer> server;

    struct Played {
        std::vector<Told> lines;
        std::string rest; // what came that is no whole line
        Ended ended;
        long long total = 0;
    };

    Played play(
        Integer notes, Integer delay, const std::vector<std::string>& environment,
        const std::function<void(const Told&)>& each = [](const Told&) {}) const {
        SoundLine line = tune();
        line.loop_type = LoopType::normal;
        line.num_notes = notes;
        line.delay = delay;
        line.pause = 0;
        write_sound("snd.tmp", line);
        Played played;
        played.total = synth::NoteSchedule(line).total_samples();
        int ends[2];
        EXPECT_EQ(::pipe(ends), 0);
        const auto started = std::chrono::steady_clock::now();
        const pid_t pid = start({"--progress=" + std::to_string(ends[1])}, environment);
        ::close(ends[1]);
        played.lines = read_told(ends[0], started, each, played.rest);
        played.ended = finish(pid);
        EXPECT_EQ(played.ended.exit_code, 0) << played.ended.err;
        expect_heard_to_the_end(played.lines, played.total, played.rest);
        return played;
    }
};

// Through SDL's disk driver, what is heard is what the driver has written to its file: the
// position told is that, a device buffer at a time, and never what is still queued. The
// driver writes through a C library buffer (a block of the file system), which the file's
// size is behind by at most.
TEST_F(TonegenPlaying, TellsThePositionHeardAsTheDeviceTakesIt) {
    const fs::path heard_file = root / "audio.raw";
    const long long total = 5 * 50 * synth::sample_rate / 1000;
    // A device buffer each quarter of a second: the file grows a step at a time.
    play(5, 50, {"SDL_DISKAUDIODELAY=250"}, [&](const Told& told) {
        struct stat file {};
        const bool made = ::stat(heard_file.c_str(), &file) == 0;
        // The driver fills its last buffer up with silence.
        const long long written = made ? std::min<long long>(file.st_size / 2, total) : 0;
        const long long unflushed = made ? file.st_blksize / 2 : 0;
        EXPECT_GE(told.heard, written) << "at " << told.seconds << " s";
        EXPECT_LE(told.heard, written + unflushed) << "at " << told.seconds << " s";
    });
}

// Through the sound server, the position told is what the server has played: the latency it
// reports (here made long) is taken off what it has been given. The sound has been heard in
// full when the server's drain returns, which the last line tells; from that, where the sound
// is at each line is known. No line is ahead of it by more than a frame of 16 ms (not while
// the server starts its sink either, which this one takes a second for), and most lines (those
// read at once) are within a frame behind it.
TEST_F(TonegenPlaying, TellsThePositionHeardThroughTheSoundServersLatency) {
    if (!have("pulseaudio") || !have("pactl"))
        GTEST_SKIP() << "needs pulseaudio and pactl (scripts/setup test)";
    ASSERT_TRUE(start_sound_server()) << "the sound server did not start";
    const Played played = play(
        10, 100,
        {"SDL_AUDIODRIVER", "XDG_RUNTIME_DIR=" + runtime().string(), "PULSE_LATENCY_MSEC=400"});
    ASSERT_FALSE(played.lines.empty());
    constexpr double frame = 0.016;
    const auto seconds_of = [](long long samples) {
        return static_cast<double>(samples) / synth::sample_rate;
    };
    // When the first sample was heard, as seconds after tonegen started.
    const double began = played.lines.back().seconds - seconds_of(played.total);
    std::vector<double> behind;
    for (const Told& told : played.lines) {
        const double sounding = std::max(0.0, told.seconds - began);
        EXPECT_LE(seconds_of(told.heard), sounding + frame) << "ahead, at " << told.seconds << " s";
        if (told.seconds > began && told.heard < played.total)
            behind.push_back(sounding - seconds_of(told.heard));
    }
    ASSERT_GT(behind.size(), 10u) << "told while it plays";
    std::nth_element(behind.begin(), behind.begin() + behind.size() / 2, behind.end());
    EXPECT_LE(behind[behind.size() / 2], frame) << "behind the sound heard";
}

TEST_F(TonegenPlaying, NamesItselfAndTheSoundToTheSoundServer) {
    if (!have("pulseaudio") || !have("pactl"))
        GTEST_SKIP() << "needs pulseaudio and pactl (scripts/setup test)";
    ASSERT_TRUE(start_sound_server()) << "the sound server did not start";
    SoundLine line = tune();
    line.num_notes = 10;
    line.delay = 1000;
    write_sound("powerup.tnf", line);
    write_sound("snd.tmp", line);
    const std::string at_server = "XDG_RUNTIME_DIR=" + runtime().string();
    // The stream is named after the sound the user knows, never after the play file or "-";
    // the editor names its play file's sound in the environment.
    struct Case {
        std::vector<std::string> arguments;
        std::string given_name;
        std::string stream;
    };
    const Case cases[] = {
        {{"powerup.tnf"}, "", "powerup.tnf"},
        {{}, "", "TONBRIX sound"},
        {{"-"}, "", "TONBRIX sound"},
        {{}, "coin\nsound.tnf", "coin sound.tnf"},
    };
    for (const Case& c : cases) {
        // SDL finds the server by itself: nothing in the environment names a driver.
        std::vector<std::string> environment{"SDL_AUDIODRIVER", at_server};
        environment.push_back(c.given_name.empty() ? "TONBRIX_SOUND_NAME"
                                                   : "TONBRIX_SOUND_NAME=" + c.given_name);
        const int sound_in = ::open((folder / "powerup.tnf").c_str(), O_RDONLY);
        const pid_t pid = start(c.arguments, environment, -1, sound_in);
        ::close(sound_in);
        std::string streams;
        EXPECT_TRUE(wait_for([&] {
            streams = shell_output(at_server + " pactl list sink-inputs");
            return streams.find("media.name = \"" + c.stream + "\"") != std::string::npos;
        })) << (c.arguments.empty() ? "snd.tmp" : c.arguments[0])
            << ": " << streams;
        EXPECT_NE(streams.find("application.name = \"TONBRIX\""), std::string::npos) << streams;
        ::kill(pid, SIGTERM);
        EXPECT_EQ(finish(pid).signal, SIGTERM);
    }
}

// Progress lines go beside the sound, never into it: a descriptor on the very file written is
// refused, whatever its number; one on another file is taken.
TEST_F(Tonegen, AProgressDescriptorIsNeverTheOutput) {
    write_sound("snd.tmp", tune());
    write_whole_file(folder / "out.wav", "the earlier file");
    write_whole_file(root / "stdout", "");
    // Left open across the fork and exec: tonegen gets them as a caller's descriptors.
    const int on_standard_output = ::open((root / "stdout").c_str(), O_WRONLY | O_APPEND);
    const int on_file = ::open((folder / "out.wav").c_str(), O_WRONLY | O_APPEND);
    const int elsewhere = ::open((root / "progress").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(on_standard_output, 0);
    ASSERT_GE(on_file, 0);
    ASSERT_GE(elsewhere, 0);
    const auto refusal = [](int fd) {
        return "tonegen: bad arguments: --progress=" + std::to_string(fd) +
               " is the output itself: its lines would go into the sound file\n";
    };
    struct Case {
        std::vector<std::string> arguments;
        std::string err;
    };
    const Case cases[] = {
        {{"--out", "-", "--progress=1"}, refusal(1)},
        {{"--out", "-", "--progress=" + std::to_string(on_standard_output)},
         refusal(on_standard_output)},
        {{"--out", "out.wav", "--progress=" + std::to_string(on_file)}, refusal(on_file)},
        {{"--wav", "out.wav", "--progress=" + std::to_string(on_file)}, refusal(on_file)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[2]);
        const Ended ended = run(c.arguments);
        EXPECT_EQ(ended.exit_code, 1);
        EXPECT_EQ(ended.err, c.err);
        EXPECT_EQ(ended.out, "");
        EXPECT_EQ(read_whole_file(folder / "out.wav"), "the earlier file");
    }
    const Ended beside = run({"--out", "-", "--progress=" + std::to_string(elsewhere)});
    EXPECT_EQ(beside.exit_code, 0) << beside.err;
    EXPECT_TRUE(beside.out.starts_with("RIFF"));
    EXPECT_EQ(read_whole_file(root / "progress").substr(0, 2), "0 ");
    for (const int fd : {on_standard_output, on_file, elsewhere})
        ::close(fd);
}

namespace {

// A folder of the user's own for a sound server's socket.
fs::path private_runtime_folder(const fs::path& root) {
    const fs::path runtime = root / "runtime";
    fs::create_directory(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    return runtime;
}

} // namespace

// An audio output that takes no sound: tonegen gives it up after 2 s with one line, and a stop
// signal ends it at once while it waits inside the audio library, long before that.
class DeafOutput : public Tonegen {
protected:
    void expect_given_up_and_stoppable(const std::vector<std::string>& environment,
                                       const std::string& failure) {
        write_sound("snd.tmp", long_sound());
        const Ended given_up = run({}, environment);
        EXPECT_EQ(given_up.signal, 0);
        EXPECT_EQ(given_up.exit_code, 1);
        EXPECT_EQ(given_up.err, "tonegen: the sound output takes no sound: " + failure + "\n");
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
            SCOPED_TRACE(strsignal(signal));
            const pid_t pid = start({}, environment);
            // Well inside the wait for the output, and well before it is given up.
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            ::kill(pid, signal);
            const Ended ended = finish(pid);
            EXPECT_EQ(ended.signal, signal) << "exit code " << ended.exit_code << ": " << ended.err;
            EXPECT_EQ(ended.err, "");
        }
    }
};

// PipeWire without its PulseAudio stand-in and without a sink: SDL's PipeWire driver waits for a
// device that never comes, where no signal reaches it.
TEST_F(DeafOutput, PipeWireWithoutASink) {
    if (!have("pipewire"))
        GTEST_SKIP() << "needs pipewire (scripts/setup test)";
    const fs::path runtime = private_runtime_folder(root);
    const pid_t server = ::fork();
    if (server == 0) {
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        ::setenv("HOME", root.c_str(), 1);
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::execlp("pipewire", "pipewire", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_TRUE(wait_for([&] { return fs::exists(runtime / "pipewire-0"); }))
        << "PipeWire did not start";
    ASSERT_FALSE(fs::exists(runtime / "pulse")) << "PulseAudio's stand-in runs as well";
    expect_given_up_and_stoppable(
        {"SDL_AUDIODRIVER", "PULSE_SERVER", "XDG_RUNTIME_DIR=" + runtime.string()},
        "SDL's pipewire audio driver took none in 2 s");
    ::kill(server, SIGTERM);
    ::waitpid(server, nullptr, 0);
}

// A sound server that takes the connection and never answers it, which needs no server at all:
// libpulse waits for its answer.
TEST_F(DeafOutput, ASoundServerThatNeverAnswers) {
    const fs::path runtime = private_runtime_folder(root);
    fs::create_directory(runtime / "pulse");
    const int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socket_path = (runtime / "pulse" / "native").string();
    ASSERT_LT(socket_path.size(), sizeof address.sun_path);
    socket_path.copy(address.sun_path, socket_path.size());
    ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0)
        << std::strerror(errno);
    ASSERT_EQ(::listen(listening, 16), 0);
    expect_given_up_and_stoppable(
        {"SDL_AUDIODRIVER", "PULSE_SERVER", "XDG_RUNTIME_DIR=" + runtime.string()},
        "the sound server took none in 2 s");
    ::close(listening);
}
