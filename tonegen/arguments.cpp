#include "tonegen/tonegen.h"

#include "tools/tool_folder.h"

#include <getopt.h>

#include <array>

namespace tonbrix::tonegen {

const char* const usage =
    "usage: tonegen [FILE]\n"
    "       tonegen --out OUT [FILE]\n"
    "       tonegen --wav OUT.wav [FILE]\n"
    "       tonegen --speaker[=DEVICE] [FILE]\n"
    "       tonegen --picture OUT.svg [FILE]\n"
    "\n"
    "Plays a TONBRIX sound line on the default audio device and exits when it has been heard.\n"
    "FILE holds the sound line; without it, snd.tmp in the current folder is played.\n"
    "\n"
    "  -o, --out OUT       write the sound to OUT instead of playing it, in the format its\n"
    "                      extension names: .wav, .flac or .ogg (Ogg Vorbis); - writes WAV\n"
    "                      to standard output\n"
    "  --wav OUT.wav       write the sound to OUT.wav as WAV (44100 Hz, mono, 16-bit)\n"
    "  --speaker[=DEVICE]  play the notes on the PC speaker through its input event device,\n"
    "                      by default the pcspkr device under /dev/input/by-path\n"
    "  --picture OUT.svg   draw the notes as a picture (SVG) instead of playing them;\n"
    "                      - writes it to standard output\n"
    "  -h, --help          show this text\n"
    "  --version           show the version\n"
    "\n"
    "Exits 0 on success. On failure it prints one line on standard error and exits 1.\n";

namespace {

// An option that chooses what tonegen does; what its argument is, for a message.
struct ActionOption {
    option getopt;
    Action action;
    const char* argument;
};

// getopt_long's code for each long option: its index here, offset past the short options.
constexpr int first_code = 256;

const std::array<ActionOption, 6> options{{
    {{"out", required_argument, nullptr, 'o'}, Action::write_file, "the name of the file to write"},
    {{"wav", required_argument, nullptr, 0},
     Action::write_wav,
     "the name of the WAV file to write"},
    {{"speaker", optional_argument, nullptr, 0}, Action::speaker, "device"},
    {{"picture", required_argument, nullptr, 0},
     Action::picture,
     "the name of the SVG file to write"},
    {{"help", no_argument, nullptr, 'h'}, Action::help, nullptr},
    {{"version", no_argument, nullptr, 0}, Action::version, nullptr},
}};

std::vector<option> getopt_table() {
    std::vector<option> table;
    for (std::size_t i = 0; i < options.size(); ++i) {
        option entry = options[i].getopt;
        if (entry.val == 0)
            entry.val = first_code + static_cast<int>(i);
        table.push_back(entry);
    }
    table.push_back({});
    return table;
}

const ActionOption* option_of_code(int code) {
    for (std::size_t i = 0; i < options.size(); ++i)
        if (options[i].getopt.val == code || first_code + static_cast<int>(i) == code)
            return &options[i];
    return nullptr;
}

std::string long_name(const ActionOption& given) {
    return std::string("--") + given.getopt.name;
}

// getopt_long's '?': an option we do not have, or a value given to one that takes none.
std::string refused_option(int code, const char* text) {
    if (const ActionOption* given = code ? option_of_code(code) : nullptr)
        return long_name(*given) + " takes no value";
    const std::string name = code ? std::string("-") + static_cast<char>(code) : text;
    return "unknown option \"" + name + "\" (see tonegen --help)";
}

} // namespace

Result<Command> parse_arguments(const std::vector<std::string>& arguments) {
    std::vector<std::string> copies{program_name};
    copies.insert(copies.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& copy : copies)
        argv.push_back(copy.data());
    argv.push_back(nullptr);
    const std::vector<option> table = getopt_table();

    Command command;
    const ActionOption* chosen = nullptr;
    // Our own messages, not getopt's; 0 starts it afresh.
    opterr = 0;
    optind = 0;
    for (;;) {
        const int code = getopt_long(static_cast<int>(copies.size()), argv.data(), ":o:h",
                                     table.data(), nullptr);
        if (code == -1)
            break;
        if (code == '?')
            return fail(refused_option(optopt, argv[optind - 1]));
        const ActionOption* given = option_of_code(code == ':' ? optopt : code);
        if (code == ':' || (given->getopt.has_arg == required_argument && !*optarg))
            return fail(long_name(*given) + " needs " + given->argument);
        // An empty value would quietly mean the one looked for.
        if (given->getopt.has_arg == optional_argument && optarg && !*optarg)
            return fail(long_name(*given) + "= names no " + given->argument + " (give " +
                        long_name(*given) + " alone to look for it)");
        if (given->action == Action::help || given->action == Action::version)
            return Command{given->action, {}, {}};
        if (chosen)
            return fail(chosen == given ? long_name(*given) + " is given twice"
                                        : long_name(*chosen) + " and " + long_name(*given) +
                                              " cannot be given together");
        chosen = given;
        command.action = given->action;
        command.output = optarg ? optarg : "";
    }

    // getopt_long has moved the operands to the end.
    const std::vector<std::string> operands(argv.begin() + optind, argv.end() - 1);
    if (operands.size() > 1)
        return fail("more than one sound file: \"" + operands[1] + "\"");
    if (!operands.empty() && operands[0].empty())
        return fail("the sound file's name is empty");
    // The play file is named by its full path in messages: the editor shows them, and its user
    // cannot tell otherwise which folder failed.
    if (!operands.empty()) {
        command.sound = operands[0];
        return command;
    }
    std::error_code no_folder;
    const std::filesystem::path full_play_file = std::filesystem::absolute(play_file, no_folder);
    command.sound = no_folder ? play_file : full_play_file;
    return command;
}

} // namespace tonbrix::tonegen
