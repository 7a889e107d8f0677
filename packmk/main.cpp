// packmk, the archive builder. With no arguments it archives the sound files of arc/ as
// NAME.tna in the tool folder, NAME from tmp/farcname; "packmk -o OUT.tna FILE.tnf..." archives
// the given files in the given order.
#include "archive/archive.h"
#include "base/version.h"
#include "files/folder_lock.h"
#include "tools/text_file.h"
#include "tools/tool_folder.h"
#include "tools/tool_program.h"

#include <algorithm>
#include <getopt.h>
#include <iostream>
#include <malloc.h>
#include <optional>
#include <string_view>
#include <vector>

using namespace tonbrix;
namespace fs = std::filesystem;

namespace {

constexpr std::string_view program = "packmk";

constexpr const char* usage =
    "usage: packmk\n"
    "       packmk -o OUT.tna FILE.tnf...\n"
    "\n"
    "Without arguments, archives the sound files (*.tnf) of arc/ in the tool folder, in the\n"
    "order of their names, as NAME.tna in the tool folder, NAME from the first line of\n"
    "tmp/farcname. With -o, archives the given sound files in the given order as OUT.tna.\n"
    "\n"
    "  -o, --output=OUT.tna  the archive to write\n"
    "      --help            show this text\n"
    "      --version         show the version\n"
    "\n"
    "Exits 0 on success. On failure it prints one line on standard error and exits 1.\n";

// Reads every sound file before anything is written, and replaces out only when the whole
// archive is made: an earlier archive stays whole until then.
int archive_files(const std::vector<fs::path>& files, const fs::path& out) {
    if (files.size() > max_archive_sounds)
        return report_failure(program, std::to_string(files.size()) +
                                           " sound files; an archive holds at most " +
                                           std::to_string(max_archive_sounds));
    std::vector<ArchiveSound> sounds;
    for (const fs::path& file : files) {
        Result<ArchiveSound> sound = read_sound_file(file);
        if (!sound)
            return report_failure(program, sound.error());
        sounds.push_back(std::move(*sound));
    }
    const Result<std::string, ArchiveFailure> archive = make_archive(sounds);
    if (!archive) {
        const std::size_t culprit = archive.failure().culprit;
        return report_failure(program,
                              (culprit == ArchiveFailure::none ? out : files[culprit]).string() +
                                  ": " + archive.error());
    }
    if (Status written = write_file_atomically(out, *archive); !written)
        return report_failure(program, "cannot write the archive: " + written.error());
    return 0;
}

// The sound files of arc/ in byte order of their names; other files are not sounds.
Result<std::vector<fs::path>> sound_files_in(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code code;
    for (fs::directory_iterator it(folder, code), end; !code && it != end; it.increment(code))
        if (has_sound_extension(it->path().filename().string()))
            files.push_back(it->path());
    if (code)
        return fail("cannot list " + folder.string() + ": " + code.message());
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        return a.filename().string() < b.filename().string();
    });
    return files;
}

int archive_tool_folder(const ToolFolder& folder) {
    const Result<FolderLock> lock = FolderLock::take(folder.tmp(), folder_lock_bound);
    if (!lock)
        return report_failure(program, lock.error());
    const Result<std::string> farcname = read_small_file(folder.farcname(), 64 * 1024);
    if (!farcname)
        return report_failure(program, "cannot read the archive's name: " + farcname.error());
    const std::string name = first_line(*farcname);
    if (!is_archive_name(name))
        return report_failure(program, "the archive name " + shown_name(name) +
                                           " is not 1 to 8 of A-Z a-z 0-9 _ -");
    if (folder.archive(name).filename() == folder.samples().filename())
        return report_failure(program, "the archive name " + shown_name(name) +
                                           " is the sample archive's; choose another name");
    const Result<std::vector<fs::path>> files = sound_files_in(folder.arc());
    if (!files)
        return report_failure(program, files.error());
    if (files->empty())
        return report_failure(program, folder.arc().string() + " holds no sound files (*.tnf)");
    return archive_files(*files, folder.archive(name));
}

int bad_arguments(const std::string& reason) {
    return report_failure(program, "bad arguments: " + reason + " (see packmk --help)");
}

} // namespace

int main(int argc, char** argv) {
    // Every member's deflate state is larger than the heap's default thresholds: without
    // these, each one is mapped and unmapped again, page by page.
    mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
    remove_temporaries_on_stop_signals();

    // getopt_long's values for the options that have no letter.
    constexpr int help = 1, version = 2;
    const option options[] = {{"output", required_argument, nullptr, 'o'},
                              {"help", no_argument, nullptr, help},
                              {"version", no_argument, nullptr, version},
                              {nullptr, 0, nullptr, 0}};
    opterr = 0;
    std::optional<fs::path> out;
    for (int option; (option = getopt_long(argc, argv, ":o:", options, nullptr)) != -1;) {
        switch (option) {
        case 'o':
            if (out)
                return bad_arguments("-o is given twice");
            if (*optarg == '\0')
                return bad_arguments("the archive's name is empty");
            out = optarg;
            break;
        case help:
            std::cout << usage;
            return 0;
        case version:
            std::cout << version_line(program) << '\n';
            return 0;
        case ':':
            return bad_arguments("-o needs the name of the archive to write");
        default:
            return bad_arguments("unknown option \"" + std::string(argv[optind - 1]) + "\"");
        }
    }
    const std::vector<fs::path> files(argv + optind, argv + argc);
    if (!out && files.empty())
        return archive_tool_folder(ToolFolder::of_running_program());
    if (!out)
        return bad_arguments("sound files are given without -o OUT.tna");
    if (files.empty())
        return bad_arguments("-o OUT.tna needs at least one sound file");
    return archive_files(files, *out);
}
