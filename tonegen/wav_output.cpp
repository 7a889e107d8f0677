/*
 * Renders a sound block by block into a temporary WAV file beside the target and renames it over
 * the target once it is complete. Until that rename an existing file of the same name stays
 * untouched, and every earlier return leaves the removal of the temporary file to TemporaryFile's
 * destructor. A stop signal is looked for after each rendered block and once more before the
 * rename, and is handed back in the Outcome in place of a reason.
 */
#include "tonegen/tonegen.h"

#include "tools/text_file.h"

#include <sndfile.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tonbrix::tonegen {

namespace {

constexpr std::size_t block_samples = 16384;

// A WAV file counts its bytes in 32 bits, the header's included.
constexpr std::int64_t max_wav_samples = (0xFFFFFFFFll - 44) / 2;

// The temporary file until it is renamed; removed if it is abandoned.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::filesystem::path& beside)
        : name_(beside.string() + ".XXXXXX") {
        // mkstemp writes the name it chose over the X's in name_, which the later rename and
        // unlink use. Being in the target's folder keeps the rename within one file system.
        fd_ = mkstemp(name_.data());
        error_ = errno;
    }
    ~TemporaryFile() {
        if (fd_ >= 0)
            ::close(fd_);
        if (!kept_ && fd_ >= 0)
            ::unlink(name_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int fd() const { return fd_; }
    int open_error() const { return error_; }

    // Gives the file the usual permissions (mkstemp makes it private), closes it and
    // renames it; returns errno on failure, 0 on success.
    int keep_as(const std::filesystem::path& path) {
        // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives
        // the file mode 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        if (::fchmod(fd_, 0666 & ~mask) != 0)
            return errno;
        const int fd = fd_;
        // Given up before the close, so that the destructor neither closes the descriptor again
        // nor unlinks the name.
        fd_ = -1;
        if (::close(fd) != 0 || std::rename(name_.c_str(), path.c_str()) != 0) {
            // Saved first, since unlink may change errno.
            const int error = errno;
            ::unlink(name_.c_str());
            return error;
        }
        kept_ = true;
        return 0;
    }

private:
    std::string name_;
    int fd_ = -1;
    int error_ = 0;
    bool kept_ = false;
};

} // namespace

Outcome write_wav(const std::filesystem::path& wav, synth::Renderer& renderer) {
    const auto failed = [&](const std::string& reason) {
        return Outcome{0, "cannot write the WAV file: " + wav.string() + ": " + reason};
    };
    if (renderer.total_samples() > max_wav_samples)
        return failed("the sound is too long for a WAV file (" +
                      std::to_string(renderer.total_samples()) + " samples, " +
                      std::to_string(max_wav_samples) + " at most)");
    TemporaryFile file(wav);
    if (file.fd() < 0)
        return Outcome{0, "cannot write the WAV file: " + describe_error(wav, file.open_error())};

    SF_INFO info{};
    info.samplerate = synth::sample_rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    // SF_FALSE leaves the descriptor open after sf_close(), because keep_as() still needs it for
    // fchmod.
    SNDFILE* sndfile = sf_open_fd(file.fd(), SFM_WRITE, &info, SF_FALSE);
    if (!sndfile)
        return failed(sf_strerror(nullptr));

    std::vector<std::int16_t> block(block_samples);
    while (const std::size_t count = renderer.render(block)) {
        if (const int signal = stop_signal()) {
            sf_close(sndfile);
            return Outcome{signal, {}};
        }
        if (sf_write_short(sndfile, block.data(), static_cast<sf_count_t>(count)) !=
            static_cast<sf_count_t>(count)) {
            // Copied while the handle is still open; sf_close() frees it.
            const std::string reason = sf_strerror(sndfile);
            sf_close(sndfile);
            return failed(reason);
        }
    }
    // Closing completes the header and can fail too, so the file is kept only after this succeeds.
    if (const int error = sf_close(sndfile))
        return failed(sf_error_number(error));
    if (const int signal = stop_signal())
        return Outcome{signal, {}};
    if (const int error = file.keep_as(wav))
        return Outcome{0, "cannot write the WAV file: " + describe_error(wav, error)};
    return {};
}

} // namespace tonbrix::tonegen
