// tonegen's files and data: the output options, WAV that streams, standard input, archives and
// the note schedule as data.
#include "tonegen/tests/tonegen_run.h"

#include "archive/archive.h"
#include "model/number_text.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <thread>

using namespace tonbrix;
using namespace tonbrix::tonegen_test;

namespace {

// A file's format as libsndfile reads it.
struct Decoded {
    int rate = 0;
    // libsndfile keeps the container and the sample encoding or'ed together in this one number, so
    // a single comparison checks both.
    int format = 0;
    std::vector<float> levels; // as fractions of full scale
};

// A file that does not open fails the test and gives an empty Decoded, with rate 0 and no levels.
// The checks are EXPECT rather than ASSERT because gtest's ASSERT returns without a value, which a
// function giving back a Decoded cannot do.
Decoded decode(const fs::path& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    EXPECT_NE(file, nullptr) << path << ": " << sf_strerror(nullptr);
    if (!file)
        return {};
    EXPECT_EQ(info.channels, 1);
    // One value per frame is room enough because the sound is mono; with two channels
    // sf_read_float would write twice as many. It scales integer samples to fractions of full
    // scale, so all depths compare alike.
    Decoded decoded{info.samplerate, info.format, std::vector<float>(info.frames)};
    EXPECT_EQ(sf_read_float(file, decoded.levels.data(), info.frames), info.frames);
    sf_close(file);
    return decoded;
}

// One note of 40 ms: an odd number of samples at 11025 Hz.
SoundLine odd_sound() {
    // 11025 samples a second for 0.040 s are 441 samples. At 8 bits that is 441 bytes of data,
    // which a WAV file has to pad to an even length.
    SoundLine line = tune();
    line.loop_type = LoopType::normal;
    line.num_notes = 1;
    line.pause = 0;
    return line;
}

} // namespace

TEST_F(Tonegen, DefaultsGiveTheVeryBytesOfBefore) {
    const fs::path golden = TONEGEN_GOLDEN;
    fs::copy_file(golden / "coin.tnf", folder / "coin.tnf");
    const std::string expected = read_whole_file(golden / "coin.wav");
    // Guards the comparisons below: a golden file that is empty or holds no more than its 44-byte
    // header would prove nothing about the samples.
    ASSERT_GT(expected.size(), 44u);
    // The first two rows leave rate, depth and type to their defaults and the third spells them
    // out, so equal bytes also pin the defaults to 44100 Hz, 16 bits and WAV. The output's name
    // has to stay second in each row, because the loop finds the file by arguments[1].
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {"--out", "a.wav", "coin.tnf"},
             {"--wav", "b.wav", "coin.tnf"},
             {"--out", "c.wav", "--rate", "44100", "--depth", "16", "--type", "wav", "coin.tnf"},
         }) {
        SCOPED_TRACE(arguments[1]);
        const Ended ended = run(arguments);
        ASSERT_EQ(ended.exit_code, 0) << ended.err;
        EXPECT_EQ(read_whole_file(folder / arguments[1]), expected);
    }
    const Ended piped = run({"--out", "-", "coin.tnf"});
    EXPECT_EQ(piped.out, expected);
}

TEST_F(Tonegen, OutputOptionsAsReadBack) {
    struct Case {
        std::vector<std::string> options;
        const char* file;
        int rate;
        int format;      // as libsndfile names it
        int bits;        // as sox gives it
        const char* sox; // its encoding
        // A linear fraction, where --peak takes decibels: -12 dBFS is 10^(-12/20), about 0.251.
        // The rows without --peak expect 0.5.
        double peak;     // of full scale
        SoundLine line = tune();
    };
    // No row passes --type, so the extension alone chooses between WAV and FLAC. Rows that leave
    // out --rate expect 44100.
    const std::vector<Case> cases = {
        {{"--rate", "8000", "--depth", "8"},
         "low.wav",
         8000,
         SF_FORMAT_WAV | SF_FORMAT_PCM_U8,
         8,
         "Unsigned Integer PCM",
         0.5},
        {{"--rate=11025", "--depth=8", "--peak=-1"},
         "odd.wav",
         11025,
         SF_FORMAT_WAV | SF_FORMAT_PCM_U8,
         8,
         "Unsigned Integer PCM",
         std::pow(10.0, -1 / 20.0),
         odd_sound()},
        {{"--rate", "22050", "--depth", "24", "--peak", "-3"},
         "mid.wav",
         22050,
         SF_FORMAT_WAV | SF_FORMAT_PCM_24,
         24,
         "Signed Integer PCM",
         std::pow(10.0, -3 / 20.0)},
        {{"--rate", "48000", "--peak", "-12"},
         "quiet.wav",
         48000,
         SF_FORMAT_WAV | SF_FORMAT_PCM_16,
         16,
         "Signed Integer PCM",
         std::pow(10.0, -12 / 20.0)},
        {{"--rate", "96000", "--depth", "float", "--peak", "0"},
         "full.wav",
         96000,
         SF_FORMAT_WAVEX | SF_FORMAT_FLOAT,
         32,
         "Floating Point PCM",
         1},
        {{"--depth", "float"},
         "float.wav",
         44100,
         SF_FORMAT_WAVEX | SF_FORMAT_FLOAT,
         32,
         "Floating Point PCM",
         0.5},
        {{"--depth", "24"}, "deep.flac", 44100, SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 24, "FLAC", 0.5},
        {{"--rate", "16000", "--depth", "8", "--peak", "-0.5"},
         "low.flac",
         16000,
         SF_FORMAT_FLAC | SF_FORMAT_PCM_S8,
         8,
         "FLAC",
         std::pow(10.0, -0.5 / 20.0)},
    };
    // Looked up once. Without sox the libsndfile checks still run for each case, and the test
    // fails at its end instead of at the first file.
    const bool sox_here = have("sox");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        write_sound("sound.tnf", c.line);
        std::vector<std::string> arguments{"--out", c.file};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.push_back("sound.tnf");
        const Ended ended = run(arguments);
        ASSERT_EQ(ended.exit_code, 0) << ended.err;

        // The length is counted at the case's own rate, since the same milliseconds give another
        // number of samples at 8000 Hz than at 96000 Hz.
        const std::int64_t samples = synth::NoteSchedule(c.line, c.rate).total_samples();
        const Decoded decoded = decode(folder / c.file);
        EXPECT_EQ(decoded.rate, c.rate);
        EXPECT_EQ(decoded.format, c.format);
        // This one must stop the test: the loop below indexes decoded.levels by the expected
        // length and would read past the end of a shorter file.
        ASSERT_EQ(static_cast<std::int64_t>(decoded.levels.size()), samples);
        // The renderer's own samples at that rate and peak, to within the depth's last step.
        synth::Renderer renderer(c.line, {c.rate, c.peak});
        std::vector<float> expected(static_cast<std::size_t>(samples));
        renderer.render(std::span<float>(expected));
        // Full scale runs from -1 to 1, so n bits give steps of 2/2^n: 2^-7, or 0.0078125, at 8
        // bits. Rounding may move a sample by half of that, about 0.0039. Float samples are not
        // rounded to steps, which leaves them just the 1e-7 allowed for arithmetic.
        const double step = c.bits == 32 ? 0 : std::ldexp(1.0, 1 - c.bits);
        double largest = 0;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            ASSERT_NEAR(decoded.levels[i], expected[i], step / 2 + 1e-7) << "sample " << i;
            largest = std::max(largest, std::abs(double{decoded.levels[i]}));
        }
        // Together these two bounds show that --peak took effect. At 8 bits and a peak of 0.5 the
        // loudest sample must lie between 0.475 and about 0.508; a silent file, or one left at
        // another level, falls outside.
        EXPECT_LE(largest, c.peak + step);
        EXPECT_GE(largest, 0.95 * c.peak);
        // A WAV file's data ends on an even byte.
        if (std::string(c.file).ends_with(".wav")) {
            // The odd.wav case is the one that tests this, with its 441 bytes of samples; an even
            // number of samples would pass without any padding.
            const std::string bytes = read_whole_file(folder / c.file);
            EXPECT_EQ(bytes.size() % 2, 0u);
        }
        if (!sox_here)
            continue;
        // sox warns of the extensible header's cbSize, which its float reader reads twice,
        // as it does for libsndfile's own; -V1 leaves its failures only.
        std::string info;
        // sox prints one line for each of these: rate, bits, encoding and samples. Their order
        // here must match the order in which the expected text is put together below.
        for (const char* field : {"-r", "-b", "-e", "-s"})
            info += shell_output(std::string("sox --i -V1 ") + field + " " +
                                 (folder / c.file).string() + " 2>&1");
        EXPECT_EQ(info, std::to_string(c.rate) + "\n" + std::to_string(c.bits) + "\n" + c.sox +
                            "\n" + std::to_string(samples) + "\n");
    }
    EXPECT_TRUE(sox_here) << "sox is not installed (scripts/setup test): its reading is untried";
}

TEST_F(Tonegen, RefusesOutputOptionsItCannotKeep) {
    // The command lines below name no sound, so they depend on this file being in the folder under
    // this name.
    write_sound("snd.tmp", tune());
    struct Case {
        std::vector<std::string> arguments;
        std::string err;
    };
    // The rates are the nearest whole numbers outside the range, 7999 and 96001. The last row
    // differs from the others: its options are each valid alone, so the refusal comes from the
    // FLAC writer and names the file instead of saying "bad arguments".
    const std::vector<Case> cases = {
        {{"--out", "a.wav", "--rate", "7999"},
         "bad arguments: --rate must be a whole number of hertz from 8000 to 96000, not "
         "\"7999\""},
        {{"--out", "a.wav", "--rate", "96001"},
         "bad arguments: --rate must be a whole number of hertz from 8000 to 96000, not "
         "\"96001\""},
        {{"--out", "a.wav", "--rate", "44100.5"},
         "bad arguments: --rate must be a whole number of hertz from 8000 to 96000, not "
         "\"44100.5\""},
        {{"--out", "a.wav", "--depth", "32"},
         "bad arguments: --depth must be 8, 16, 24 or float, not \"32\""},
        {{"--out", "a.wav", "--peak", "0.1"},
         "bad arguments: --peak must be a level from -120 to 0 dBFS, not \"0.1\""},
        {{"--out", "a.wav", "--peak", "loud"},
         "bad arguments: --peak must be a level from -120 to 0 dBFS, not \"loud\""},
        {{"--out", "a.wav", "--type", "mp3"},
         "bad arguments: --type must be wav, flac or ogg, not \"mp3\""},
        {{"--out", "a.wav", "--rate", "8000", "--rate", "8000"},
         "bad arguments: --rate is given twice"},
        {{"--rate", "8000"},
         "bad arguments: --rate applies to a sound file written only (--out, "
         "--wav)"},
        {{"--speaker=x", "--depth", "8"},
         "bad arguments: --depth applies to a sound file written only (--out, --wav)"},
        {{"--wav", "a.wav", "--type", "flac"}, "bad arguments: --type applies to --out only"},
        {{"--out", "-", "--type", "flac"}, "bad arguments: standard output takes WAV only"},
        {{"--notes=xml"}, "bad arguments: --notes must be csv, json, beep, c or midi, not \"xml\""},
        {{"--notes="}, "bad arguments: --notes= names no format (--notes alone writes csv)"},
        {{"--out", "a.flac", "--depth", "float"},
         "cannot write the FLAC file: a.flac: FLAC holds no floating-point samples (--depth 8, "
         "16 or 24)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err);
        const Ended ended = run(c.arguments);
        EXPECT_EQ(ended.exit_code, 1);
        EXPECT_EQ(ended.err, "tonegen: " + c.err + "\n");
    }
    // Checked once after all the cases: no refused run may leave an output behind, whether
    // finished, empty or temporary.
    EXPECT_EQ(files_in_folder(), std::vector<std::string>{"snd.tmp"});
}

TEST_F(Tonegen, StreamsWavToAPipeAsItWritesAFile) {
    write_sound("snd.tmp", tune());
    for (const char* depth : {"16", "24", "8", "float"}) {
        SCOPED_TRACE(depth);
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        // The child writes to ends[1] as its standard output. Our own copy has to be closed right
        // after, or the reading loop would never see the end of the pipe.
        const pid_t pid = start({"--out", "-", "--depth", depth}, {}, ends[1]);
        ::close(ends[1]);
        // The pipe is read to its end before finish waits for the child. The other way round, a
        // sound larger than the pipe holds would leave tonegen waiting for room and the test
        // waiting for tonegen.
        std::string piped;
        char buffer[4096];
        for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;)
            piped.append(buffer, static_cast<std::size_t>(n));
        ::close(ends[0]);
        EXPECT_EQ(finish(pid).exit_code, 0);
        ASSERT_EQ(run({"--out", "file.wav", "--depth", depth}).exit_code, 0);
        EXPECT_EQ(piped, read_whole_file(folder / "file.wav"));
    }

    // The header, with the whole length, comes before ten hours of sound could have been made.
    write_sound("long.tnf", long_sound());
    // A new pipe, of which only the header is read. A writer that had to know the rendered samples
    // before giving their length could not deliver these bytes early.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const pid_t pid = start({"--out", "-", "long.tnf"}, {}, ends[1]);
    ::close(ends[1]);
    // A read from a pipe may return fewer bytes than asked, so the loop adds them up until all 44
    // are there. SIGTERM is sent before the reading end is closed; the other order could end
    // tonegen by SIGPIPE first.
    std::string header(44, '\0');
    std::size_t got = 0;
    for (ssize_t n; got < header.size() &&
                    (n = ::read(ends[0], header.data() + got, header.size() - got)) > 0;)
        got += static_cast<std::size_t>(n);
    ::kill(pid, SIGTERM);
    ::close(ends[0]);
    // The parent must see a death by SIGTERM, not an exit code. That is what end_by_stop_signal
    // gives by restoring the default action and raising the signal again.
    EXPECT_EQ(finish(pid).signal, SIGTERM);
    ASSERT_EQ(got, header.size());
    // Two bytes for each 16-bit mono sample. Ten hours at 44100 Hz come to 3,175,200,000 bytes,
    // which is past a signed 32-bit number but within the unsigned one the header has.
    const auto data_bytes =
        static_cast<std::uint32_t>(synth::NoteSchedule(long_sound()).total_samples() * 2);
    // The data chunk's name is at bytes 36 to 39 and its size at 40 to 43. The size is copied as
    // it lies, which reads it rightly on a little-endian machine, as WAV stores it.
    std::uint32_t said = 0;
    std::memcpy(&said, header.data() + 40, 4);
    EXPECT_EQ(header.substr(36, 4), "data");
    EXPECT_EQ(said, data_bytes);
}

// A long sound is rendered ahead of the writes by a thread of its own where there are processors
// to spare, and inline where there are not: the same bytes whatever the count.
TEST_F(Tonegen, AnyNumberOfRenderingThreadsGivesTheSameFile) {
    SoundLine line = tune();
    line.num_notes = 60;
    line.delay = 300; // 36 s, several blocks
    write_sound("snd.tmp", line);
    ASSERT_EQ(run({"--out", "many.wav"}).exit_code, 0);
    // With one processor the rendering is inline. The runs before this line and after the reset to
    // 0 may use what the machine has, which is what makes the comparison below worth something.
    processors = 1;
    // Both depths are tried because their samples differ in size, 2 and 3 bytes, and so does the
    // place in the file where a given sample lands.
    for (const char* depth : {"16", "24"}) {
        SCOPED_TRACE(depth);
        const Ended alone = run({"--out", std::string("one-") + depth + ".wav", "--depth", depth});
        ASSERT_EQ(alone.exit_code, 0) << alone.err;
    }
    processors = 0;
    ASSERT_EQ(run({"--out", "many-24.wav", "--depth", "24"}).exit_code, 0);
    EXPECT_EQ(read_whole_file(folder / "one-16.wav"), read_whole_file(folder / "many.wav"));
    EXPECT_EQ(read_whole_file(folder / "one-24.wav"), read_whole_file(folder / "many-24.wav"));
    synth::Renderer renderer(line);
    std::vector<std::int16_t> samples(
        static_cast<std::size_t>(synth::NoteSchedule(line).total_samples()));
    // A third witness: the whole sound rendered in a single call, with no blocks at all. Had both
    // ways of writing the same fault where blocks meet, comparing the two files would not show it.
    ASSERT_EQ(renderer.render(samples), samples.size());
    EXPECT_EQ(read_whole_file(folder / "many.wav").substr(44),
              std::string(reinterpret_cast<const char*>(samples.data()), samples.size() * 2));
}

TEST_F(Tonegen, RendersAheadOnlyIntoAFileWithThreeProcessors) {
    write_sound("long.tnf", long_sound());
    // The threads tonegen has while it writes to standard output, once it is well under way:
    // a pipe nobody reads is full, or a file has its first MiB and tonegen is held there.
    const auto threads_with = [&](int given, bool to_file) {
        processors = given;
        int ends[2];
        // Close-on-exec keeps stray copies of both ends out of tonegen, which gets just the
        // descriptor that start makes its standard output.
        EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        const int file =
            ::open((folder / "out.wav").c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        EXPECT_GE(file, 0);
        // The command line is the same for both kinds of output, so a different number of threads
        // can come only from what standard output is and from the processors given.
        const pid_t pid = start({"--out", "-", "long.tnf"}, {}, to_file ? file : ends[1]);
        ::close(ends[1]);
        if (to_file) {
            // The first MiB shows that the writing is well under way. SIGSTOP then holds the
            // process, so its threads can be counted at leisure while the file of a ten-hour sound
            // stops growing.
            struct stat written {};
            EXPECT_TRUE(wait_for([&] {
                return ::fstat(file, &written) == 0 && written.st_size >= (1 << 20);
            })) << "tonegen wrote too little of the file";
            ::kill(pid, SIGSTOP);
        } else {
            // FIONREAD gives the bytes waiting in the pipe. A Linux pipe holds 65536 by default,
            // so 60000 means nearly full without depending on how the last block fits.
            int waiting = 0;
            EXPECT_TRUE(wait_for([&] {
                return ::ioctl(ends[0], FIONREAD, &waiting) == 0 && waiting >= 60000;
            })) << "tonegen wrote too little to fill the pipe";
            // What would render ahead is under way once the pipe is full.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        const fs::path tasks = fs::path("/proc") / std::to_string(pid) / "task";
        // Linux lists one folder per thread here, and directory_iterator leaves out "." and "..",
        // so the number of entries is the number of threads.
        const auto threads = static_cast<std::size_t>(
            std::distance(fs::directory_iterator(tasks), fs::directory_iterator()));
        ::kill(pid, SIGTERM);
        ::kill(pid, SIGCONT);
        // SIGTERM was sent before SIGCONT, so it is already pending when a stopped tonegen resumes
        // and little more is written. In the pipe case nothing was stopped and SIGCONT changes
        // nothing.
        const auto ended = finish(pid);
        EXPECT_EQ(ended.signal, SIGTERM) << ended.err;
        ::close(ends[0]);
        ::close(file);
        return threads;
    };
    // A pipe's reader sets the pace, and one thread renders faster than any reader takes.
    EXPECT_EQ(threads_with(0, false), 1u);
    // Two processors are still too few even for a file, which puts the threshold at three. This
    // holds on any machine, so it comes before the check that may skip the rest.
    EXPECT_EQ(threads_with(2, true), 1u);
    if (std::thread::hardware_concurrency() < 3)
        GTEST_SKIP() << "rendering ahead needs three processors, and this machine has fewer";
    EXPECT_EQ(threads_with(0, true), 4u)
        << "the writer, two threads rendering ahead and one handing the pages to the kernel";
}

// A reader that has gone ends tonegen as it ends any writer, at the next block: by SIGPIPE, or
// with one line when SIGPIPE is ignored. (That the threads then stop is the block tests'.)
TEST_F(Tonegen, StopsWhenTheReaderHasGone) {
    write_sound("long.tnf", long_sound());
    for (const int given : {1, 0})
        for (const bool ignored : {false, true}) {
            SCOPED_TRACE(std::to_string(given) + " processors, SIGPIPE ignored " +
                         std::to_string(ignored));
            processors = given;
            pipe_signal_ignored = ignored;
            int ends[2];
            // Only tonegen holds the writing end, and only we the reading one.
            ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
            const pid_t pid = start({"--out", "-", "long.tnf"}, {}, ends[1]);
            ::close(ends[1]);
            char header[44];
            // Waiting for the header makes sure that tonegen is already writing when the reader
            // goes, so what is tested is a pipe broken in the middle of a sound.
            ASSERT_EQ(::read(ends[0], header, sizeof header), 44);
            ::close(ends[0]);
            const Ended ended = finish(pid);
            // With SIGPIPE ignored the write fails with EPIPE instead, and "Broken pipe" is the
            // system's text for it, as write_all reports a failed write. With the default action
            // the process dies inside the write and has no chance to print anything.
            if (ignored) {
                EXPECT_EQ(ended.exit_code, 1);
                EXPECT_EQ(ended.err,
                          "tonegen: cannot write the WAV file: standard output: Broken pipe\n");
            } else {
                EXPECT_EQ(ended.signal, SIGPIPE);
                EXPECT_EQ(ended.err, "");
            }
        }
}

TEST_F(Tonegen, ReadsTheSoundFromStandardInput) {
    write_whole_file(folder / "in.tnf", format_sound_line(tune()));
    const int in = ::open((folder / "in.tnf").c_str(), O_RDONLY);
    // As an operand "-" means standard input, while after --out it means standard output. The
    // descriptor is the last argument of start; the -1 before it gives no descriptor for the
    // output.
    const pid_t pid = start({"--out", "stdin.wav", "-"}, {}, -1, in);
    ::close(in);
    const Ended ended = finish(pid);
    ASSERT_EQ(ended.exit_code, 0) << ended.err;
    ASSERT_EQ(run({"--out", "file.wav", "in.tnf"}).exit_code, 0);
    EXPECT_EQ(read_whole_file(folder / "stdin.wav"), read_whole_file(folder / "file.wav"));

    // /dev/null ends at once, so this is an empty input. It has to be refused as a sound that
    // cannot be read, under the name "standard input" in place of a file's.
    const int words = ::open("/dev/null", O_RDONLY);
    const Ended empty = finish(start({"--out", "stdin.wav", "-"}, {}, -1, words));
    ::close(words);
    EXPECT_EQ(empty.exit_code, 1);
    EXPECT_TRUE(empty.err.starts_with("tonegen: not a sound: standard input: ")) << empty.err;
}

namespace {

// Length and pitch both vary, so members of an archive that were swapped or written twice would
// not compare equal.
SoundLine variant(Integer notes, double frequency) {
    SoundLine line = tune();
    line.num_notes = notes;
    line.start_frequency = frequency;
    return line;
}

} // namespace

TEST_F(Tonegen, WritesEverySoundOfAnArchive) {
    const std::vector<ArchiveSound> sounds = {
        {"coin", variant(2, 900)}, {"laser", variant(5, 2000)}, {"low_1", variant(3, 60)}};
    const Result<std::string, ArchiveFailure> archive = make_archive(sounds);
    ASSERT_TRUE(archive) << archive.error();
    write_whole_file(folder / "bank.tna", *archive);

    for (const char* type : {"wav", "flac"}) {
        SCOPED_TRACE(type);
        // The slash at the end tells tonegen that a folder is meant although none exists yet.
        // fs::path keeps it, so out.string() still ends with it.
        const fs::path out = std::string("out-") + type + "/";
        const Ended ended = run({"--out", out.string(), "--type", type, "bank.tna"});
        ASSERT_EQ(ended.exit_code, 0) << ended.err;
        for (const ArchiveSound& sound : sounds) {
            SCOPED_TRACE(sound.name);
            const std::string name = sound.name + "." + type;
            // As one render of the member alone, and of its sound line as a file.
            ASSERT_EQ(run({"--out", name, "bank.tna:" + sound.name}).exit_code, 0);
            write_sound(sound.name + ".tnf", sound.line);
            ASSERT_EQ(run({"--out", "alone." + std::string(type), sound.name + ".tnf"}).exit_code,
                      0);
            // Three renders are compared by their decoded samples: the member from the whole
            // archive, the member asked for by name, and its sound line from a .tnf file.
            EXPECT_EQ(decode(folder / out / name).levels, decode(folder / name).levels);
            EXPECT_EQ(decode(folder / out / name).levels,
                      decode(folder / ("alone." + std::string(type))).levels);
        }
    }
    // An existing folder needs no slash.
    ASSERT_EQ(run({"--out", "out-wav", "--rate", "8000", "bank.tna"}).exit_code, 0);
    // The earlier pass wrote laser.wav here at the default rate, so 8000 also shows that the
    // existing file was replaced.
    EXPECT_EQ(decode(folder / "out-wav" / "laser.wav").rate, 8000);

    // A name from the command line is repeated in the message, so each control character is shown
    // as one "?". The newline cannot split the message in two, and of ESC "[2J" the terminal gets
    // the harmless "[2J" alone.
    const struct {
        std::string name;
        std::string shown;
    } missing_names[] = {{"nothing", "\"nothing\""},
                         {"no\nthing", "\"no?thing\""},
                         {"no\x1b[2Jthing", "\"no?[2Jthing\""}};
    for (const auto& [name, shown] : missing_names) {
        const Ended missing = run({"--out", "x.wav", "bank.tna:" + name});
        EXPECT_EQ(missing.exit_code, 1);
        EXPECT_EQ(missing.err, "tonegen: archive bank.tna: has no sound " + shown + "\n");
    }
}

// An archive's sounds are written all or none: one that cannot be written leaves the folder
// as it was, the files there before unchanged and no new one, not even a temporary file.
TEST_F(Tonegen, AFailedArchiveMemberLeavesTheFolderAsItWas) {
    // The sound that cannot be written stands between two that can. A writer that put each file in
    // place as it finished would already have replaced first.wav when it came to this one.
    const Result<std::string, ArchiveFailure> archive =
        make_archive({{"first", variant(2, 900)}, {"endless", endless()}, {"last", tune()}});
    ASSERT_TRUE(archive) << archive.error();
    write_whole_file(folder / "bank.tna", *archive);
    fs::create_directory(folder / "out");
    write_whole_file(folder / "out" / "first.wav", "EARLIER");
    const Ended ended = run({"--out", "out/", "bank.tna"});
    EXPECT_EQ(ended.exit_code, 1);
    EXPECT_TRUE(ended.err.starts_with("tonegen: cannot write the WAV file: out/endless.wav: the "
                                      "sound is too long for a WAV file ("))
        << ended.err;
    std::vector<std::string> written;
    // Lists whatever is in the folder, so a forgotten temporary file would show under any name.
    // One entry is expected, so the unspecified order of the listing does not matter.
    for (const auto& entry : fs::directory_iterator(folder / "out"))
        written.push_back(entry.path().filename().string());
    EXPECT_EQ(written, std::vector<std::string>{"first.wav"});
    EXPECT_EQ(read_whole_file(folder / "out" / "first.wav"), "EARLIER");
}

// The names in a folder are tonegen's own: whatever is in the place of any of them other than
// a regular file, a link leading nowhere too, is refused before the first file is written.
TEST_F(Tonegen, AnArchiveIntoAFolderFollowsNoLinkThere) {
    const Result<std::string, ArchiveFailure> archive =
        make_archive({{"first", variant(2, 900)}, {"last", tune()}});
    ASSERT_TRUE(archive) << archive.error();
    write_whole_file(folder / "bank.tna", *archive);
    write_whole_file(folder / "mine.txt", "private");
    // Each entry puts something in the place of an output and gives the words the refusal must use
    // for it. The second link's target does not exist, and opening through it could create
    // made.wav. A FIFO opened for writing would wait for a reader, so it has to be recognised by
    // its kind.
    const std::pair<std::function<void(const fs::path&)>, std::string> planted[] = {
        {[&](const fs::path& at) { fs::create_symlink(folder / "mine.txt", at); },
         "is a symbolic link"},
        {[&](const fs::path& at) { fs::create_symlink(folder / "made.wav", at); },
         "is a symbolic link"},
        {[](const fs::path& at) { fs::create_directory(at); }, "is a folder"},
        {[](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }, "is a FIFO"},
    };
    for (const auto& [plant, kind] : planted) {
        SCOPED_TRACE(kind);
        fs::remove_all(folder / "out");
        fs::create_directory(folder / "out");
        // The obstacle takes the place of the second sound. That first.wav is missing afterwards
        // shows that all the places are looked at before anything is written.
        plant(folder / "out" / "last.wav");
        const Ended ended = run({"--out", "out/", "bank.tna"});
        EXPECT_EQ(ended.exit_code, 1);
        EXPECT_EQ(ended.err, "tonegen: cannot write the WAV file: out/last.wav: " + kind +
                                 ", not a regular file\n");
        EXPECT_FALSE(fs::exists(folder / "out" / "first.wav"));
        EXPECT_EQ(read_whole_file(folder / "mine.txt"), "private");
        EXPECT_FALSE(fs::exists(folder / "made.wav"));
    }
    // A regular file there is replaced, as the question before it said.
    fs::remove_all(folder / "out");
    fs::create_directory(folder / "out");
    write_whole_file(folder / "out" / "last.wav", "earlier");
    ASSERT_EQ(run({"--out", "out/", "bank.tna"}).exit_code, 0);
    EXPECT_TRUE(read_whole_file(folder / "out" / "last.wav").starts_with("RIFF"));
}

// A damaged archive is refused as a whole, naming it, whether all of it or one member is asked.
TEST_F(Tonegen, ADamagedArchiveIsRefusedNamingIt) {
    const Result<std::string, ArchiveFailure> archive =
        make_archive({{"first", variant(2, 900)}, {"last", tune()}});
    ASSERT_TRUE(archive) << archive.error();
    // A ZIP file ends with a record of at least 22 bytes by which readers find its contents.
    // Cutting 30 bytes removes or breaks it, hence "not a ZIP file" though the beginning is
    // intact.
    write_whole_file(folder / "bank.tna", archive->substr(0, archive->size() - 30));
    const Ended whole = run({"--out", "out/", "bank.tna"});
    EXPECT_EQ(whole.exit_code, 1);
    EXPECT_EQ(whole.err, "tonegen: bank.tna: not a valid archive: it is not a ZIP file\n");
    const Ended member = run({"--out", "first.wav", "bank.tna:first"});
    EXPECT_EQ(member.exit_code, 1);
    // The same words as for the whole archive: the damage is reported before the question whether
    // the member "first" is there.
    EXPECT_EQ(member.err, whole.err);
    EXPECT_FALSE(fs::exists(folder / "first.wav"));
    EXPECT_FALSE(fs::exists(folder / "out"));
}

// An archive of no sounds is well formed, but gives nothing to write or list: refused, no folder.
TEST_F(Tonegen, AnArchiveOfNoSoundsIsRefused) {
    // The smallest ZIP file: the four-byte signature of the end record and 18 zero bytes, which
    // say that there are no entries. The length 4 is given explicitly, and the zeros come from a
    // counted string, as a plain literal would stop at the first of them.
    write_whole_file(folder / "empty.tna", std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--out", "out/", "empty.tna"},
          std::vector<std::string>{"--notes=csv", "empty.tna"}}) {
        const Ended ended = run(arguments);
        EXPECT_EQ(ended.exit_code, 1) << arguments[0];
        EXPECT_EQ(ended.err, "tonegen: the archive empty.tna holds no sounds\n") << arguments[0];
        EXPECT_TRUE(ended.out.empty()) << arguments[0];
    }
    EXPECT_FALSE(fs::exists(folder / "out"));
}

namespace {

// A sound with a bit of everything: a pause, notes beyond the speaker's range, a Wave loop.
SoundLine mixed_notes() {
    SoundLine line = tune();
    line.num_notes = 3;
    line.delay = 30;
    line.pause = 7;
    line.start_frequency = 4000;
    line.variance = 4; // 4000, 16000, 64000 (silent)
    return line;
}

struct Expected {
    std::int64_t start_ms, length_ms, pause_ms;
    double asked;
    // Empty when the speaker cannot play the frequency; such a note keeps its length but is
    // silent.
    std::optional<int> divisor;
};

// Works the times out from the line's milliseconds, not from the schedule's samples, so that the
// two can be held against each other. A length of 30 and a pause of 7 put the notes at 0, 37, 74
// and so on. Negative times count as 0.
std::vector<Expected> expected_notes(const SoundLine& line) {
    std::vector<Expected> notes;
    synth::NoteSchedule schedule(line);
    std::int64_t at = 0;
    while (const auto note = schedule.next()) {
        const auto length = std::max<std::int64_t>(line.delay, 0);
        const auto pause = std::max<std::int64_t>(line.pause, 0);
        notes.push_back(
            {at, length, pause, note->frequency, synth::timer_divisor(note->frequency)});
        at += length + pause;
        // The milliseconds keep to the samples the renderer plays.
        EXPECT_EQ(synth::samples_of(length), note->sound_samples);
    }
    return notes;
}

// A silent note leaves both the divisor and the played frequency empty but keeps their commas. The
// third note of mixed_notes becomes 74,30,64000,,,1.
std::string csv_row(const Expected& n) {
    return std::to_string(n.start_ms) + "," + std::to_string(n.length_ms) + "," +
           number_text(n.asked) + "," +
           (n.divisor ? std::to_string(*n.divisor) + "," +
                            number_text(synth::timer_clock / static_cast<double>(*n.divisor))
                      : ",") +
           "," + (n.divisor ? "0" : "1") + "\n";
}

} // namespace

TEST_F(Tonegen, WritesTheNotesAsTheScheduleHasThem) {
    write_sound("snd.tmp", mixed_notes());
    const std::vector<Expected> notes = expected_notes(mixed_notes());
    // Three notes are asked for and the loop plays them twice over, so there are six. The third,
    // at 64000 Hz, must be silent, or the formats below would never be tried on a silence.
    ASSERT_EQ(notes.size(), 6u);
    ASSERT_FALSE(notes[2].divisor);

    std::string csv = "start_ms,length_ms,asked_hz,divisor,played_hz,silent\n";
    for (const Expected& n : notes)
        csv += csv_row(n);
    EXPECT_EQ(run({"--notes"}).out, csv);
    EXPECT_EQ(run({"--notes=csv"}).out, csv);

    // JSON, read by Python's reader and given back as the CSV rows.
    if (have("python3")) {
        const Ended json = run({"--notes=json"});
        ASSERT_EQ(json.exit_code, 0) << json.err;
        write_whole_file(folder / "notes.json", json.out);
        // The function t turns null into an empty field, as the CSV has it for a silent note, and
        // prints floats with 15 digits. The script stands in single quotes for the shell, so it
        // must hold none itself.
        const std::string rows = shell_output(
            "python3 -c 'import json,sys\n"
            "def t(v): return \"\" if v is None else (\"%.15g\" % v if isinstance(v, float) "
            "else str(v))\n"
            "for n in json.load(open(sys.argv[1]))[\"notes\"]:\n"
            "  print(\",\".join([t(n[\"start_ms\"]), t(n[\"length_ms\"]), t(n[\"asked_hz\"]),"
            " t(n[\"divisor\"]), t(n[\"played_hz\"]), \"1\" if n[\"silent\"] else \"0\"]))' " +
            (folder / "notes.json").string());
        // The CSV without its head: Python gives the numbers in the same 15 digits.
        EXPECT_EQ(rows, csv.substr(csv.find('\n') + 1));
    } else {
        ADD_FAILURE() << "python3 is not installed (scripts/setup test): JSON is unread";
    }

    // beep: each sounding note a beep of its whole hertz; the silences its delay.
    std::string beep = "beep";
    // The silence is held back until the next note that sounds, because silent notes in between
    // lengthen it. Then -D writes it as the delay after the beep before, and -n begins a new beep.
    std::int64_t silence = 0;
    bool open = false;
    for (const Expected& n : notes) {
        if (n.divisor) {
            if (open)
                beep += " -D " + std::to_string(silence) + " -n";
            // The frequency is the one the whole-number divisor really gives, rounded to a hertz,
            // not the one asked for: 4000 Hz comes out as 4004.
            beep += " -f " + std::to_string(std::lround(synth::timer_clock / double(*n.divisor))) +
                    " -l " + std::to_string(n.length_ms);
            silence = n.pause_ms;
            open = true;
        } else {
            silence += n.length_ms + n.pause_ms;
        }
    }
    beep += " -D " + std::to_string(silence) + "\n";
    EXPECT_EQ(run({"--notes=beep"}).out, beep);
    // A check by hand on the text built above. The 81 is the second note's own pause of 7 and two
    // silent notes of 30 + 7 each: 7 + 37 + 37.
    EXPECT_TRUE(beep.starts_with("beep -f 4004 -l 30 -D 7 -n -f 15909 -l 30 -D 81 -n")) << beep;

    // C: the steps in order, each note and then its pause.
    const std::string c = run({"--notes=c"}).out;
    std::vector<std::pair<int, std::int64_t>> steps;
    std::istringstream lines(c);
    for (std::string line; std::getline(lines, line);) {
        int divisor = 0;
        long long ms = 0;
        char close = 0;
        // The brace is read as a character and compared, because sscanf does not count literal
        // text that fails to match after the last number. Lines of the C text that are not steps
        // give fewer than three values and are passed over.
        if (std::sscanf(line.c_str(), " {%d, %lld%c", &divisor, &ms, &close) == 3 && close == '}')
            steps.emplace_back(divisor, ms);
    }
    std::vector<std::pair<int, std::int64_t>> expected_steps;
    for (const Expected& n : notes) {
        // A silent note and a pause both have the divisor 0, and each stays a step of its own. Six
        // notes therefore give twelve steps.
        expected_steps.emplace_back(n.divisor.value_or(0), n.length_ms);
        expected_steps.emplace_back(0, n.pause_ms);
    }
    EXPECT_EQ(steps, expected_steps);
    EXPECT_NE(c.find("static const struct { unsigned short divisor, ms; } tonbrix_notes[] = {"),
              std::string::npos);
    // It compiles as C, where a compiler is at hand.
    if (have("cc")) {
        // The added main returns 0 when the table has exactly those twelve entries, so running the
        // program checks the array as the compiler sees it.
        write_whole_file(folder / "notes.c", c + "int main(void) { return sizeof tonbrix_notes / "
                                                 "sizeof tonbrix_notes[0] == 12 ? 0 : 1; }\n");
        const std::string built = folder.string() + "/notes";
        // The program runs only if it was built, and -Werror makes a warning fail the build, so a
        // result of 0 stands for both a silent compile and the right count.
        ASSERT_EQ(
            std::system(
                ("cc -std=c99 -Wall -Werror -o " + built + " " + built + ".c && " + built).c_str()),
            0);
    }
}
