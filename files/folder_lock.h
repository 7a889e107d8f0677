#pragma once

#include "base/result.h"

#include <chrono>
#include <filesystem>
#include <utility>

namespace tonbrix {

// An flock on a folder, held while it lives, so that two processes working in one folder
// never mix their files. A second one waits for the first to let go, up to a bound, and then
// gives up.
class FolderLock {
public:
    // The lock, or one line saying why it is not held.
    static Result<FolderLock> take(const std::filesystem::path& folder, std::chrono::seconds bound);

    FolderLock(FolderLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FolderLock& operator=(FolderLock&&) = delete;
    ~FolderLock();

private:
    explicit FolderLock(int fd) : fd_(fd) {}

    int fd_;
};

} // namespace tonbrix
