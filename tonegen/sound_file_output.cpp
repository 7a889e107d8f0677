#include "tonegen/tonegen.h"

#include "files/replace_file.h"
#include "tonegen/loaded_library.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tonbrix::tonegen {

namespace {

constexpr std::size_t block_samples = 32768;

struct FileFormat {
    const char* name;
    const char* extension;
    int sndfile_format;
    std::int64_t max_samples;
};

// A WAV file counts its bytes in 32 bits, its 44-byte header's included; FLAC counts samples
// in 36 bits; Ogg's 64-bit positions hold more than any sound has.
constexpr std::int64_t wav_header_bytes = 44;
constexpr FileFormat wav{"WAV", ".wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                         (0xFFFFFFFFll - wav_header_bytes) / 2};
constexpr std::array<FileFormat, 3> formats{{
    wav,
    {"FLAC", ".flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, (std::int64_t{1} << 36) - 1},
    {"Ogg Vorbis", ".ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS,
     std::numeric_limits<std::int64_t>::max()},
}};

const FileFormat* format_of_name(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const FileFormat& format : formats)
        if (extension == format.extension)
            return &format;
    return nullptr;
}

bool is_standard_output(const std::filesystem::path& path) {
    return path == "-";
}

// Names the file in a failure's reason.
Outcome naming(const std::filesystem::path& path, Outcome outcome) {
    if (!outcome.error.empty())
        outcome.error =
            (is_standard_output(path) ? "standard output" : path.string()) + ": " + outcome.error;
    return outcome;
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

template <typename Blocks, typename Sink> Outcome drain(Blocks&& blocks, Sink& sink) {
    for (std::span<const std::int16_t> block; !(block = blocks.next()).empty();) {
        if (const int signal = stop_signal())
            return {signal, {}};
        if (std::string reason = sink(block); !reason.empty())
            return {0, std::move(reason)};
    }
    return {};
}

// Renders the whole sound into a sink, a block at a time; the sink returns "" or a reason. A
// short sound is written before a thread to render it would have started.
template <typename Sink> Outcome render_into(synth::Renderer& renderer, Sink&& sink) {
    constexpr std::int64_t short_sound = 4 * block_samples;
    if (renderer.total_samples() <= short_sound)
        return drain(RenderInline(renderer), sink);
    return drain(RenderAhead(renderer), sink);
}

// libsndfile and the codecs it brings in are loaded only to write a sound file: playing does
// not pay for them.
class Sndfile {
public:
    std::string load() {
        LoadedLibrary library("libsndfile.so.1");
        if (library.bind(open_virtual, "sf_open_virtual") &&
            library.bind(write_short, "sf_write_short") && library.bind(close, "sf_close") &&
            library.bind(strerror, "sf_strerror") && library.bind(error_number, "sf_error_number"))
            return {};
        return library.error();
    }

    decltype(&sf_open_virtual) open_virtual = nullptr;
    decltype(&sf_write_short) write_short = nullptr;
    decltype(&sf_close) close = nullptr;
    decltype(&sf_strerror) strerror = nullptr;
    decltype(&sf_error_number) error_number = nullptr;
};

std::string write_all(int fd, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::strerror(errno);
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return {};
}

// The whole file from its start; "" or the reason.
std::string copy_to_standard_output(int fd) {
    std::vector<char> buffer(std::size_t{1} << 16);
    for (off_t offset = 0;;) {
        const ssize_t n = ::pread(fd, buffer.data(), buffer.size(), offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? std::strerror(errno) : std::string();
        if (std::string reason =
                write_all(STDOUT_FILENO, buffer.data(), static_cast<std::size_t>(n));
            !reason.empty())
            return reason;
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
        std::string reason = write_all(file.fd, bytes, static_cast<std::size_t>(count));
        if (reason.empty())
            return count;
        if (file.write_error.empty())
            file.write_error = std::move(reason);
        return 0;
    };
    io.tell = [](void* target) -> sf_count_t { return ::lseek(fd(target), 0, SEEK_CUR); };
    return io;
}

Outcome write_through_sndfile(int fd, const FileFormat& format, synth::Renderer& renderer) {
    Sndfile library;
    if (std::string error = library.load(); !error.empty())
        return {0, "cannot load libsndfile: " + error};
    SF_INFO info{};
    info.samplerate = synth::sample_rate;
    info.channels = 1;
    info.format = format.sndfile_format;
    SndfileTarget target{fd, {}};
    SF_VIRTUAL_IO io = target_io();
    // A failed write is the reason, whatever libsndfile would say or even when it says
    // nothing; it is not asked then, as it prints on standard output for some of its states.
    const auto reason = [&](auto libsndfile_says) {
        return target.write_error.empty() ? std::string(libsndfile_says()) : target.write_error;
    };
    SNDFILE* sndfile = library.open_virtual(&io, SFM_WRITE, &info, &target);
    if (!sndfile)
        return {0, reason([&] { return library.strerror(nullptr); })};
    const Outcome rendered = render_into(renderer, [&](std::span<const std::int16_t> samples) {
        const auto count = static_cast<sf_count_t>(samples.size());
        return library.write_short(sndfile, samples.data(), count) == count &&
                       target.write_error.empty()
                   ? std::string()
                   : reason([&] { return library.strerror(sndfile); });
    });
    const int closed = library.close(sndfile);
    if (rendered.stop_signal || !rendered.error.empty())
        return rendered;
    if (closed || !target.write_error.empty())
        return {0, reason([&] { return library.error_number(closed); })};
    return {};
}

// Writes the file through a temporary file beside it, renamed over it once complete.
Outcome write_file(const std::filesystem::path& path, const FileFormat& format,
                   synth::Renderer& renderer) {
    Result<FileReplacement> file = FileReplacement::begin(path);
    if (!file)
        return {0, file.error()};
    const Outcome written = write_through_sndfile(file->fd(), format, renderer);
    if (written.stop_signal || !written.error.empty())
        return naming(path, written);
    if (const int signal = stop_signal())
        return {signal, {}};
    // Not synced, as a sound can be rendered again; the sync would take longer than the rest.
    if (const Status committed = file->commit(Durability::unsynced); !committed)
        return {0, committed.error()};
    return {};
}

// libsndfile writes a WAV file's lengths into its header once the samples are in, so standard
// output, a pipe perhaps, gets the finished file from an unnamed temporary one.
Outcome write_standard_output(const FileFormat& format, synth::Renderer& renderer) {
    std::error_code unknown;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(unknown);
    if (unknown)
        return {0, "no folder for a temporary file: " + unknown.message()};
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0)
        return {0,
                "cannot make a temporary file in " + folder.string() + ": " + std::strerror(errno)};
    Outcome outcome = write_through_sndfile(fd, format, renderer);
    if (outcome.stop_signal == 0 && outcome.error.empty())
        outcome.error = copy_to_standard_output(fd);
    ::close(fd);
    return outcome;
}

} // namespace

Outcome write_sound_file(const std::filesystem::path& path, bool wav_only,
                         synth::Renderer& renderer) {
    const bool standard_output = is_standard_output(path);
    const FileFormat* format = wav_only || standard_output ? &wav : format_of_name(path);
    if (!format)
        return {0, "cannot write " + path.string() +
                       ": the name must end in .wav, .flac or .ogg to choose the format"};
    Outcome outcome =
        renderer.total_samples() > format->max_samples
            ? naming(path,
                     {0, std::string("the sound is too long for a ") + format->name + " file (" +
                             std::to_string(renderer.total_samples()) + " samples, " +
                             std::to_string(format->max_samples) + " at most)"})
        : standard_output ? naming(path, write_standard_output(*format, renderer))
                          : write_file(path, *format, renderer);
    if (!outcome.error.empty())
        outcome.error = std::string("cannot write the ") + format->name + " file: " + outcome.error;
    return outcome;
}

} // namespace tonbrix::tonegen
