/*
 * Turns the command line into one Command. The options stand in a table that serves getopt_long,
 * the messages and the rules on what may be combined. Action options choose what is done and
 * exclude each other; value options add to it through a setter that checks the text. Whether a
 * value suits the action is judged after the last option, so their order does not matter. The
 * operand left over names the sound, or else the play file is taken. The first mistake ends the
 * parsing with its message.
 */
#include "tonegen/tonegen.h"

#include "base/quoted.h"
#include "model/number_text.h"
#include "toolfolder/tool_folder.h"

#include <fcntl.h>
#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <optional>

namespace tonbrix::tonegen {

std::string usage() {
    // The first part is made a string so that the rest can be joined with +. The rates come from
    // the constants that set_rate checks against; the limits of the other options are plain text
    // here and must be kept in step by hand.
    return std::string(
               "usage: tonegen [FILE]\n"
               "       tonegen --out OUT [--type TYPE] [--rate HZ] [--depth BITS] [--peak DBFS] "
               "[FILE]\n"
               "       tonegen --out FOLDER/ [--type TYPE] [...] ARCHIVE.tna\n"
               "       tonegen --wav OUT.wav [FILE]\n"
               "       tonegen --speaker[=DEVICE] [FILE]\n"
               "       tonegen --picture OUT.svg [FILE]\n"
               "       tonegen --notes[=FORMAT] [FILE]\n"
               "       tonegen --notes[=FORMAT] ARCHIVE.tna\n"
               "\n"
               "Plays a TONBRIX sound line on the default audio device and exits when it has been "
               "heard.\n"
               "FILE holds the sound line; without it, snd.tmp in the current folder is played. - "
               "reads\n"
               "it from standard input; ARCHIVE.tna:NAME is the sound NAME of an archive.\n"
               "\n"
               "  -o, --out OUT       write the sound to OUT instead of playing it, in the format "
               "its\n"
               "                      extension names: .wav, .flac or .ogg (Ogg Vorbis); - writes "
               "WAV\n"
               "                      to standard output. A folder (an existing one, or a name "
               "ending\n"
               "                      in /) takes NAME.wav for each sound of an archive\n"
               "  --type TYPE         the format of --out: wav, flac or ogg, whatever the name\n") +
           "  --rate HZ           samples a second, " + std::to_string(lowest_rate) + " to " +
           std::to_string(highest_rate) + " (" + std::to_string(default_rate) + ")\n" +
           "  --depth BITS        8, 16, 24 or float (32-bit floating point) (16)\n"
           "  --peak DBFS         the loudest sample, in dB of full scale, -120 to 0 (half of\n"
           "                      full scale, -6.02)\n"
           "  --progress=FD       tell descriptor FD how far the files are written, at most five\n"
           "                      times a second, or how far the sound played has been heard, as\n"
           "                      it moves: lines of \"DONE TOTAL\" in samples; tonegen stops,\n"
           "                      leaving no file, when nobody reads them any more\n"
           "  --wav OUT.wav       write the sound to OUT.wav as WAV (44100 Hz, mono, 16-bit)\n"
           "  --speaker[=DEVICE]  play the notes on the PC speaker through its input event "
           "device,\n"
           "                      by default the pcspkr device under /dev/input/by-path\n"
           "  --picture OUT.svg   draw the notes as a picture (SVG) instead of playing them;\n"
           "                      - writes it to standard output\n"
           "  --notes[=FORMAT]    write the note schedule on standard output: csv (the default),\n"
           "                      json, beep (a command line for the beep program), c (an array\n"
           "                      of the speaker timer's divisors and milliseconds) or midi (a\n"
           "                      Standard MIDI File: each note a key bent to its pitch, a tick a\n"
           "                      millisecond; not to a terminal). For a whole archive, csv and\n"
           "                      json give every sound under its name, and c one array a sound\n"
           "                      and a table of them\n"
           "  -h, --help          show this text\n"
           "  --version           show the version\n"
           "\n"
           "Exits 0 on success. On failure it prints one line on standard error and exits 1.\n";
}

namespace {

// A value that shapes a written sound file; empty when the text is not one.
using SetValue = Status (*)(Command&, std::string_view);

// An option: one that chooses what tonegen does, or one that gives a value; what its
// argument is, for a message.
struct Option {
    // A val of 0 marks an option with no short letter; getopt_table() gives it a code.
    option getopt;
    Action action; // for a value, the action it belongs to
    // Completes messages such as "--rate needs a rate"; null for the options that take no
    // argument.
    const char* argument;
    SetValue set_value = nullptr;
    const char* alone = nullptr; // what an optional value's option does without it
};

// A whole number as an option gives it: digits alone, however many, leading zeros included;
// empty when the text is not one. A value past what an int holds reads as the largest.
std::optional<int> whole_number(std::string_view text) {
    // Signs, blanks and points are refused along with letters, so "+5" and "5 " are not numbers
    // here.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    // Limited after every digit, so the sum never exceeds ten times INT_MAX plus 9, which a long
    // long holds. "99999999999" gives 2147483647 and stays there however many digits follow, while
    // "007" gives 7.
    long long value = 0;
    for (const char digit : text)
        value = std::min<long long>(value * 10 + (digit - '0'), INT_MAX);
    return static_cast<int>(value);
}

Status set_rate(Command& command, std::string_view text) {
    const std::optional<int> rate = whole_number(text);
    // The number is looked at only once there is one; text that is no number gets the same message
    // as a rate out of range.
    if (!rate || *rate < lowest_rate || *rate > highest_rate)
        return fail("--rate must be a whole number of hertz from " + std::to_string(lowest_rate) +
                    " to " + std::to_string(highest_rate) + ", not " + quoted_value(text));
    command.format.rate = *rate;
    return Status::done();
}

Status set_depth(Command& command, std::string_view text) {
    // depth_named() decides which names count, while the message lists them itself: a new depth
    // needs both.
    const std::optional<SampleDepth> depth = depth_named(text);
    if (!depth)
        return fail("--depth must be 8, 16, 24 or float, not " + quoted_value(text));
    command.format.depth = *depth;
    return Status::done();
}

// The quietest peak a file is written at; below it a sound is as good as silent.
constexpr double quietest_peak_dbfs = -120;

Status set_peak(Command& command, std::string_view text) {
    // A number read as whole text: a blank before it is refused as one after it is.
    const std::optional<double> level = text.starts_with(' ') ? std::nullopt : text_to_double(text);
    if (!level || *level < quietest_peak_dbfs || *level > 0)
        return fail("--peak must be a level from -120 to 0 dBFS, not " + quoted_value(text));
    // From decibels to a fraction of full scale: 0 gives 1, -20 gives 0.1, -6.02 about 0.5 and
    // -120 a millionth.
    command.format.peak = std::pow(10.0, *level / 20);
    return Status::done();
}

Status set_type(Command& command, std::string_view text) {
    command.type = format_of_extension(text);
    // The text must also be exactly the extension the format itself goes by, so another spelling
    // that format_of_extension() might take is refused.
    if (!command.type || text != format_of(*command.type).extension)
        return fail("--type must be wav, flac or ogg, not " + quoted_value(text));
    return Status::done();
}

Status set_progress(Command& command, std::string_view text) {
    const std::optional<int> fd = whole_number(text);
    // Asks the system for the descriptor's mode, which fails with -1 when it is not open; text
    // that is no number is given the same -1.
    const int flags = fd ? ::fcntl(*fd, F_GETFL) : -1;
    // The access mode is a field of its own within the flags, so it is masked out before the
    // comparison. Both write-only and read-write pass.
    if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY)
        return fail("--progress must name a descriptor open for writing, not " +
                    quoted_value(text));
    command.progress = *fd;
    return Status::done();
}

// The position of a name is taken as the NotesFormat value, so notes_format_names must keep the
// order of that enum. It is called only for --notes=FORMAT; plain --notes leaves command.notes as
// it was.
Status set_notes(Command& command, std::string_view text) {
    for (std::size_t i = 0; i < notes_format_names.size(); ++i)
        if (text == notes_format_names[i]) {
            command.notes = static_cast<NotesFormat>(i);
            return Status::done();
        }
    return fail("--notes must be csv, json, beep, c or midi, not " + quoted_value(text));
}

// getopt_long's code for each long option: its index here, offset past the short options.
constexpr int first_code = 256;

// An entry's index makes its code: wav at 1 is 257, rate at 8 is 264, while out and help keep
// their letters. Codes are worked out at run time, so entries may be moved. The array's size must
// match the entries: an empty one left at the end would have no name, which getopt_long takes for
// the end of the table.
const std::array<Option, 12> options{{
    {{"out", required_argument, nullptr, 'o'}, Action::write_file, "the name of the file to write"},
    {{"wav", required_argument, nullptr, 0},
     Action::write_wav,
     "the name of the WAV file to write"},
    {{"speaker", optional_argument, nullptr, 0},
     Action::speaker,
     "device",
     nullptr,
     "looks for it"},
    {{"picture", required_argument, nullptr, 0},
     Action::picture,
     "the name of the SVG file to write"},
    {{"notes", optional_argument, nullptr, 0}, Action::notes, "format", set_notes, "writes csv"},
    {{"help", no_argument, nullptr, 'h'}, Action::help, nullptr},
    {{"version", no_argument, nullptr, 0}, Action::version, nullptr},
    {{"type", required_argument, nullptr, 0}, Action::write_file, "a type", set_type},
    {{"rate", required_argument, nullptr, 0}, Action::write_file, "a rate", set_rate},
    {{"depth", required_argument, nullptr, 0}, Action::write_file, "a depth", set_depth},
    {{"peak", required_argument, nullptr, 0}, Action::write_file, "a level", set_peak},
    {{"progress", required_argument, nullptr, 0}, Action::write_file, "a descriptor", set_progress},
}};

// The notes format has a setter too, but --notes chooses an action, so it must exclude the other
// actions and not count as a value.
bool is_value(const Option& given) {
    return given.set_value && given.action != Action::notes;
}

std::vector<option> getopt_table() {
    std::vector<option> table;
    for (std::size_t i = 0; i < options.size(); ++i) {
        option entry = options[i].getopt;
        // Short letters stay, so -o and --out arrive as the same code and need no second case.
        if (entry.val == 0)
            entry.val = first_code + static_cast<int>(i);
        table.push_back(entry);
    }
    // getopt_long finds the end of the table by an entry of zeros.
    table.push_back({});
    return table;
}

// Takes either kind of code, the letter or the index past first_code, and gives null for one that
// is neither. Code 0 must not be passed: it would match the first entry without a letter, which is
// wav.
const Option* option_of_code(int code) {
    for (std::size_t i = 0; i < options.size(); ++i)
        if (options[i].getopt.val == code || first_code + static_cast<int>(i) == code)
            return &options[i];
    return nullptr;
}

std::string long_name(const Option& given) {
    return std::string("--") + given.getopt.name;
}

// getopt_long's '?': an option we do not have, or a value given to one that takes none.
std::string refused_option(int code, const char* text) {
    // A code found in the table means a known option with a value it does not take: --help=x gives
    // the code of h and "--help takes no value". Unknown long options come with code 0, which is
    // kept from the lookup.
    if (const Option* given = code ? option_of_code(code) : nullptr)
        return long_name(*given) + " takes no value";
    // An unknown short option is known by its letter alone, since it may stand in a group such as
    // -xy. For a long one the argument is quoted as typed.
    const std::string name = code ? std::string("-") + static_cast<char>(code) : text;
    return "unknown option " + quoted_value(name) + " (see tonegen --help)";
}

// Whether the descriptor is the very file the sound goes to, which progress lines would spoil:
// standard output for "-", else the file named, as it is now.
bool is_output(int fd, const Command& command) {
    struct stat progress {
    }, output{};
    // A file that does not exist yet cannot be looked up, and so does not match.
    const int found = command.output == "-" ? ::fstat(STDOUT_FILENO, &output)
                                            : ::stat(command.output.c_str(), &output);
    // Device and inode are compared together, since inode numbers repeat across devices. This also
    // catches the same file under another name or through a link.
    return found == 0 && ::fstat(fd, &progress) == 0 && progress.st_dev == output.st_dev &&
           progress.st_ino == output.st_ino;
}

// The output options shape a sound file written: --out takes them all, --wav the values but
// not a type; playing takes the progress alone.
Status check_values(const Command& command, const std::vector<const Option*>& values) {
    // Runs once the action is final, so "--rate 8000 --out a.wav" is judged like the reverse
    // order.
    for (const Option* value : values) {
        // The setter tells which option this is, so no two options may share one that is compared
        // here.
        const bool progress = value->set_value == set_progress;
        const bool applies =
            command.action == Action::write_file ||
            (command.action == Action::write_wav && value->set_value != set_type) ||
            (command.action == Action::play && progress);
        if (!applies)
            return fail(long_name(*value) +
                        (value->set_value == set_type ? " applies to --out only"
                         : progress ? " applies to playing and to a sound file written only"
                                    : " applies to a sound file written only (--out, --wav)"));
    }
    // Concerns a type given by --type; with none, "-" passes.
    if (command.output == "-" && command.type && *command.type != SoundFileType::wav)
        return fail("standard output takes WAV only");
    // Needs both the descriptor and the output name, which may come in either order.
    if (command.progress && is_output(*command.progress, command))
        return fail("--progress=" + std::to_string(*command.progress) +
                    " is the output itself: its lines would go into the sound file");
    return Status::done();
}

} // namespace

Result<Command> parse_arguments(const std::vector<std::string>& arguments) {
    // getopt_long wants a program name first, and pointers to characters that are not const. The
    // copies must live, and not grow, as long as argv is used: argv and optarg point into them.
    std::vector<std::string> copies{program_name};
    copies.insert(copies.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& copy : copies)
        argv.push_back(copy.data());
    // The closing null that an argv has; it is not counted in the size passed to getopt_long.
    argv.push_back(nullptr);
    const std::vector<option> table = getopt_table();

    Command command;
    // The action option met so far, kept to name it in a message about a second one.
    const Option* chosen = nullptr;
    std::vector<const Option*> values;
    // Our own messages, not getopt's; 0 starts it afresh.
    opterr = 0;
    optind = 0;
    for (;;) {
        // The leading colon makes a missing argument come back as ':' and not as '?', so the two
        // can be told apart.
        const int code = getopt_long(static_cast<int>(copies.size()), argv.data(), ":o:h",
                                     table.data(), nullptr);
        if (code == -1)
            break;
        // For a long option, optind has already moved past the refused argument, so it stands one
        // before.
        if (code == '?')
            return fail(refused_option(optopt, argv[optind - 1]));
        // With ':' the code of the option that lacks its argument is in optopt.
        const Option* given = option_of_code(code == ':' ? optopt : code);
        // An empty argument, as in "--out=", is treated like a missing one.
        if (code == ':' || (given->getopt.has_arg == required_argument && !*optarg))
            return fail(long_name(*given) + " needs " + given->argument);
        // An empty value would quietly mean the one looked for.
        if (given->getopt.has_arg == optional_argument && optarg && !*optarg)
            return fail(long_name(*given) + "= names no " + given->argument + " (" +
                        long_name(*given) + " alone " + given->alone + ")");
        // Help and version win at once: later arguments are not looked at, and a new Command drops
        // the values set so far. A mistake before them has already ended the parsing.
        if (given->action == Action::help || given->action == Action::version) {
            Command asked;
            asked.action = given->action;
            return asked;
        }
        // An action clashes with any action before it, a value only with itself. So --out with
        // --wav gives "cannot be given together", --rate twice gives "is given twice", and --rate
        // with --depth passes.
        const Option* earlier = is_value(*given) ? nullptr : chosen;
        if (is_value(*given) && std::find(values.begin(), values.end(), given) != values.end())
            earlier = given;
        if (earlier)
            return fail(earlier == given ? long_name(*given) + " is given twice"
                                         : long_name(*earlier) + " and " + long_name(*given) +
                                               " cannot be given together");
        // optarg is null for --notes without a format, and the setter is then skipped.
        if (given->set_value && optarg)
            if (Status set = given->set_value(command, optarg); !set)
                return set.failure();
        // Values end here, so they neither become the chosen action nor touch command.output.
        if (is_value(*given)) {
            values.push_back(given);
            continue;
        }
        chosen = given;
        command.action = given->action;
        // --speaker without a device leaves the output empty, which stands for looking for one.
        // --notes has a setter, so its format does not end up here.
        if (!given->set_value)
            command.output = optarg ? optarg : "";
    }
    if (Status checked = check_values(command, values); !checked)
        return checked.failure();

    // getopt_long has moved the operands to the end.
    const std::vector<std::string> operands(argv.begin() + optind, argv.end() - 1);
    // The operands run from optind up to the closing null, so "a.txt --out b.wav" leaves a.txt
    // alone in the list. The message names the second, the first one too many.
    if (operands.size() > 1)
        return fail("more than one sound file: " + quoted_value(operands[1]));
    if (!operands.empty() && operands[0].empty())
        return fail("the sound file's name is empty");
    // The play file is named by its full path in messages: the editor shows them, and its user
    // cannot tell otherwise which folder failed.
    if (!operands.empty()) {
        command.sound = operands[0];
        return command;
    }
    // With an error code given, a current folder that cannot be found is reported here and not
    // thrown; the play file's name is then used as it stands.
    std::error_code no_folder;
    const std::filesystem::path full_play_file = std::filesystem::absolute(play_file, no_folder);
    command.sound = (no_folder ? play_file : full_play_file).string();
    return command;
}

} // namespace tonbrix::tonegen
