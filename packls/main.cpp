// packls, the archive lister. With no arguments it lists the archive named in tmp/aenq into
// the exchange files tmp/1, tmp/2, ... and tmp/flist.tmp; "packls ARCHIVE" prints the names,
// "packls --print ARCHIVE" the archive as text.
#include "archive/archive.h"
#include "base/quoted.h"
#include "base/version.h"
#include "files/folder_lock.h"
#include "toolfolder/text_file.h"
#include "toolfolder/tool_folder.h"
#include "toolfolder/tool_program.h"

#include <cerrno>
#include <getopt.h>
#include <iostream>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace tonbrix;

namespace {

constexpr std::string_view program = "packls";

constexpr const char* usage =
    "usage: packls\n"
    "       packls ARCHIVE\n"
    "       packls --print ARCHIVE\n"
    "\n"
    "Without arguments, lists the archive named in tmp/aenq of the tool folder into the\n"
    "exchange files: the sound line of the n-th sound into tmp/n, the names into tmp/flist.tmp.\n"
    "With ARCHIVE, prints the names of its sounds, one a line.\n"
    "\n"
    "The tool folder is the folder that holds packls. Installed (in libexec/tonbrix/), its\n"
    "tmp/ is $XDG_RUNTIME_DIR/tonbrix/tmp/, or ~/.local/share/tonbrix/tmp/ without a runtime\n"
    "folder.\n"
    "\n"
    "  --print    print the archive as text: one line a sound, its name, a tab and its sound\n"
    "             line (packmk --from builds the same archive from it)\n"
    "  --help     show this text\n"
    "  --version  show the version\n"
    "\n"
    "Exits 0 on success. On failure it prints one line on standard error and exits 1.\n";

// Every file a listing may have: flist.tmp and the member files of the largest archive.
std::vector<std::filesystem::path> listing_files(const ToolFolder& folder) {
    std::vector<std::filesystem::path> files{folder.flist()};
    for (int n = 1; n <= static_cast<int>(max_archive_sounds); ++n)
        files.push_back(folder.member(n));
    return files;
}

// Every file of the earlier listing is a regular file or absent, so that all of it can give
// way to the new one: a folder or a link in its place is found before anything is removed.
Status earlier_listing_replaceable(const std::vector<std::filesystem::path>& listing) {
    for (const std::filesystem::path& earlier : listing) {
        struct stat status {};
        if (::lstat(earlier.c_str(), &status) != 0) {
            if (errno == ENOENT)
                continue;
            return fail("cannot replace the earlier listing: " + describe_error(earlier, errno));
        }
        if (!S_ISREG(status.st_mode))
            return fail("cannot replace the earlier listing: " +
                        describe_not_regular(earlier, status.st_mode));
    }
    return Status::done();
}

// The archive's path from aenq; a NUL byte would end the path early and name another file.
Result<std::string> archive_path(const ToolFolder& folder) {
    const Result<std::string> aenq = read_own_file(folder.aenq(), 64 * 1024);
    if (!aenq)
        return fail("cannot read the archive's path: " + aenq.error());
    std::string path = first_line(*aenq);
    if (path.empty())
        return fail(folder.aenq().string() + " names no archive");
    if (path.find('\0') != std::string::npos)
        return fail(folder.aenq().string() + ": the archive's path holds a NUL byte");
    return path;
}

// The new listing is written beside the earlier one and put in its place only once every
// file of it is written, so a refused archive or a full disc leaves the earlier listing as
// it was. Member files count only once flist.tmp names them: no sync.
int list_into_tool_folder(const ToolFolder& folder) {
    const Result<FolderLock> lock = FolderLock::take(folder.tmp(), folder_lock_bound);
    if (!lock)
        return report_failure(program, lock.error());
    const Result<std::string> path = archive_path(folder);
    if (!path)
        return report_failure(program, path.error());
    const Result<std::vector<ArchiveSound>> archive = read_archive(*path);
    if (!archive)
        return report_failure(program, archive.error());
    const std::vector<std::filesystem::path> earlier_listing = listing_files(folder);
    if (Status replaceable = earlier_listing_replaceable(earlier_listing); !replaceable)
        return report_failure(program, replaceable.error());

    std::vector<FileReplacement> members;
    std::string names;
    for (const ArchiveSound& sound : *archive) {
        names += exchange_line(sound.name);
        Result<FileReplacement> member = FileReplacement::begin(
            folder.member(static_cast<int>(members.size()) + 1), Origin::own);
        if (!member)
            return report_failure(program, "cannot write a member file: " + member.error());
        if (Status written = member->write(format_sound_line(sound.line)); !written)
            return report_failure(program, "cannot write a member file: " + written.error());
        members.push_back(std::move(*member));
    }
    names += exchange_line(flist_end);
    Result<FileReplacement> list = FileReplacement::begin(folder.flist(), Origin::own);
    if (!list)
        return report_failure(program, "cannot write the sound list: " + list.error());
    if (Status written = list->write(names); !written)
        return report_failure(program, "cannot write the sound list: " + written.error());

    // No list while the members change, so that none ever names another archive's sound.
    // The earlier files go before the new ones take their names: renaming over a file makes
    // the file system write the new one out at once. A stop signal waits for the swap's end,
    // so that it finds the earlier listing or the new one.
    const StopSignalsHeld swap;
    for (const std::filesystem::path& earlier : earlier_listing)
        if (::unlink(earlier.c_str()) != 0 && errno != ENOENT)
            return report_failure(program, "cannot remove the earlier listing: " +
                                               describe_error(earlier, errno));
    for (FileReplacement& member : members)
        if (Status committed = member.commit(Durability::unsynced); !committed)
            return report_failure(program, "cannot write a member file: " + committed.error());
    if (Status committed = list->commit(Durability::unsynced); !committed)
        return report_failure(program, "cannot write the sound list: " + committed.error());
    return 0;
}

// The names alone, or each sound as a line of the archive's text.
int print_archive(const std::string& path, bool as_text) {
    const Result<std::vector<ArchiveSound>> archive = read_archive(path);
    if (!archive)
        return report_failure(program, archive.error());
    for (const ArchiveSound& sound : *archive)
        std::cout << (as_text ? archive_text_line(sound) : sound.name) << '\n';
    std::cout.flush();
    return std::cout ? 0 : report_failure(program, "cannot write to standard output");
}

int bad_arguments(const std::string& reason) {
    return report_failure(program, "bad arguments: " + reason + " (see packls --help)");
}

} // namespace

int main(int argc, char** argv) {
    remove_temporaries_on_stop_signals();

    // getopt_long's values for the options that have no letter.
    constexpr int help = 1, version = 2, print = 3;
    const option options[] = {{"print", no_argument, nullptr, print},
                              {"help", no_argument, nullptr, help},
                              {"version", no_argument, nullptr, version},
                              {nullptr, 0, nullptr, 0}};
    opterr = 0;
    bool as_text = false;
    for (int option; (option = getopt_long(argc, argv, "", options, nullptr)) != -1;) {
        switch (option) {
        case print:
            as_text = true;
            break;
        case help:
            std::cout << usage;
            return 0;
        case version:
            std::cout << version_line(program) << '\n';
            return 0;
        default:
            return bad_arguments("unknown option " + quoted_value(argv[optind - 1]));
        }
    }
    if (optind == argc && as_text)
        return bad_arguments("--print needs the archive to print");
    if (optind == argc) {
        const Result<ToolFolder> folder = ToolFolder::of_running_program();
        return folder ? list_into_tool_folder(*folder) : report_failure(program, folder.error());
    }
    if (optind + 1 < argc)
        return bad_arguments("more than one archive: " + quoted_value(argv[optind + 1]));
    if (*argv[optind] == '\0')
        return bad_arguments("the archive's name is empty");
    return print_archive(argv[optind], as_text);
}
