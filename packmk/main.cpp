// packmk, the archive builder. With no arguments it archives the sound files of arc/ as
// NAME.tna in the tool folder, NAME from tmp/farcname; "packmk -o OUT.tna FILE.tnf..." archives
// the given files in the given order.
#include "archive/archive.h"
#include "tools/text_file.h"
#include "tools/tool_folder.h"
#include "tools/tool_program.h"

#include <algorithm>
#include <iostream>
#include <optional>
#include <string_view>
#include <vector>

using namespace tonbrix;
namespace fs = std::filesystem;

namespace {

constexpr std::string_view program = "packmk";

constexpr const char* usage =
    "usage: packmk                       archive the sound files of arc/ as NAME.tna in the\n"
    "                                    tool folder, NAME from the first line of tmp/farcname\n"
    "       packmk -o OUT.tna FILE.tnf... archive the sound files in the given order\n";

// Reads every sound file before anything is written, and replaces out only when the whole
// archive is made: an earlier archive stays whole until then.
int archive_files(const std::vector<fs::path>& files, const fs::path& out) {
    if (files.size() > max_archive_sounds)
        return report_failure(program, std::to_string(files.size()) +
                                           " sound files; an archive holds at most " +
                                           std::to_string(max_archive_sounds));
    std::vector<ArchiveSound> sounds;
    for (const fs::path& file : files) {
        SoundFileRead sound = read_sound_file(file);
        if (!sound.sound)
            return report_failure(program, sound.error);
        sounds.push_back(std::move(*sound.sound));
    }
    const ArchiveWrite archive = make_archive(sounds);
    if (!archive.bytes)
        return report_failure(program, out.string() + ": " + archive.error);
    if (std::string error = write_file_atomically(out, *archive.bytes); !error.empty())
        return report_failure(program, "cannot write the archive: " + error);
    return 0;
}

// The *.tnf files of arc/ in byte order of their names; other files are not sounds.
std::optional<std::vector<fs::path>> sound_files_in(const fs::path& folder, std::string& error) {
    std::vector<fs::path> files;
    std::error_code code;
    for (fs::directory_iterator it(folder, code), end; !code && it != end; it.increment(code))
        if (it->path().filename().string().ends_with(sound_extension))
            files.push_back(it->path());
    if (code) {
        error = "cannot list " + folder.string() + ": " + code.message();
        return std::nullopt;
    }
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        return a.filename().string() < b.filename().string();
    });
    return files;
}

int archive_tool_folder(const ToolFolder& folder) {
    const TextRead farcname = read_small_file(folder.farcname(), 64 * 1024);
    if (!farcname.text)
        return report_failure(program, "cannot read the archive's name: " + farcname.error);
    const std::string name = first_line(*farcname.text);
    if (!is_archive_name(name))
        return report_failure(program, "the archive name " + shown_name(name) +
                                           " is not 1 to 8 of A-Z a-z 0-9 _ -");
    std::string error;
    const auto files = sound_files_in(folder.arc(), error);
    if (!files)
        return report_failure(program, error);
    if (files->empty())
        return report_failure(program, folder.arc().string() + " holds no sound files (*.tnf)");
    return archive_files(*files, folder.archive(name));
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    if (arguments.empty())
        return archive_tool_folder(ToolFolder::of_running_program());
    if (arguments.size() == 1 && arguments[0] == "--help") {
        std::cout << usage;
        return 0;
    }
    if (arguments.size() >= 3 && arguments[0] == "-o")
        return archive_files({arguments.begin() + 2, arguments.end()}, fs::path(arguments[1]));
    return report_failure(program,
                          "takes no arguments or -o OUT.tna FILE.tnf...; see packmk --help");
}
