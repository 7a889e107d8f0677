#pragma once

#include <chrono>
#include <filesystem>
#include <string>

namespace tonbrix {

// An flock on a folder, held by the lister and the builder across their run on the exchange
// folder, so that two runs on one tool folder never mix their files. A second run waits for
// the first to end, up to a bound, and then gives up.
class FolderLock {
public:
    FolderLock(const std::filesystem::path& folder, std::chrono::seconds bound);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // "" once the lock is held, else one line saying why it is not.
    const std::string& error() const { return error_; }

private:
    int fd_ = -1;
    std::string error_;
};

// How long a tool waits for another run on its tool folder: far longer than a run takes.
inline constexpr std::chrono::seconds folder_lock_bound{3};

} // namespace tonbrix
