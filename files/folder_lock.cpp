/*
 * Takes the lock by trying flock without blocking, over and over until it succeeds, fails for
 * another reason or runs out of time. The lock object owns the descriptor from the start, so every
 * early return closes it.
 */
#include "files/folder_lock.h"

#include "files/read_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace tonbrix {

Result<FolderLock> FolderLock::take(const std::filesystem::path& folder,
                                    std::chrono::seconds bound) {
    // O_CLOEXEC keeps the descriptor from programs started later, which would otherwise hold the
    // lock on.
    FolderLock lock(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (lock.fd_ < 0)
        return fail("cannot lock " + describe_error(folder, errno));
    // A steady clock, so setting the system time neither shortens nor stretches the wait.
    const auto give_up = std::chrono::steady_clock::now() + bound;
    while (::flock(lock.fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return fail("cannot lock " + describe_error(folder, errno));
        // Checked after a failed attempt, so a bound of zero still tries once.
        if (std::chrono::steady_clock::now() >= give_up)
            return fail(folder.string() + " stayed in use by another run for " +
                        std::to_string(bound.count()) + " seconds");
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return lock;
}

// Closing the descriptor lets the lock go; a moved-from object holds -1 and closes nothing.
FolderLock::~FolderLock() {
    if (fd_ >= 0)
        ::close(fd_);
}

} // namespace tonbrix
