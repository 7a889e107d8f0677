#include "tonegen/tonegen.h"

#include "synth/note_schedule.h"

#include <linux/input.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace tonbrix::tonegen {

namespace {

const std::filesystem::path input_by_path = "/dev/input/by-path";

// The kernel names the pcspkr driver's event device after the driver.
std::optional<std::filesystem::path> find_speaker() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(input_by_path, error))
        if (entry.path().filename().string().find("pcspkr") != std::string::npos)
            return entry.path();
    return std::nullopt;
}

bool plays_tones(int fd) {
    unsigned long bits[(SND_MAX + CHAR_BIT * sizeof(long)) / (CHAR_BIT * sizeof(long))] = {};
    if (::ioctl(fd, EVIOCGBIT(EV_SND, sizeof bits), bits) < 0)
        return false;
    return (bits[SND_TONE / (CHAR_BIT * sizeof(long))] >> (SND_TONE % (CHAR_BIT * sizeof(long)))) &
           1;
}

// The speaker's device, silenced when we are done with it however we end.
class Speaker {
public:
    explicit Speaker(const std::filesystem::path& device) : device_(device) {
        // Not blocking, so a FIFO without a reader fails at once instead of waiting for one.
        fd_ = ::open(device.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd_ < 0) {
            error_ = "cannot open the PC speaker: " + device.string() + ": " + std::strerror(errno);
            return;
        }
        struct stat status {};
        ::fstat(fd_, &status);
        // A regular file or a FIFO takes the events as they are, for a test to read.
        if (S_ISCHR(status.st_mode) ? !plays_tones(fd_)
                                    : !S_ISREG(status.st_mode) && !S_ISFIFO(status.st_mode)) {
            error_ = "cannot open the PC speaker: " + device.string() +
                     ": not an input device that plays tones";
            return;
        }
        ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    }
    ~Speaker() {
        if (fd_ >= 0 && error_.empty())
            tone(0);
        if (fd_ >= 0)
            ::close(fd_);
    }
    Speaker(const Speaker&) = delete;
    Speaker& operator=(const Speaker&) = delete;

    const std::string& error() const { return error_; }

    // Sounds a tone of whole hertz, or stops it for 0; false once a write has failed.
    bool tone(int hertz) {
        input_event event{};
        timeval now{};
        ::gettimeofday(&now, nullptr);
        event.input_event_sec = now.tv_sec;
        event.input_event_usec = now.tv_usec;
        event.type = EV_SND;
        event.code = SND_TONE;
        event.value = hertz;
        ssize_t written;
        do
            written = ::write(fd_, &event, sizeof event);
        while (written < 0 && errno == EINTR);
        if (written != static_cast<ssize_t>(sizeof event))
            error_ = "cannot play on the PC speaker: " + device_.string() + ": " +
                     (written < 0 ? std::strerror(errno) : "short write");
        return error_.empty();
    }

private:
    std::filesystem::path device_;
    int fd_ = -1;
    std::string error_;
};

// Sample positions of the schedule as times from the start, on a clock that does not jump.
class Timeline {
public:
    Timeline() { ::clock_gettime(CLOCK_MONOTONIC, &start_); }

    // Sleeps until the sample's time; false when a stop signal cut it short.
    bool wait_until(std::int64_t sample) const {
        const std::int64_t nanoseconds = sample * 1'000'000'000 / synth::sample_rate;
        timespec at = start_;
        at.tv_sec += static_cast<time_t>(nanoseconds / 1'000'000'000);
        at.tv_nsec += static_cast<long>(nanoseconds % 1'000'000'000);
        if (at.tv_nsec >= 1'000'000'000) {
            at.tv_nsec -= 1'000'000'000;
            ++at.tv_sec;
        }
        // A signal cuts the sleep short, whatever SA_RESTART says.
        while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR)
            if (stop_signal())
                return false;
        return !stop_signal();
    }

private:
    timespec start_{};
};

} // namespace

Status play_on_speaker(const std::filesystem::path& device, const SoundLine& sound) {
    const std::optional<std::filesystem::path> found =
        device.empty() ? find_speaker() : std::optional(device);
    if (!found)
        return fail("no PC speaker: no pcspkr event device under " + input_by_path.string());
    Speaker speaker(*found);
    if (!speaker.error().empty())
        return fail(speaker.error());

    synth::NoteSchedule schedule(sound);
    // As the renderer: when every note is empty, there is nothing to play.
    if (schedule.total_samples() == 0)
        return Status::done();
    const Timeline timeline;
    std::int64_t position = 0;
    while (const std::optional<synth::Note> note = schedule.next()) {
        const bool sounds = note->pitch && note->sound_samples > 0;
        if (!speaker.tone(sounds ? static_cast<int>(std::lround(*note->pitch)) : 0))
            return fail(speaker.error());
        // A silent note and its pause are one silence.
        if (sounds && note->pause_samples > 0) {
            position += note->sound_samples;
            if (!timeline.wait_until(position))
                return stopped();
            if (!speaker.tone(0))
                return fail(speaker.error());
            position += note->pause_samples;
        } else {
            position += note->sound_samples + note->pause_samples;
        }
        if (!timeline.wait_until(position))
            return stopped();
    }
    return Status::done();
}

} // namespace tonbrix::tonegen
