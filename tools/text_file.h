#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tonbrix {

// Writes content to path through a temporary file beside it and a rename, so a reader sees
// the old file or the new one, never half of one. Returns the reason on failure ("" on success).
std::string write_file_atomically(const std::filesystem::path& path, const std::string& content);

// One line of an exchange file: the text, then CR LF.
inline std::string exchange_line(const std::string& text) {
    return text + "\r\n";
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
