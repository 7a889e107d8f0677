// packls, the archive lister. With no arguments it lists the archive named in tmp/aenq into
// the exchange files tmp/1, tmp/2, ... and tmp/flist.tmp; "packls ARCHIVE" prints the names.
#include "archive/archive.h"
#include "tools/text_file.h"
#include "tools/tool_folder.h"
#include "tools/tool_program.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <iostream>
#include <string_view>
#include <unistd.h>

using namespace tonbrix;

namespace {

constexpr std::string_view program = "packls";

constexpr const char* usage =
    "usage: packls            list the archive named in tmp/aenq into the exchange files\n"
    "       packls ARCHIVE    print the names of ARCHIVE's sounds, one a line\n";

// What an earlier run left: flist.tmp first, so that no list ever names missing members.
std::string remove_listing(const ToolFolder& folder) {
    for (int n = 0; n <= static_cast<int>(max_archive_sounds); ++n) {
        const std::filesystem::path path = n == 0 ? folder.flist() : folder.member(n);
        if (::unlink(path.c_str()) != 0 && errno != ENOENT)
            return "cannot remove the earlier listing: " + describe_error(path, errno);
    }
    return "";
}

// A member file is written plainly, without the sync and rename of an atomic write: it counts
// only once flist.tmp, written atomically after every member, names it. Returns "" on success.
std::string write_member_file(const std::filesystem::path& path, const std::string& content) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return describe_error(path, errno);
    for (std::size_t written = 0; written < content.size();) {
        const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return describe_error(path, error);
        }
        written += static_cast<std::size_t>(n);
    }
    return ::close(fd) == 0 ? "" : describe_error(path, errno);
}

int list_into_tool_folder(const ToolFolder& folder) {
    if (std::string error = remove_listing(folder); !error.empty())
        return report_failure(program, error);
    const TextRead aenq = read_small_file(folder.aenq(), 64 * 1024);
    if (!aenq.text)
        return report_failure(program, "cannot read the archive's path: " + aenq.error);
    const std::string path = first_line(*aenq.text);
    if (path.empty())
        return report_failure(program, folder.aenq().string() + " names no archive");

    const ArchiveRead archive = read_archive(path);
    if (!archive.sounds)
        return report_failure(program, archive.error);
    std::string names;
    int number = 0;
    for (const ArchiveSound& sound : *archive.sounds) {
        names += exchange_line(sound.name);
        std::string error = write_member_file(folder.member(++number), member_text(sound.line));
        if (!error.empty()) {
            remove_listing(folder);
            return report_failure(program, "cannot write a member file: " + error);
        }
    }
    names += exchange_line(flist_end);
    if (std::string error = write_file_atomically(folder.flist(), names, Durability::unsynced);
        !error.empty()) {
        remove_listing(folder);
        return report_failure(program, "cannot write the sound list: " + error);
    }
    return 0;
}

int print_names(const std::string& path) {
    const ArchiveRead archive = read_archive(path);
    if (!archive.sounds)
        return report_failure(program, archive.error);
    for (const ArchiveSound& sound : *archive.sounds)
        std::cout << sound.name << '\n';
    std::cout.flush();
    return std::cout ? 0 : report_failure(program, "cannot write the names to standard output");
}

} // namespace

int main(int argc, char** argv) {
    // libzip turns every member's time into local time, and the C library looks at the time
    // zone file each time when TZ is unset; the times are never used here.
    ::setenv("TZ", "UTC", 0);
    if (argc == 1)
        return list_into_tool_folder(ToolFolder::of_running_program());
    const std::string_view argument = argv[1];
    if (argc == 2 && argument == "--help") {
        std::cout << usage;
        return 0;
    }
    if (argc == 2)
        return print_names(argv[1]);
    return report_failure(program, "takes no argument or one archive; see packls --help");
}
