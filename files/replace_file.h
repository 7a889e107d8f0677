#pragma once

#include "base/result.h"

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace tonbrix {

// Replacing a file atomically: the new content is written to a temporary file in the folder
// of the file it replaces, without a name where the file system allows it, and only once it
// is complete does it take the file's place (through PATH.XXXXXX and a rename where a file
// is there), so a reader sees the earlier file or the new one, never half of one.
//  - A file the user chose is replaced through its symlinks: the target is replaced and the
//    link stays. A link is followed only where the kernel's protected_symlinks rule would
//    follow it, widened to every folder that others may write in: there, only a link of the
//    user's or of the folder owner's, as any other may have been planted by another user. We
//    resolve the links ourselves, so the kernel never applies the rule for us.
//  - A file the program names itself (Origin::named, Origin::own) is never replaced through a
//    symlink: a link there is refused, a dangling one too. A file of its own (Origin::own) must
//    also be in a folder of the user's alone: one another user owns or may write is refused.
//  - An existing file that is not a regular file (a folder, a FIFO, a device) is refused.
//  - The new file keeps the permissions of the file it replaces; a new file gets 0666 less
//    the umask.
//  - The temporary file is removed when the replacement is abandoned, and also when the
//    program is stopped by a signal once remove_temporaries_on_stop_signals() has been called.

// A file a person keeps is synced to the disc before it replaces the earlier one; a file read
// at once by another program and of no use after a crash need not be.
enum class Durability { synced, unsynced };

// Who named the file: the user (Save, Export, an archive's path given to a tool), the program
// in a folder the user chose (each sound of an archive exported into a folder), or the
// program in one of its own folders (the exchange files and the play file).
enum class Origin { chosen, named, own };

// "PATH: ..." when the folder is not the user's alone: another user owns it, or the group or
// others may write in it, so they could plant a file or a link where we write.
Status check_private_folder(const std::filesystem::path& folder);

// "PATH: is a symbolic link, not a regular file" (a folder, a FIFO, a device) when a file the
// program names cannot be replaced there, so that a caller writing several can refuse them
// all before it writes the first; nothing when path is a regular file or is absent.
Status check_named_file(const std::filesystem::path& path);

// Every failure says "PATH: reason"; once one has failed, so does every later step.
class FileReplacement {
public:
    // Begins the replacement of path, or says why it cannot be replaced.
    static Result<FileReplacement> begin(const std::filesystem::path& path,
                                         Origin origin = Origin::chosen);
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
    FileReplacement(const std::filesystem::path& path, Origin origin);
    Status failed() const { return Failure{error_}; }
    bool fail(int errno_value);
    bool put_in_place(Durability durability);
    // Gives the new content a name beside the target, made by make (an open or a link).
    bool name_temporary(const std::function<int(const char*)>& make);
    std::string temporary_name() const;

    std::filesystem::path target_; // the path, its symlinks followed for a chosen file
    int folder_fd_ = -1;           // the folder of target_: every step is taken relative to it
    std::string name_;             // target_'s name in that folder
    std::string temporary_;        // the temporary file's full path, for the signal handler
    int fd_ = -1;
    std::string error_; // the first failure
};

// The whole content at once.
Status write_file_atomically(const std::filesystem::path& path, std::string_view content,
                             Durability durability = Durability::synced,
                             Origin origin = Origin::chosen);

// While it lives, SIGINT, SIGTERM and SIGHUP wait: for steps that a stop must not cut in two.
class StopSignalsHeld {
public:
    StopSignalsHeld();
    StopSignalsHeld(const StopSignalsHeld&) = delete;
    StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;
    ~StopSignalsHeld();

private:
    sigset_t earlier_;
};

// From now on SIGINT, SIGTERM and SIGHUP remove the temporary files of replacements under way
// and then end the program as the signal would. For programs without an event loop of their
// own (the tools).
void remove_temporaries_on_stop_signals();

} // namespace tonbrix
