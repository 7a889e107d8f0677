#pragma once

// A file's first written pages handed to the kernel to write a MiB at a time, by a thread of its
// own.
// ext4 otherwise allocates every block of a new file, and starts writing them all, when the file
// takes the name of the one it replaces: 3.7 ms for a minute of sound, after the last sample.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace tonbrix::tonegen {

class BackgroundWriteback {
public:
    explicit BackgroundWriteback(int fd);
    ~BackgroundWriteback();
    BackgroundWriteback(const BackgroundWriteback&) = delete;
    BackgroundWriteback& operator=(const BackgroundWriteback&) = delete;

    // The file has been written up to this offset.
    void written_to(std::int64_t offset);

private:
    // Whether a stretch is written and not yet handed over; asked with the mutex held.
    bool stretch_waiting() const;
    void start_writing();

    int fd_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::int64_t written_ = 0;
    std::int64_t handed_ = 0; // to the kernel to write
    bool stopping_ = false;
    std::thread thread_; // last: it starts once the rest is ready
};

} // namespace tonbrix::tonegen
