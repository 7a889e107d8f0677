#include "tonegen/background_writeback.h"

#include <algorithm>
#include <fcntl.h>

namespace tonbrix::tonegen {

namespace {

// Large enough that each call costs little beside the bytes, small enough that the kernel
// starts early.
constexpr std::int64_t stretch_bytes = 1 << 20;
// Only a file's start: a file given up halfway then frees its allocated blocks as it goes, about
// half a millisecond a MiB, where pages still waiting cost nothing, and a stop stays quick.
// Past this the pages wait for the kernel, as any file's do.
constexpr std::int64_t handed_at_most = 64 << 20;

} // namespace

BackgroundWriteback::BackgroundWriteback(int fd) : fd_(fd), thread_([this] { start_writing(); }) {
}

BackgroundWriteback::~BackgroundWriteback() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_one();
    thread_.join();
}

void BackgroundWriteback::written_to(std::int64_t offset) {
    bool stretch_ready = false;
    {
        const std::lock_guard lock(mutex_);
        written_ = offset;
        stretch_ready = stretch_waiting();
    }
    if (stretch_ready)
        changed_.notify_one();
}

bool BackgroundWriteback::stretch_waiting() const {
    return handed_ < handed_at_most && written_ - handed_ >= stretch_bytes;
}

void BackgroundWriteback::start_writing() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || stretch_waiting(); });
        if (stopping_)
            return;
        const std::int64_t from = handed_;
        const std::int64_t to = std::min(written_, handed_at_most);
        handed_ = to;
        lock.unlock();
        // Only a start: a failure here is the writes' to report, or the commit's.
        ::sync_file_range(fd_, from, to - from, SYNC_FILE_RANGE_WRITE);
        lock.lock();
    }
}

} // namespace tonbrix::tonegen
