#include "tonegen/progress.h"

#include "synth/note_schedule.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <poll.h>
#include <unistd.h>

namespace tonbrix::tonegen {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto interval = std::chrono::milliseconds(200);

struct Progress {
    int fd = -1;
    std::int64_t done = 0;
    std::int64_t total = 0;
    Clock::time_point last_told{};
};
Progress progress;

void tell() {
    char line[48];
    char* end = std::to_chars(line, line + 20, progress.done).ptr;
    *end++ = ' ';
    end = std::to_chars(end, end + 20, progress.total).ptr;
    *end++ = '\n';
    progress.last_told = Clock::now();
    // A reader that does not read is not waited for.
    pollfd room{progress.fd, POLLOUT, 0};
    if (::poll(&room, 1, 0) != 1 || (room.revents & POLLOUT) == 0)
        return;
    // A reader that has gone away would end us by SIGPIPE, leaving the file unfinished; it is
    // taken as a hang-up instead, which stops the run and cleans up.
    sigset_t pipe_signal;
    sigset_t before;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, &before);
    const ssize_t written = ::write(progress.fd, line, static_cast<std::size_t>(end - line));
    if (written < 0 && errno == EPIPE) {
        const timespec no_wait{};
        sigtimedwait(&pipe_signal, nullptr, &no_wait);
        progress.fd = -1;
        std::raise(SIGHUP);
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

} // namespace

void report_progress(int fd, std::span<const NamedSound> sounds, int rate) {
    progress.fd = fd;
    for (const NamedSound& sound : sounds)
        progress.total += synth::NoteSchedule(sound.line, rate).total_samples();
    tell();
}

void progress_heard(std::int64_t samples) {
    if (progress.fd < 0 || samples <= progress.done)
        return;
    progress.done = std::min(samples, progress.total);
    tell();
}

void progress_made(std::size_t samples) {
    if (progress.fd < 0)
        return;
    progress.done += static_cast<std::int64_t>(samples);
    if (progress.done >= progress.total || Clock::now() - progress.last_told >= interval)
        tell();
}

} // namespace tonbrix::tonegen
