#include "tonegen/tonegen.h"

#include "synth/note_schedule.h"

#include <linux/input.h>

#include <algorithm>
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
#include <utility>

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
    explicit Speaker(std::filesystem::path device) : device_(std::move(device)) {}

    Status open() {
        const std::filesystem::path& device = device_;
        // Not blocking, so a FIFO without a reader fails at once instead of waiting for one.
        fd_ = ::open(device.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd_ < 0)
            return fail("cannot open the PC speaker: " + device.string() + ": " +
                        std::strerror(errno));
        struct stat status {};
        ::fstat(fd_, &status);
        // A regular file or a FIFO takes the events as they are, for a test to read.
        if (S_ISCHR(status.st_mode) ? !plays_tones(fd_)
                                    : !S_ISREG(status.st_mode) && !S_ISFIFO(status.st_mode))
            return fail("cannot open the PC speaker: " + device.string() +
                        ": not an input device that plays tones");
        ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
        interrupt_writes_on_stop(fd_);
        usable_ = true;
        return Status::done();
    }
    ~Speaker() {
        if (usable_)
            (void)tone(0);
        if (fd_ >= 0)
            ::close(fd_);
    }
    Speaker(const Speaker&) = delete;
    Speaker& operator=(const Speaker&) = delete;

    // Sounds a tone of whole hertz, or stops it for 0; fails once a write has failed.
    Status tone(int hertz) {
        sounding_ = hertz;
        return send(hertz);
    }

    // Silent while we are suspended, then the tone that was sounding again.
    Status pause() { return send(0); }
    Status resume() { return sounding_ == 0 ? Status::done() : send(sounding_); }

private:
    Status send(int hertz) {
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
        if (written == static_cast<ssize_t>(sizeof event))
            return Status::done();
        usable_ = false;
        return fail("cannot play on the PC speaker: " + device_.string() + ": " +
                    (written < 0 ? std::strerror(errno) : "short write"));
    }

    std::filesystem::path device_;
    int fd_ = -1;
    // Opened, and no write has failed: it is silenced at the end.
    bool usable_ = false;
    int sounding_ = 0;
};

timespec now() {
    timespec time{};
    ::clock_gettime(CLOCK_MONOTONIC, &time);
    return time;
}

std::int64_t nanoseconds_of(const timespec& time) {
    return std::int64_t{time.tv_sec} * 1'000'000'000 + time.tv_nsec;
}

// Sample positions of the schedule as times from the start, on a clock that does not jump;
// the time we are suspended does not count.
class Timeline {
public:
    explicit Timeline(Speaker& speaker) : speaker_(speaker), start_(nanoseconds_of(now())) {}

    // Sleeps until the sample's time. A signal cuts a sleep short, whatever SA_RESTART says;
    // one that comes just before a sleep is seen after a slice of it.
    Status wait_until(std::int64_t sample) {
        constexpr std::int64_t slice = 50'000'000;
        const std::int64_t due = sample * 1'000'000'000 / synth::sample_rate;
        for (;;) {
            if (stop_signal())
                return stopped();
            if (suspend_requested()) {
                if (Status resumed = suspend(); !resumed)
                    return resumed;
                continue;
            }
            const std::int64_t at_most = nanoseconds_of(now()) + slice;
            const std::int64_t wake = std::min(start_ + due, at_most);
            const timespec at{static_cast<time_t>(wake / 1'000'000'000),
                              static_cast<long>(wake % 1'000'000'000)};
            if (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == 0 &&
                wake == start_ + due && !stop_signal() && !suspend_requested())
                return Status::done();
        }
    }

private:
    Status suspend() {
        Status silent = speaker_.pause();
        const std::int64_t suspended = nanoseconds_of(now());
        suspend_until_continued();
        start_ += nanoseconds_of(now()) - suspended;
        if (!silent)
            return silent;
        return speaker_.resume();
    }

    Speaker& speaker_;
    std::int64_t start_; // nanoseconds
};

} // namespace

Status play_on_speaker(const std::filesystem::path& device, const SoundLine& sound) {
    const std::optional<std::filesystem::path> found =
        device.empty() ? find_speaker() : std::optional(device);
    if (!found)
        return fail("no PC speaker: no pcspkr event device under " + input_by_path.string());
    Speaker speaker(*found);
    if (Status opened = speaker.open(); !opened)
        return opened;

    synth::NoteSchedule schedule(sound);
    // As the renderer: when every note is empty, there is nothing to play.
    if (schedule.total_samples() == 0)
        return Status::done();
    catch_suspend_signals();
    Timeline timeline(speaker);
    std::int64_t position = 0;
    while (const std::optional<synth::Note> note = schedule.next()) {
        const bool sounds = note->pitch && note->sound_samples > 0;
        if (Status sounded = speaker.tone(sounds ? static_cast<int>(std::lround(*note->pitch)) : 0);
            !sounded)
            return sounded;
        // A silent note and its pause are one silence.
        if (sounds && note->pause_samples > 0) {
            position += note->sound_samples;
            if (Status waited = timeline.wait_until(position); !waited)
                return waited;
            if (Status silenced = speaker.tone(0); !silenced)
                return silenced;
            position += note->pause_samples;
        } else {
            position += note->sound_samples + note->pause_samples;
        }
        if (Status waited = timeline.wait_until(position); !waited)
            return waited;
    }
    return Status::done();
}

} // namespace tonbrix::tonegen
