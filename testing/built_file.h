#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace tonbrix::testing {

// A file of the tool folder the build lays out: the tool programs and the sample archive.
// Every test finds the built programs here; CTest names the folder in TONBRIX_TOOL_FOLDER.
inline std::filesystem::path built_file_path(std::string_view name) {
    const char* folder = std::getenv("TONBRIX_TOOL_FOLDER");
    return std::filesystem::path(folder ? folder : "") / name;
}

} // namespace tonbrix::testing
