#pragma once

#include "base/result.h"

#include <filesystem>
#include <string>

namespace tonbrix {

// Reading a file that comes from outside the program. The file is opened without blocking (a
// FIFO or a device never makes the reader wait) and anything that is not a regular file is
// refused, with one line naming it.

// Reads the whole of a regular file of at most max_bytes; a larger file is refused. A failure
// says "PATH: reason".
Result<std::string> read_small_file(const std::filesystem::path& path, std::size_t max_bytes);

// The same for a file of the program's own (an exchange file): never read through a symbolic
// link, which is refused as any file that is not regular.
Result<std::string> read_own_file(const std::filesystem::path& path, std::size_t max_bytes);

// "PATH: reason" for a failed system call on a path.
std::string describe_error(const std::filesystem::path& path, int errno_value);

// The reason of an error about path, without the path that it begins with.
std::string reason_of(const std::string& error, const std::filesystem::path& path);

// "PATH: is a FIFO, not a regular file" for a file of that st_mode (a symbolic link is one too).
std::string describe_not_regular(const std::filesystem::path& path, unsigned mode);

} // namespace tonbrix
