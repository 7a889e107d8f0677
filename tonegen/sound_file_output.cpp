#include "tonegen/tonegen.h"

#include "base/sound_formats.h"
#include "tonegen/loaded_library.h"
#include "tools/replace_file.h"

#include <sndfile.h>

#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tonbrix::tonegen {

namespace {

constexpr std::size_t block_samples = 32768;

// How tonegen writes each format through libsndfile, and how many samples the format holds:
// a WAV file counts its bytes in 32 bits, its 44-byte header's included; FLAC counts samples
// in 36 bits; Ogg's 64-bit positions hold more than any sound has.
struct SndfileFormat {
    int sndfile_format;
    std::int64_t max_samples;
};

constexpr std::int64_t wav_header_bytes = 44;
constexpr std::array<SndfileFormat, sound_file_formats.size()> sndfile_formats{{
    {SF_FORMAT_WAV | SF_FORMAT_PCM_16, (0xFFFFFFFFll - wav_header_bytes) / 2},
    {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, (std::int64_t{1} << 36) - 1},
    {SF_FORMAT_OGG | SF_FORMAT_VORBIS, std::numeric_limits<std::int64_t>::max()},
}};

const SndfileFormat& sndfile_format_of(SoundFileType type) {
    return sndfile_formats[static_cast<std::size_t>(type)];
}

std::optional<SoundFileType> format_of_name(const std::filesystem::path& path) {
    const std::string extension = path.extension().string();
    if (extension.empty())
        return std::nullopt;
    return format_of_extension(std::string_view(extension).substr(1));
}

bool is_standard_output(const std::filesystem::path& path) {
    return path == "-";
}

// Names the file in a failure's reason.
Status naming(const std::filesystem::path& path, Status status) {
    if (status)
        return status;
    return fail((is_standard_output(path) ? "standard output" : path.string()) + ": " +
                status.error());
}

// Blocks rendered by one thread while another writes the blocks rendered before: for a long
// note rendering and writing take about as long, and side by side they take half the time.
class RenderAhead {
public:
    explicit RenderAhead(synth::Renderer& renderer)
        : renderer_(renderer), thread_([this] { render(); }) {}
    ~RenderAhead() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    RenderAhead(const RenderAhead&) = delete;
    RenderAhead& operator=(const RenderAhead&) = delete;

    // The next block, empty at the end of the sound; valid until the next call.
    std::span<const std::int16_t> next() {
        std::unique_lock lock(mutex_);
        if (taken_) {
            ++written_;
            changed_.notify_all();
        }
        changed_.wait(lock, [&] { return rendered_ > written_; });
        taken_ = true;
        const std::size_t slot = written_ % slots;
        return {blocks_[slot].data(), counts_[slot]};
    }

private:
    static constexpr std::size_t slots = 4;

    void render() {
        for (std::size_t count = block_samples; count != 0;) {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stopping_ || rendered_ - written_ < slots; });
            if (stopping_)
                return;
            const std::size_t slot = rendered_ % slots;
            lock.unlock();
            count = renderer_.render(blocks_[slot]);
            lock.lock();
            counts_[slot] = count;
            ++rendered_;
            changed_.notify_all();
        }
    }

    synth::Renderer& renderer_;
    std::array<std::vector<std::int16_t>, slots> blocks_{
        std::vector<std::int16_t>(block_samples), std::vector<std::int16_t>(block_samples),
        std::vector<std::int16_t>(block_samples), std::vector<std::int16_t>(block_samples)};
    std::array<std::size_t, slots> counts_{};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t rendered_ = 0; // blocks
    std::size_t written_ = 0;
    bool taken_ = false; // whether the block at written_ has been handed out
    bool stopping_ = false;
    std::thread thread_; // last: it starts once the rest is ready
};

// Blocks rendered as they are asked for.
class RenderInline {
public:
    explicit RenderInline(synth::Renderer& renderer) : renderer_(renderer) {}

    std::span<const std::int16_t> next() { return {block_.data(), renderer_.render(block_)}; }

private:
    synth::Renderer& renderer_;
    std::vector<std::int16_t> block_ = std::vector<std::int16_t>(block_samples);
};

template <typename Blocks, typename Sink> Status drain(Blocks&& blocks, Sink& sink) {
    for (std::span<const std::int16_t> block; !(block = blocks.next()).empty();) {
        if (stop_signal())
            return stopped();
        if (Status written = sink(block); !written)
            return written;
    }
    return Status::done();
}

// Renders the whole sound into a sink, a block at a time. A short sound is written before a
// thread to render it would have started.
template <typename Sink> Status render_into(synth::Renderer& renderer, Sink&& sink) {
    constexpr std::int64_t short_sound = 4 * block_samples;
    if (renderer.total_samples() <= short_sound)
        return drain(RenderInline(renderer), sink);
    return drain(RenderAhead(renderer), sink);
}

// libsndfile and the codecs it brings in are loaded only to write a sound file: playing does
// not pay for them.
class Sndfile {
public:
    Status load() {
        LoadedLibrary library("libsndfile.so.1");
        if (library.bind(open_virtual, "sf_open_virtual") &&
            library.bind(write_short, "sf_write_short") && library.bind(close, "sf_close") &&
            library.bind(strerror, "sf_strerror") && library.bind(error_number, "sf_error_number"))
            return Status::done();
        return fail("cannot load libsndfile: " + library.error());
    }

    decltype(&sf_open_virtual) open_virtual = nullptr;
    decltype(&sf_write_short) write_short = nullptr;
    decltype(&sf_close) close = nullptr;
    decltype(&sf_strerror) strerror = nullptr;
    decltype(&sf_error_number) error_number = nullptr;
};

// The whole file from its start.
Status copy_to_standard_output(int fd) {
    std::vector<char> buffer(std::size_t{1} << 16);
    for (off_t offset = 0;;) {
        const ssize_t n = ::pread(fd, buffer.data(), buffer.size(), offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(std::strerror(errno));
        if (n == 0)
            return Status::done();
        if (Status written = write_all(STDOUT_FILENO, {buffer.data(), static_cast<std::size_t>(n)});
            !written)
            return written;
        offset += n;
    }
}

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

Status write_through_sndfile(int fd, SoundFileType type, synth::Renderer& renderer) {
    Sndfile library;
    if (Status loaded = library.load(); !loaded)
        return loaded;
    SF_INFO info{};
    info.samplerate = synth::sample_rate;
    info.channels = 1;
    info.format = sndfile_format_of(type).sndfile_format;
    SndfileTarget target{fd, {}};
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
    const Status rendered = render_into(renderer, [&](std::span<const std::int16_t> samples) {
        const auto count = static_cast<sf_count_t>(samples.size());
        if (library.write_short(sndfile, samples.data(), count) == count &&
            target.write_error.empty())
            return Status::done();
        return Status(reason([&] { return library.strerror(sndfile); }));
    });
    const int closed = library.close(sndfile);
    if (!rendered)
        return rendered;
    if (closed || !target.write_error.empty())
        return reason([&] { return library.error_number(closed); });
    return Status::done();
}

// Writes the file through a temporary file beside it, renamed over it once complete.
Status write_file(const std::filesystem::path& path, SoundFileType type,
                  synth::Renderer& renderer) {
    FileReplacement file(path);
    if (file.fd() < 0)
        return fail(file.error());
    if (Status written = write_through_sndfile(file.fd(), type, renderer); !written)
        return naming(path, written);
    if (stop_signal())
        return stopped();
    // Not synced, as a sound can be rendered again; the sync would take longer than the rest.
    if (!file.commit(Durability::unsynced))
        return fail(file.error());
    return Status::done();
}

// libsndfile writes a WAV file's lengths into its header once the samples are in, so standard
// output, a pipe perhaps, gets the finished file from an unnamed temporary one.
Status write_standard_output(SoundFileType type, synth::Renderer& renderer) {
    std::error_code unknown;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(unknown);
    if (unknown)
        return fail("no folder for a temporary file: " + unknown.message());
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0)
        return fail("cannot make a temporary file in " + folder.string() + ": " +
                    std::strerror(errno));
    Status written = write_through_sndfile(fd, type, renderer);
    interrupt_writes_on_stop(STDOUT_FILENO);
    if (written)
        written = copy_to_standard_output(fd);
    ::close(fd);
    return written;
}

} // namespace

Status write_sound_file(const std::filesystem::path& path, bool wav_only,
                        synth::Renderer& renderer) {
    const bool standard_output = is_standard_output(path);
    const std::optional<SoundFileType> type =
        wav_only || standard_output ? SoundFileType::wav : format_of_name(path);
    if (!type)
        return fail("cannot write " + path.string() +
                    ": the name must end in .wav, .flac or .ogg to choose the format");
    const std::string name(format_of(*type).name);
    const std::int64_t max_samples = sndfile_format_of(*type).max_samples;
    const Status written =
        renderer.total_samples() > max_samples
            ? naming(path, fail("the sound is too long for a " + name + " file (" +
                                std::to_string(renderer.total_samples()) + " samples, " +
                                std::to_string(max_samples) + " at most)"))
        : standard_output ? naming(path, write_standard_output(*type, renderer))
                          : write_file(path, *type, renderer);
    if (!written && !stop_signal())
        return fail("cannot write the " + name + " file: " + written.error());
    return written;
}

} // namespace tonbrix::tonegen
