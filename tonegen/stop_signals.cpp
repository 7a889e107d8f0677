#include "tonegen/tonegen.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace tonbrix::tonegen {

namespace {

std::atomic<int> received{0};
std::atomic<bool> suspend_asked{false};
// The output whose writes may block on a reader, and its status flags before we touched them.
std::atomic<int> blocking_output{-1};
int output_flags = 0;
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

constexpr int stop_signals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int suspend_signals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

extern "C" void remember_stop(int number) {
    received.store(number);
    // A write blocked on a full pipe returns once its descriptor does not block, and so does
    // one that would have begun just after this: no stop waits for a reader.
    if (const int fd = blocking_output.load(); fd >= 0)
        ::fcntl(fd, F_SETFL, output_flags | O_NONBLOCK);
}

extern "C" void remember_suspend(int) {
    suspend_asked.store(true);
}

void catch_signals(std::span<const int> numbers, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // Other calls restart; a sleep does not, and the loops look at the flags between blocks.
    action.sa_flags = SA_RESTART;
    for (const int number : numbers)
        sigaction(number, &action, nullptr);
}

} // namespace

void catch_stop_signals() {
    catch_signals(stop_signals, remember_stop);
}

int stop_signal() {
    return received.load();
}

Failure stopped() {
    return fail("stopped by signal " + std::to_string(stop_signal()));
}

void interrupt_writes_on_stop(int fd) {
    output_flags = ::fcntl(fd, F_GETFL);
    if (output_flags >= 0)
        blocking_output.store(fd);
}

void end_by_stop_signal() {
    // The descriptor may be shared with other programs: they get it back as it was.
    if (const int fd = blocking_output.exchange(-1); fd >= 0)
        ::fcntl(fd, F_SETFL, output_flags);
    const int signal = stop_signal();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    std::_Exit(128 + signal);
}

Status write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        if (stop_signal())
            return stopped();
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EAGAIN) {
            // A descriptor that was given to us not blocking: wait for room, a little at a time.
            pollfd room{fd, POLLOUT, 0};
            ::poll(&room, 1, 100);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(std::strerror(errno));
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return Status::done();
}

void catch_suspend_signals() {
    catch_signals(suspend_signals, remember_suspend);
}

bool suspend_requested() {
    return suspend_asked.load();
}

void suspend_until_continued() {
    suspend_asked.store(false);
    // Stopped as the terminal asked, so that the shell sees a job stopped by it.
    std::signal(SIGTSTP, SIG_DFL);
    std::raise(SIGTSTP);
    catch_suspend_signals();
}

} // namespace tonbrix::tonegen
