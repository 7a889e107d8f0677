/*
 * Finds the tool folder from the link to the running executable, or takes the current folder when
 * that link cannot be read, and makes its arc/ and tmp/.
 */
#include "tools/tool_folder.h"

#include <system_error>

namespace tonbrix {

ToolFolder ToolFolder::of_running_program() {
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return ToolFolder(error ? std::filesystem::current_path() : exe.parent_path());
}

bool ToolFolder::make_folders() const {
    std::error_code error;
    // For an existing folder this returns false without an error, so error is tested, not the
    // result.
    std::filesystem::create_directories(arc(), error);
    if (error)
        return false;
    std::filesystem::create_directories(tmp(), error);
    return !error;
}

} // namespace tonbrix
