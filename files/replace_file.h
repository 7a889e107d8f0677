#pragma once

#include "base/result.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace tonbrix {

// Replacing a file atomically: the new content is written to a temporary file in the folder
// of the file it replaces, without a name where the file system allows it, and only once it
// is complete does it take the file's place (through PATH.XXXXXX and a rename where a file
// is there), so a reader sees the earlier file or the new one, never half of one.
//  - A symlink is followed: its target is replaced and the link stays.
//  - An existing file that is not a regular file (a folder, a FIFO, a device) is refused.
//  - The new file keeps the permissions of the file it replaces; a new file gets 0666 less
//    the umask.
//  - The temporary file is removed when the replacement is abandoned, and also when the
//    program is stopped by a signal once remove_temporaries_on_stop_signals() has been called.

// A file a person keeps is synced to the disc before it replaces the earlier one; a file read
// at once by another program and of no use after a crash need not be.
enum class Durability { synced, unsynced };

// Every failure says "PATH: reason"; once one has failed, so does every later step.
class FileReplacement {
public:
    // Begins the replacement of path, or says why it cannot be replaced.
    static Result<FileReplacement> begin(const std::filesystem::path& path);
    FileReplacement(FileReplacement&& other);
    FileReplacement& operator=(FileReplacement&&) = delete;
    // Abandons an uncommitted replacement.
    ~FileReplacement();

    // The temporary file, for a writer that wants the descriptor itself; -1 after a failure.
    int fd() const { return fd_; }

    // Appends to the new content.
    Status write(std::string_view bytes);
    // Puts the new file in place of the old; on failure the earlier file is untouched.
    Status commit(Durability durability);

private:
    explicit FileReplacement(const std::filesystem::path& path);
    Status failed() const { return Failure{error_}; }
    bool fail(int errno_value);
    bool put_in_place(Durability durability);
    // Gives the new content a name beside the target, made by make (an open or a link).
    bool name_temporary(const std::function<int(const char*)>& make);

    std::filesystem::path target_; // the path, its symlinks followed
    std::string temporary_;
    int fd_ = -1;
    std::string error_; // the first failure
};

// The whole content at once.
Status write_file_atomically(const std::filesystem::path& path, std::string_view content,
                             Durability durability = Durability::synced);

// From now on SIGINT, SIGTERM and SIGHUP remove the temporary files of replacements under way
// and then end the program as the signal would. For programs without an event loop of their
// own (the tools).
void remove_temporaries_on_stop_signals();

} // namespace tonbrix
