#pragma once

// The exchange files between the editor and the tools: small text files in tmp/, read as
// outside files and replaced atomically, never through a symlink, in a folder of the user's
// alone.
#include "files/read_file.h"
#include "files/replace_file.h"

#include <filesystem>
#include <string>

namespace tonbrix {

// One line of an exchange file: the text, then CR LF.
inline std::string exchange_line(const std::string& text) {
    return text + "\r\n";
}

// An exchange file of one line, written atomically.
inline Status write_exchange_file(const std::filesystem::path& path, const std::string& text) {
    return write_file_atomically(path, exchange_line(text), Durability::unsynced, Origin::own);
}

// The first line without its CR LF or LF.
std::string first_line(const std::string& text);

} // namespace tonbrix
