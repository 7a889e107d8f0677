#include "tonegen/tonegen.h"

#include "tools/tool_folder.h"

namespace tonbrix::tonegen {

const char* const usage =
    "Usage: tonegen [FILE]\n"
    "       tonegen --wav OUT.wav [FILE]\n"
    "\n"
    "Plays a TONBRIX sound line on the default audio device and exits when it has been heard.\n"
    "FILE holds the sound line; without it, snd.tmp in the current folder is played.\n"
    "\n"
    "  --wav OUT.wav  write the sound to OUT.wav (44100 Hz, mono, 16-bit) instead of playing it\n"
    "  --help         show this text\n"
    "\n"
    "Exits 0 on success. On failure it prints one line on standard error and exits 1.\n";

Command parse_arguments(const std::vector<std::string>& arguments) {
    WavCommand command{{}, play_file};
    bool wav = false;
    bool sound_given = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h")
            return HelpCommand{};
        if (argument == "--wav") {
            if (wav)
                return BadArguments{"--wav is given twice"};
            if (i + 1 == arguments.size() || arguments[i + 1].empty())
                return BadArguments{"--wav needs the name of the WAV file to write"};
            wav = true;
            command.wav = arguments[++i];
        } else if (argument.starts_with('-')) {
            return BadArguments{"unknown option \"" + argument + "\" (see tonegen --help)"};
        } else if (sound_given || argument.empty()) {
            return BadArguments{argument.empty()
                                    ? "the sound file's name is empty"
                                    : "more than one sound file: \"" + argument + "\""};
        } else {
            sound_given = true;
            command.sound = argument;
        }
    }
    if (wav)
        return command;
    return PlayCommand{command.sound};
}

} // namespace tonbrix::tonegen
