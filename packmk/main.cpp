// packmk, the archive builder. With no arguments it archives the sound files of arc/ as
// NAME.tna in the tool folder, NAME from tmp/farcname; "packmk -o OUT.tna FILE.tnf..." archives
// the given files in the given order, "packmk --from TEXT -o OUT.tna" the lines of an archive's
// text.
#include "archive/archive.h"
#include "base/ascii.h"
#include "base/quoted.h"
#include "base/version.h"
#include "files/folder_lock.h"
#include "toolfolder/text_file.h"
#include "toolfolder/tool_folder.h"
#include "toolfolder/tool_program.h"

#include <algorithm>
#include <getopt.h>
#include <iostream>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <vector>

using namespace tonbrix;
namespace fs = std::filesystem;

namespace {

constexpr std::string_view program = "packmk";

// Only --help prints this text. A wrong command line gets a pointer to it from bad_arguments
// instead, which keeps a failure to the one line promised here. A change to the options table in
// main needs the same change here.
constexpr const char* usage =
    "usage: packmk\n"
    "       packmk -o OUT.tna FILE.tnf...\n"
    "       packmk --from TEXT -o OUT.tna\n"
    "\n"
    "Without arguments, archives the sound files (*.tnf) of arc/ in the tool folder, in the\n"
    "order of their names, as NAME.tna in the tool folder, NAME from the first line of\n"
    "tmp/farcname. With -o, archives the given sound files in the given order as OUT.tna.\n"
    "The sample archive is never replaced.\n"
    "\n"
    "The tool folder is the folder that holds packmk. Installed (in libexec/tonbrix/), arc/\n"
    "and the archives are in ~/.local/share/tonbrix/ ($XDG_DATA_HOME/tonbrix/ when it is\n"
    "set), and tmp/ is $XDG_RUNTIME_DIR/tonbrix/tmp/.\n"
    "\n"
    "  -o, --output=OUT.tna  the archive to write\n"
    "      --from=TEXT       archive the lines of TEXT (- for standard input), each a sound's\n"
    "                        name, a tab and its sound line, as packls --print writes them\n"
    "      --help            show this text\n"
    "      --version         show the version\n"
    "\n"
    "Exits 0 on success. On failure it prints one line on standard error and exits 1.\n";

// Refuses out when it is the sample archive under any name: a link, "..", a hard link.
Status check_not_sample_archive(const fs::path& out, const fs::path& sample_archive) {
    struct stat written {
    }, samples{};
    // stat follows links, so device and inode describe the file finally reached and not the path
    // as spelled. Both calls must succeed before the numbers are compared: an out that does not
    // exist yet fails stat and is let through as a new file.
    if (::stat(out.c_str(), &written) == 0 && ::stat(sample_archive.c_str(), &samples) == 0 &&
        written.st_dev == samples.st_dev && written.st_ino == samples.st_ino)
        return fail(out.string() + " is the sample archive, which is never replaced");
    return Status::done();
}

// Replaces out only with a whole archive, and never the sample archive.
int write_archive(const std::string& archive, const fs::path& out, const ToolFolder& folder) {
    // Both archive_files and archive_text end in this function, so the one check covers all three
    // forms of the command. It comes before the write because a replaced file could not be brought
    // back.
    if (Status replaceable = check_not_sample_archive(out, folder.samples()); !replaceable)
        return report_failure(program, replaceable.error());
    if (Status written = write_file_atomically(out, archive); !written)
        return report_failure(program, "cannot write the archive: " + written.error());
    return 0;
}

// Reads every sound file before anything is written: an earlier archive stays whole until
// the new one is made.
int archive_files(const std::vector<fs::path>& files, const fs::path& out,
                  const ToolFolder& folder) {
    // Counted before the first file is opened, so that too long a list is refused without reading
    // any of it.
    if (files.size() > max_archive_sounds)
        return report_failure(program, std::to_string(files.size()) +
                                           " sound files; an archive holds at most " +
                                           std::to_string(max_archive_sounds));
    std::vector<ArchiveSound> sounds;
    // Each file adds exactly one sound or ends the function, so sounds[i] comes from files[i]. The
    // error report below relies on that; skipping a file here would make it name the wrong one.
    for (const fs::path& file : files) {
        Result<ArchiveSound> sound = read_sound_file(file);
        if (!sound)
            return report_failure(program, sound.error());
        sounds.push_back(std::move(*sound));
    }
    const Result<std::string, ArchiveFailure> archive = make_archive(sounds);
    if (!archive) {
        // The culprit is a position among the sounds and so also among the files: with culprit 2
        // the message starts with the path of the third file. When it is none, no single sound is
        // to blame and the message names the archive instead.
        const std::size_t culprit = archive.failure().culprit;
        return report_failure(program,
                              (culprit == ArchiveFailure::none ? out : files[culprit]).string() +
                                  ": " + archive.error());
    }
    return write_archive(*archive, out, folder);
}

// The text of the file, or of standard input for "-".
Result<std::string> read_text(const std::string& file) {
    if (file != "-")
        return read_small_file(file, max_archive_text_bytes);
    // One byte more than the limit tells a full text from one that is too long. If the limit were
    // 10, the buffer would hold 11: an input of 10 bytes gives a count of 10 and passes, while 11
    // or more give 11 and are refused below. With a buffer of just the limit, a longer input would
    // be cut without notice.
    std::string text(max_archive_text_bytes + 1, '\0');
    std::cin.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(std::cin.gcount()));
    // An input shorter than the buffer sets eofbit and failbit, which is the usual case here, so
    // testing the stream itself would refuse good input. badbit alone stands for a real read
    // error.
    if (std::cin.bad())
        return fail("cannot read standard input");
    if (text.size() > max_archive_text_bytes)
        return fail("standard input is larger than " + std::to_string(max_archive_text_bytes) +
                    " bytes");
    return text;
}

// The archive of the text lines in the file, or on standard input for "-".
int archive_text(const std::string& file, const fs::path& out, const ToolFolder& folder) {
    const Result<std::string> text = read_text(file);
    if (!text)
        return report_failure(program, text.error());
    const Result<std::string> archive =
        make_archive_from_text(*text, file == "-" ? "standard input" : file);
    if (!archive)
        return report_failure(program, archive.error());
    return write_archive(*archive, out, folder);
}

// The sound files of arc/ in byte order of their names; other files are not sounds.
Result<std::vector<fs::path>> sound_files_in(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code code;
    // With an error code the iterator reports failure without throwing. A folder that cannot be
    // opened and a step that fails both end the loop with code set, and the check after it turns
    // either into one message, so a partial list is not returned.
    for (fs::directory_iterator it(folder, code), end; !code && it != end; it.increment(code))
        if (has_sound_extension(it->path().filename().string()))
            files.push_back(it->path());
    if (code)
        return fail("cannot list " + folder.string() + ": " + code.message());
    // A directory is read in no particular order, so the sort is what gives the same archive for
    // the same files. Bytes are compared, not numbers or letters of a language: "10.tnf" comes
    // before "2.tnf", and "B.tnf" before "a.tnf".
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        return a.filename().string() < b.filename().string();
    });
    return files;
}

int archive_tool_folder(const ToolFolder& folder) {
    // packls takes the same lock on tmp/ before it lists. The lock is a local of the whole
    // function, so it covers reading the name, listing arc/ and writing the archive.
    const Result<FolderLock> lock = FolderLock::take(folder.tmp(), folder_lock_bound);
    if (!lock)
        return report_failure(program, lock.error());
    const Result<std::string> farcname = read_own_file(folder.farcname(), 64 * 1024);
    if (!farcname)
        return report_failure(program, "cannot read the archive's name: " + farcname.error());
    const std::string name = first_line(*farcname);
    if (!is_archive_name(name))
        return report_failure(program, "the archive name " + shown_name(name) +
                                           " is not 1 to 8 of A-Z a-z 0-9 _ -");
    // In any case: a file system that ignores case would take it for the sample archive.
    if (fs::path(ascii_lower(name) + ".tna") == folder.samples().filename())
        return report_failure(program, "the archive name " + shown_name(name) +
                                           " is the sample archive's; choose another name");
    // Checked in this form alone, where the program picks the folder; with -o the user names the
    // place. It comes before the sound files are read, so a refusal costs no work.
    if (Status private_folder = check_private_folder(folder.data()); !private_folder)
        return report_failure(program, "cannot write the archive: " + private_folder.error());
    const Result<std::vector<fs::path>> files = sound_files_in(folder.arc());
    if (!files)
        return report_failure(program, files.error());
    // main refuses -o without files, so with this check archive_files is not called with an empty
    // list.
    if (files->empty())
        return report_failure(program, folder.arc().string() + " holds no sound files (*.tnf)");
    return archive_files(*files, folder.archive(name), folder);
}

int bad_arguments(const std::string& reason) {
    return report_failure(program, "bad arguments: " + reason + " (see packmk --help)");
}

} // namespace

int main(int argc, char** argv) {
    // Comes first, before any path that could write a file.
    remove_temporaries_on_stop_signals();

    // getopt_long's values for the options that have no letter.
    constexpr int help = 1, version = 2, from = 3;
    const option options[] = {{"output", required_argument, nullptr, 'o'},
                              {"from", required_argument, nullptr, from},
                              {"help", no_argument, nullptr, help},
                              {"version", no_argument, nullptr, version},
                              {nullptr, 0, nullptr, 0}};
    // Turns off getopt_long's own messages, so that bad_arguments prints the single line.
    opterr = 0;
    std::optional<fs::path> out;
    std::optional<std::string> text;
    // The leading colon makes a missing value come back as ':' and not as '?', which gives it a
    // case apart from unknown options.
    for (int option; (option = getopt_long(argc, argv, ":o:", options, nullptr)) != -1;) {
        switch (option) {
        case 'o':
            // The optional also records that the option was seen, so a second -o is refused and
            // does not quietly win over the first.
            if (out)
                return bad_arguments("-o is given twice");
            if (*optarg == '\0')
                return bad_arguments("the archive's name is empty");
            out = optarg;
            break;
        case from:
            if (text)
                return bad_arguments("--from is given twice");
            if (*optarg == '\0')
                return bad_arguments("the text's name is empty");
            text = optarg;
            break;
        case help:
            std::cout << usage;
            return 0;
        case version:
            std::cout << version_line(program) << '\n';
            return 0;
        case ':':
            // A value can be missing only when the option is the last argument, so argv[optind -
            // 1] is that option.
            return bad_arguments(std::string(argv[optind - 1]).starts_with("--from")
                                     ? "--from needs the text to archive"
                                     : "-o needs the name of the archive to write");
        default:
            return bad_arguments("unknown option " + quoted_value(argv[optind - 1]));
        }
    }
    // getopt_long has left optind at the first operand. With none, the range is empty.
    const std::vector<fs::path> files(argv + optind, argv + argc);
    // These four checks leave three combinations: a text with out and no files, out with files, or
    // nothing at all. The dereferences of out below depend on them.
    if (text && !out)
        return bad_arguments("--from TEXT needs -o OUT.tna");
    if (text && !files.empty())
        return bad_arguments("sound files are given with --from: " +
                             quoted_value(files[0].string()));
    if (!text && out && files.empty())
        return bad_arguments("-o OUT.tna needs at least one sound file");
    if (!text && !out && !files.empty())
        return bad_arguments("sound files are given without -o OUT.tna");
    // The sample archive, never replaced, is found beside the programs in every form.
    const Result<ToolFolder> folder = ToolFolder::of_running_program();
    if (!folder)
        return report_failure(program, folder.error());
    if (text)
        return archive_text(*text, *out, *folder);
    if (!out)
        return archive_tool_folder(*folder);
    return archive_files(files, *out, *folder);
}
