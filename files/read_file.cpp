/*
 * Reads a whole file into memory under a size limit and turns each failure into one line that
 * starts with the path. Both public readers go through read_opened and differ only in the open
 * flags they add. It opens first, then checks type and size on the open descriptor, so the file
 * that was checked is the one read even if the path is renamed meanwhile.
 */
#include "files/read_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tonbrix {

std::string describe_error(const std::filesystem::path& path, int errno_value) {
    return path.string() + ": " + std::strerror(errno_value);
}

std::string reason_of(const std::string& error, const std::filesystem::path& path) {
    // The same prefix that describe_error and describe_not_regular write; an error without it
    // comes back unchanged.
    const std::string prefix = path.string() + ": ";
    return error.starts_with(prefix) ? error.substr(prefix.size()) : error;
}

std::string describe_not_regular(const std::filesystem::path& path, unsigned mode) {
    const char* kind = S_ISDIR(mode)                    ? "a folder"
                       : S_ISFIFO(mode)                 ? "a FIFO"
                       : S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
                       : S_ISSOCK(mode)                 ? "a socket"
                       : S_ISLNK(mode)                  ? "a symbolic link"
                                                        : "not a file";
    return path.string() + ": is " + kind + ", not a regular file";
}

namespace {

Result<std::string> read_opened(const std::filesystem::path& path, std::size_t max_bytes,
                                int flags) {
    // O_NONBLOCK: opening a FIFO or a device must not wait for a writer or a carrier.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | flags);
    if (fd < 0) {
        // Kept before lstat, which may overwrite errno.
        const int error = errno;
        struct stat link {};
        if ((flags & O_NOFOLLOW) && error == ELOOP && ::lstat(path.c_str(), &link) == 0)
            return Failure{describe_not_regular(path, link.st_mode)};
        return Failure{describe_error(path, error)};
    }
    // The caller builds the message before this runs, so close cannot change the errno it
    // describes.
    const auto fail = [&](std::string error) {
        ::close(fd);
        return Failure{std::move(error)};
    };
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return fail(describe_error(path, errno));
    if (!S_ISREG(status.st_mode))
        return fail(describe_not_regular(path, status.st_mode));
    const auto too_large = [&] {
        return path.string() + ": file is larger than " + std::to_string(max_bytes) + " bytes";
    };
    if (static_cast<std::uintmax_t>(status.st_size) > max_bytes)
        return fail(too_large());
    // The size is a hint: the file may grow or shrink while it is read.
    std::string text(static_cast<std::size_t>(status.st_size) + 1, '\0');
    std::size_t size = 0;
    for (;;) {
        // A full buffer must grow first: a read of 0 bytes returns 0 and would pass for the end of
        // the file. One byte past the limit is enough to prove a file too large: with max_bytes
        // 100 and a reported size of 60, the buffer goes from 61 to 101, and filling it is refused
        // below.
        if (size == text.size())
            text.resize(std::min(text.size() * 2, max_bytes + 1));
        const ssize_t n = ::read(fd, text.data() + size, text.size() - size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(describe_error(path, errno));
        if (n == 0)
            break;
        size += static_cast<std::size_t>(n);
        if (size > max_bytes)
            return fail(too_large());
    }
    ::close(fd);
    // Drops the spare zero bytes after what was read.
    text.resize(size);
    return text;
}

} // namespace

Result<std::string> read_small_file(const std::filesystem::path& path, std::size_t max_bytes) {
    return read_opened(path, max_bytes, 0);
}

Result<std::string> read_own_file(const std::filesystem::path& path, std::size_t max_bytes) {
    // O_NOFOLLOW concerns the last part of the path only; links among its folders are still
    // followed.
    return read_opened(path, max_bytes, O_NOFOLLOW);
}

} // namespace tonbrix
