#include "tonegen/tonegen.h"

#include <atomic>
#include <csignal>

namespace tonbrix::tonegen {

namespace {

std::atomic<int> received{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void remember_signal(int number) {
    received.store(number);
}

} // namespace

void catch_stop_signals() {
    struct sigaction action {};
    action.sa_handler = remember_signal;
    sigemptyset(&action.sa_mask);
    // Writes restart; the render loops look at the flag between blocks.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int stop_signal() {
    return received.load();
}

Failure stopped() {
    return fail("stopped by signal " + std::to_string(stop_signal()));
}

} // namespace tonbrix::tonegen
