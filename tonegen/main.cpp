#include "tonegen/tonegen.h"

#include "tonegen/progress.h"

#include "base/version.h"
#include "toolfolder/tool_folder.h"
#include "toolfolder/tool_program.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace tonbrix;
using namespace tonbrix::tonegen;

namespace {

// A name as one line: control bytes become blanks, so that a mixer's list stays a list.
std::string one_line(std::string text) {
    std::replace_if(
        text.begin(), text.end(),
        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }, ' ');
    return text;
}

// --out names a folder by its trailing slash, or by being one.
bool names_folder(const Command& command) {
    if (command.action != Action::write_file || command.output == "-")
        return false;
    std::error_code none;
    return command.output.string().ends_with('/') ||
           std::filesystem::is_directory(command.output, none);
}

// The type of a file written: as asked, else WAV for --wav and standard output, else the one
// its extension names.
Result<SoundFileType> type_of(const Command& command) {
    if (command.type)
        return *command.type;
    if (command.action == Action::write_wav || command.output == "-")
        return SoundFileType::wav;
    const std::string extension = command.output.extension().string();
    if (const auto type = extension.empty()
                              ? std::nullopt
                              : format_of_extension(std::string_view(extension).substr(1)))
        return *type;
    return fail("cannot write " + command.output.string() +
                ": the name must end in .wav, .flac or .ogg to choose the format");
}

// Every sound as NAME.EXT in the folder, all of them or none.
Status write_folder(const Command& command, const std::vector<NamedSound>& sounds) {
    const SoundFileType type = command.type.value_or(SoundFileType::wav);
    if (sounds.front().name.empty())
        return fail("a sound read from standard input has no name to write it in a folder");
    std::vector<std::filesystem::path> files;
    for (const NamedSound& sound : sounds)
        files.push_back(command.output /
                        (sound.name + "." + std::string(format_of(type).extension)));
    // The names are ours: a link or a file that is not regular in their place is refused
    // before any is written.
    for (const std::filesystem::path& file : files)
        if (Status usable = check_named_file(file); !usable)
            return fail("cannot write the " + std::string(format_of(type).name) +
                        " file: " + usable.error());
    // A folder named by its slash is made; a failure to make it is the first file's to say.
    std::error_code made;
    std::filesystem::create_directory(command.output, made);
    std::vector<SoundFile> named;
    for (std::size_t i = 0; i < sounds.size(); ++i)
        named.push_back({files[i], &sounds[i].line});
    return write_sound_files(named, type, command.format, Origin::named);
}

// The name a sound mixer shows for the stream: the one the editor gives its play file, the
// file's own name or the archive member's, else one of ours; never the play file's.
std::string stream_title(const Command& command, const NamedSound& sound) {
    if (const char* given = std::getenv(sound_name_variable); given && *given)
        return one_line(given);
    const std::filesystem::path operand = command.sound;
    if (command.sound == "-" || operand.filename() == play_file)
        return "TONBRIX sound";
    if (operand.stem() == sound.name)
        return one_line(operand.filename().string());
    return sound.name.empty() ? "TONBRIX sound" : sound.name;
}

Status perform(const Command& command, const ReadSounds& read) {
    const NamedSound& sound = read.sounds.front();
    switch (command.action) {
    case Action::speaker:
        return play_on_speaker(command.output, sound.line);
    case Action::picture:
        return write_picture(command.output, sound.line);
    case Action::notes:
        return write_notes(command.notes, read.sounds, read.whole_archive);
    case Action::write_file:
    case Action::write_wav: {
        const Result<SoundFileType> type = type_of(command);
        if (!type)
            return type.failure();
        return write_sound_file(command.output, *type, sound.line, command.format);
    }
    default:
        return play(sound.line, stream_title(command, sound));
    }
}

int run(const std::vector<std::string>& arguments) {
    const Result<Command> parsed = parse_arguments(arguments);
    if (!parsed)
        return report_failure(program_name, "bad arguments: " + parsed.error());
    const Command& command = *parsed;
    if (command.action == Action::help) {
        const std::string text = usage();
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    if (command.action == Action::version) {
        std::puts(version_line(program_name).c_str());
        return 0;
    }

    const bool to_folder = names_folder(command);
    const Result<ReadSounds> read =
        read_sounds(command.sound, to_folder || command.action == Action::notes);
    if (!read)
        return report_failure(program_name, read.error());
    const std::vector<NamedSound>& sounds = read->sounds;

    catch_stop_signals();
    if (command.progress)
        report_progress(*command.progress, std::span(sounds.data(), to_folder ? sounds.size() : 1),
                        command.format.rate);
    const Status done = to_folder ? write_folder(command, sounds) : perform(command, *read);
    // Everything is cleaned up: end as the signal would have ended us.
    if (stop_signal())
        end_by_stop_signal();
    if (!done)
        return report_failure(program_name, done.error());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    return run(std::vector<std::string>(argv + 1, argv + argc));
}
