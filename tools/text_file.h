#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tonbrix {

// A user's file (an archive) is synced to the disk before it replaces the earlier one; an
// exchange file, read at once by the other program and of no use after a crash, need not be.
enum class Durability { synced, unsynced };

// Writes content to path through a temporary file beside it and a rename, so a reader sees
// the old file or the new one, never half of one. Returns the reason on failure ("" on success).
std::string write_file_atomically(const std::filesystem::path& path, const std::string& content,
                                  Durability durability = Durability::synced);

// One line of an exchange file: the text, then CR LF.
inline std::string exchange_line(const std::string& text) {
    return text + "\r\n";
}

// An exchange file of one line, written atomically.
inline std::string write_exchange_file(const std::filesystem::path& path, const std::string& text) {
    return write_file_atomically(path, exchange_line(text), Durability::unsynced);
}

struct TextRead {
    std::optional<std::string> text;
    std::string error;
};

// Reads at most max_bytes of a file; a larger file is refused.
TextRead read_small_file(const std::filesystem::path& path, std::size_t max_bytes);

// The first line without its CR LF or LF.
std::string first_line(const std::string& text);

// "what: reason" for a failed system call on a path.
std::string describe_error(const std::filesystem::path& path, int errno_value);

} // namespace tonbrix
