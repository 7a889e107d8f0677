#include "tonegen/tonegen.h"

#include "files/replace_file.h"
#include "tonegen/background_writeback.h"
#include "tonegen/loaded_library.h"
#include "tonegen/progress.h"
#include "tonegen/rendered_blocks.h"
#include "tonegen/wav_file.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tonbrix::tonegen {

namespace {

// libsndfile is given the blocks it always had, as its Vorbis encoder's output depends on them.
constexpr std::size_t sndfile_block_samples = 32768;
// One thread renders a little slower than the kernel takes the bytes, two faster; the slots let
// them run ahead. A new thread takes about half a millisecond to start rendering: meanwhile the
// writer renders the first blocks itself, a 16-bit file's first 448 KiB.
constexpr std::size_t ahead_renderers = 2;
constexpr std::size_t ahead_slots = 4;
constexpr std::size_t own_blocks = 11;

bool is_standard_output(const std::filesystem::path& path) {
    return path == "-";
}

// Names the file in a failure's reason.
Status naming(const std::filesystem::path& path, Status status) {
    if (status || stop_signal())
        return status;
    return fail((is_standard_output(path) ? "standard output" : path.string()) + ": " +
                status.error());
}

template <typename Sample, typename Blocks, typename Sink>
Status drain(Blocks&& blocks, Sink& sink) {
    for (std::span<const Sample> block; !(block = blocks.next()).empty();) {
        if (stop_signal())
            return stopped();
        if (Status written = sink(block); !written)
            return written;
        progress_made(block.size());
    }
    return Status::done();
}

// Where the samples go, as one look at the descriptor tells.
struct Output {
    int fd;
    // A file takes bytes as fast as they come; a pipe's reader takes them at its own pace,
    // slower than one thread renders them.
    bool is_file;
    std::size_t io_block; // the block the file system prefers for the writes
};

Output output_of(int fd) {
    struct stat status {};
    const bool known = ::fstat(fd, &status) == 0;
    return {fd, known && S_ISREG(status.st_mode),
            known && status.st_blksize > 0 ? static_cast<std::size_t>(status.st_blksize) : 4096};
}

// Renders the whole sound into a sink that writes to the output, a block at a time: 16-bit samples,
// or fractions of full scale. Threads render ahead of the writes only into a file, for a sound
// longer than the writer's own blocks and one more, with two processors left beside this one's
// writes; another hands the first written pages to the kernel to write meanwhile.
template <typename Sample, typename Sink>
Status render_into(const Output& output, const SoundLine& sound, const OutputFormat& format,
                   Sink&& sink, const BlockPlan& plan) {
    const synth::RenderSettings settings{format.rate, format.peak};
    if (processors_to_use() < 3 || !output.is_file ||
        synth::NoteSchedule(sound, format.rate).total_samples() <= plan.end(own_blocks))
        return drain<Sample>(RenderInline<Sample>(sound, settings, plan), sink);
    BackgroundWriteback writeback(output.fd);
    const auto written_back = [&](std::span<const Sample> block) {
        const Status written = sink(block);
        if (written)
            writeback.written_to(::lseek(output.fd, 0, SEEK_CUR));
        return written;
    };
    return drain<Sample>(
        RenderAhead<Sample>(sound, settings, plan, ahead_renderers, ahead_slots, own_blocks),
        written_back);
}

// Our own writer: the header with the first samples, then the samples as they are rendered.
Status write_wav(const Output& output, const SoundLine& sound, const OutputFormat& format) {
    const std::int64_t total = synth::NoteSchedule(sound, format.rate).total_samples();
    std::string header = wav_header(format.depth, format.rate, total);
    const BlockPlan plan = BlockPlan::for_file(
        header.size(), static_cast<std::size_t>(bits_of(format.depth) / 8), output.io_block);
    // The header goes out in the first write, so that every later one is aligned as planned.
    const auto write_bytes = [&](std::string_view bytes) {
        if (header.empty())
            return write_all(output.fd, bytes);
        header += bytes;
        const Status written = write_all(output.fd, header);
        header.clear();
        return written;
    };
    const auto bytes_of = [](auto samples) {
        return std::string_view(reinterpret_cast<const char*>(samples.data()),
                                samples.size_bytes());
    };
    Status rendered = Status::done();
    if (format.depth == SampleDepth::pcm16 || format.depth == SampleDepth::float32) {
        // Written as they lie in memory.
        const auto write_block = [&](auto samples) { return write_bytes(bytes_of(samples)); };
        rendered = format.depth == SampleDepth::pcm16
                       ? render_into<std::int16_t>(output, sound, format, write_block, plan)
                       : render_into<float>(output, sound, format, write_block, plan);
    } else {
        std::string bytes;
        rendered = render_into<float>(
            output, sound, format,
            [&](std::span<const float> levels) {
                bytes.clear();
                append_wav_samples(levels, format.depth, bytes);
                return write_bytes(bytes);
            },
            plan);
    }
    if (!rendered)
        return rendered;
    return write_bytes(wav_padding(format.depth, total));
}

// libsndfile and the codecs it brings in are loaded only to write FLAC or Ogg Vorbis.
class Sndfile {
public:
    Status load() {
        LoadedLibrary library("libsndfile.so.1");
        library.bind(open_virtual, "sf_open_virtual");
        library.bind(write_short, "sf_write_short");
        library.bind(write_int, "sf_write_int");
        library.bind(write_float, "sf_write_float");
        library.bind(close, "sf_close");
        library.bind(strerror, "sf_strerror");
        library.bind(error_number, "sf_error_number");
        if (Status bound = library.bound(); !bound)
            return fail("cannot load libsndfile: " + bound.error());
        return Status::done();
    }

    decltype(&sf_open_virtual) open_virtual = nullptr;
    decltype(&sf_write_short) write_short = nullptr;
    decltype(&sf_write_int) write_int = nullptr;
    decltype(&sf_write_float) write_float = nullptr;
    decltype(&sf_close) close = nullptr;
    decltype(&sf_strerror) strerror = nullptr;
    decltype(&sf_error_number) error_number = nullptr;
};

// libsndfile's file access, through our own calls so that a failed write keeps the system's
// reason: libsndfile calls a full disk under FLAC "problem with initialization of the flac
// decoder", and under Ogg Vorbis gives no reason at all.
struct SndfileTarget {
    int fd;
    std::string write_error; // the first failed write's reason
};

int fd(void* target) {
    return static_cast<SndfileTarget*>(target)->fd;
}

SF_VIRTUAL_IO target_io() {
    SF_VIRTUAL_IO io{};
    io.get_filelen = [](void* target) -> sf_count_t {
        struct stat status {};
        return ::fstat(fd(target), &status) == 0 ? status.st_size : -1;
    };
    io.seek = [](sf_count_t offset, int whence, void* target) -> sf_count_t {
        return ::lseek(fd(target), offset, whence);
    };
    io.read = [](void* bytes, sf_count_t count, void* target) -> sf_count_t {
        const ssize_t n = ::read(fd(target), bytes, static_cast<std::size_t>(count));
        return n < 0 ? 0 : n;
    };
    io.write = [](const void* bytes, sf_count_t count, void* target) -> sf_count_t {
        auto& file = *static_cast<SndfileTarget*>(target);
        const Status written =
            write_all(file.fd, {static_cast<const char*>(bytes), static_cast<std::size_t>(count)});
        if (written)
            return count;
        if (file.write_error.empty())
            file.write_error = written.error();
        return 0;
    };
    io.tell = [](void* target) -> sf_count_t { return ::lseek(fd(target), 0, SEEK_CUR); };
    return io;
}

// libsndfile's format code for a file of that type and depth.
int sndfile_format(SoundFileType type, SampleDepth depth) {
    if (type == SoundFileType::ogg)
        return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    constexpr std::array<int, 3> pcm{SF_FORMAT_PCM_S8, SF_FORMAT_PCM_16, SF_FORMAT_PCM_24};
    return SF_FORMAT_FLAC | pcm[static_cast<std::size_t>(depth)];
}

Status write_through_sndfile(const Output& output, SoundFileType type, const SoundLine& sound,
                             const OutputFormat& format) {
    Sndfile library;
    if (Status loaded = library.load(); !loaded)
        return loaded;
    SF_INFO info{};
    info.samplerate = format.rate;
    info.channels = 1;
    info.format = sndfile_format(type, format.depth);
    SndfileTarget target{output.fd, {}};
    SF_VIRTUAL_IO io = target_io();
    // A failed write is the reason, whatever libsndfile would say or even when it says
    // nothing; it is not asked then, as it prints on standard output for some of its states.
    const auto reason = [&](auto libsndfile_says) {
        return fail(target.write_error.empty() ? std::string(libsndfile_says())
                                               : target.write_error);
    };
    SNDFILE* sndfile = library.open_virtual(&io, SFM_WRITE, &info, &target);
    if (!sndfile)
        return reason([&] { return library.strerror(nullptr); });
    const auto written = [&](sf_count_t count, sf_count_t wanted) {
        if (count == wanted && target.write_error.empty())
            return Status::done();
        return Status(reason([&] { return library.strerror(sndfile); }));
    };
    Status rendered = Status::done();
    if (format.depth == SampleDepth::pcm16) {
        rendered = render_into<std::int16_t>(
            output, sound, format,
            [&](std::span<const std::int16_t> samples) {
                const auto count = static_cast<sf_count_t>(samples.size());
                return written(library.write_short(sndfile, samples.data(), count), count);
            },
            BlockPlan::fixed(sndfile_block_samples));
    } else if (format.depth == SampleDepth::float32) {
        rendered = render_into<float>(
            output, sound, format,
            [&](std::span<const float> levels) {
                const auto count = static_cast<sf_count_t>(levels.size());
                return written(library.write_float(sndfile, levels.data(), count), count);
            },
            BlockPlan::fixed(sndfile_block_samples));
    } else {
        // Rounded as in a WAV file, then given to libsndfile at the top of its 32 bits.
        std::vector<int> samples;
        const int bits = bits_of(format.depth);
        rendered = render_into<float>(
            output, sound, format,
            [&](std::span<const float> levels) {
                samples.resize(levels.size());
                for (std::size_t i = 0; i < levels.size(); ++i)
                    samples[i] = static_cast<int>(
                        static_cast<std::uint32_t>(whole_sample(levels[i], bits)) << (32 - bits));
                const auto count = static_cast<sf_count_t>(samples.size());
                return written(library.write_int(sndfile, samples.data(), count), count);
            },
            BlockPlan::fixed(sndfile_block_samples));
    }
    const int closed = library.close(sndfile);
    if (!rendered)
        return rendered;
    if (closed || !target.write_error.empty())
        return reason([&] { return library.error_number(closed); });
    return Status::done();
}

Status write_samples(int fd, SoundFileType type, const SoundLine& sound,
                     const OutputFormat& format) {
    const Output output = output_of(fd);
    return type == SoundFileType::wav ? write_wav(output, sound, format)
                                      : write_through_sndfile(output, type, sound, format);
}

// The most samples a file of the type holds: WAV counts its bytes in 32 bits; FLAC counts
// samples in 36 bits; Ogg's 64-bit positions hold more than any sound has.
std::int64_t max_samples(SoundFileType type, SampleDepth depth) {
    switch (type) {
    case SoundFileType::wav:
        return max_wav_samples(depth);
    case SoundFileType::flac:
        return (std::int64_t{1} << 36) - 1;
    default:
        return std::numeric_limits<std::int64_t>::max();
    }
}

// Why the sound cannot be written as that type at all, before anything is written.
Status check_fits(SoundFileType type, const SoundLine& sound, const OutputFormat& format) {
    const std::string name(format_of(type).name);
    if (!holds_depth(type, format.depth))
        return fail("FLAC holds no floating-point samples (--depth 8, 16 or 24)");
    const std::int64_t samples = synth::NoteSchedule(sound, format.rate).total_samples();
    const std::int64_t most = max_samples(type, format.depth);
    if (samples > most)
        return fail("the sound is too long for a " + name + " file (" + std::to_string(samples) +
                    " samples, " + std::to_string(most) + " at most)");
    return Status::done();
}

// The file written whole beside its name, under a temporary one, to be put in its place.
Result<FileReplacement> write_beside(const SoundFile& file, SoundFileType type,
                                     const OutputFormat& format, Origin origin) {
    if (Status fits = naming(file.path, check_fits(type, *file.sound, format)); !fits)
        return fits.failure();
    Result<FileReplacement> replacement = FileReplacement::begin(file.path, origin);
    if (!replacement)
        return replacement;
    if (Status written = write_samples(replacement->fd(), type, *file.sound, format); !written)
        return naming(file.path, written).failure();
    if (stop_signal())
        return stopped();
    return replacement;
}

// Our reason, or none for a stop: the program ends by the signal.
Status described(SoundFileType type, Status written) {
    if (written || stop_signal())
        return written;
    return fail("cannot write the " + std::string(format_of(type).name) +
                " file: " + written.error());
}

} // namespace

Status write_sound_file(const std::filesystem::path& path, SoundFileType type,
                        const SoundLine& sound, const OutputFormat& format, Origin origin) {
    if (!is_standard_output(path)) {
        const SoundFile file{path, &sound};
        return write_sound_files(std::span(&file, 1), type, format, origin);
    }
    Status written = naming(path, check_fits(type, sound, format));
    if (written) {
        interrupt_writes_on_stop(STDOUT_FILENO);
        written = naming(path, write_samples(STDOUT_FILENO, type, sound, format));
    }
    return described(type, written);
}

Status write_sound_files(std::span<const SoundFile> files, SoundFileType type,
                         const OutputFormat& format, Origin origin) {
    std::vector<FileReplacement> written;
    written.reserve(files.size());
    for (const SoundFile& file : files) {
        Result<FileReplacement> replacement = write_beside(file, type, format, origin);
        if (!replacement)
            return described(type, replacement.failure());
        written.push_back(std::move(*replacement));
    }
    // Not synced, as a sound can be rendered again; the sync would take longer than the rest.
    // A stop waits until every file has its name.
    const StopSignalsHeld together;
    for (FileReplacement& replacement : written)
        if (Status committed = replacement.commit(Durability::unsynced); !committed)
            return described(type, committed);
    return Status::done();
}

} // namespace tonbrix::tonegen
