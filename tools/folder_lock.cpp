/*
 * Takes an exclusive flock on a folder by trying every 5 milliseconds until it succeeds or the
 * bound has passed, and holds it for the object's lifetime. The constructor reports failure only
 * through error(), which callers must check.
 */
#include "tools/folder_lock.h"

#include "tools/read_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace tonbrix {

FolderLock::FolderLock(const std::filesystem::path& folder, std::chrono::seconds bound) {
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) {
        error_ = "cannot lock " + describe_error(folder, errno);
        return;
    }
    const auto give_up = std::chrono::steady_clock::now() + bound;
    // Non-blocking, since a blocking flock has no time limit. Even a bound of zero makes one
    // attempt.
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK) {
            error_ = "cannot lock " + describe_error(folder, errno);
            return;
        }
        if (std::chrono::steady_clock::now() >= give_up) {
            error_ = folder.string() + " stayed in use by another run for " +
                     std::to_string(bound.count()) + " seconds";
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Closing the descriptor releases the lock.
FolderLock::~FolderLock() {
    if (fd_ >= 0)
        ::close(fd_);
}

} // namespace tonbrix
