/*
 * Writes and reads whole small files with plain system calls and reports failures as text. The
 * writer fills a temporary file, sets its permissions and renames it over the target; a failure on
 * the way removes the temporary and leaves the target as it was. The reader collects blocks until
 * the end of the file or until the size limit is passed.
 */
#include "tools/text_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tonbrix {

std::string describe_error(const std::filesystem::path& path, int errno_value) {
    return path.string() + ": " + std::strerror(errno_value);
}

std::string write_file_atomically(const std::filesystem::path& path, const std::string& content,
                                  Durability durability) {
    // Beside the target, because rename can replace a file only within one file system.
    std::string temp = path.string() + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0)
        return describe_error(path, errno);
    std::size_t written = 0;
    while (written < content.size()) {
        const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Saved first, since close and unlink may overwrite errno.
            const int error = errno;
            ::close(fd);
            ::unlink(temp.c_str());
            return describe_error(path, error);
        }
        // write may take only part of the data; the loop goes on from there.
        written += static_cast<std::size_t>(n);
    }
    // mkstemp makes the file private; a written file gets the usual permissions.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // With a mask of 022 the file gets 0666 & ~022 = 0644. A synced file reaches the disk before
    // the rename gives it the target's name.
    if (::fchmod(fd, 0666 & ~mask) != 0 || (durability == Durability::synced && ::fsync(fd) != 0)) {
        const int error = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return describe_error(path, error);
    }
    if (::close(fd) != 0 || std::rename(temp.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        return describe_error(path, error);
    }
    return {};
}

TextRead read_small_file(const std::filesystem::path& path, std::size_t max_bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {std::nullopt, describe_error(path, errno)};
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return {std::nullopt, describe_error(path, error)};
        }
        if (n == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
        // Checked after each block, so the text grows at most 4096 bytes past the limit; a file of
        // exactly max_bytes is accepted.
        if (text.size() > max_bytes) {
            ::close(fd);
            return {std::nullopt, path.string() + ": file is larger than " +
                                      std::to_string(max_bytes) + " bytes"};
        }
    }
    ::close(fd);
    return {std::move(text), {}};
}

std::string first_line(const std::string& text) {
    // Without a line feed, find gives npos and the whole text is taken. "a b\r\nc" is cut to "a
    // b\r" and then loses its CR.
    std::string line = text.substr(0, text.find('\n'));
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

} // namespace tonbrix
