#include "tonegen/tonegen.h"

#include "tonegen/sound_text.h"

#include "model/sound_line.h"
#include "tools/text_file.h"
#include "tools/tool_program.h"

#include <iostream>

using namespace tonbrix;
using namespace tonbrix::tonegen;

namespace {

Status perform(const Command& command, const SoundLine& sound) {
    if (command.action == Action::speaker)
        return play_on_speaker(command.output, sound);
    if (command.action == Action::picture)
        return write_picture(command.output, sound);
    synth::Renderer renderer(sound);
    switch (command.action) {
    case Action::write_file:
    case Action::write_wav:
        return write_sound_file(command.output, command.action == Action::write_wav, renderer);
    default:
        return play(renderer, command.sound.filename().string());
    }
}

int run(const std::vector<std::string>& arguments) {
    const Result<Command> parsed = parse_arguments(arguments);
    if (!parsed)
        return report_failure(program_name, "bad arguments: " + parsed.error());
    const Command& command = *parsed;
    if (command.action == Action::help) {
        std::cout << usage;
        return 0;
    }
    if (command.action == Action::version) {
        std::cout << program_name << ' ' << TONBRIX_VERSION << '\n';
        return 0;
    }

    const TextRead text = read_small_file(command.sound, max_sound_text);
    if (!text.text)
        return report_failure(program_name, "cannot read the sound file: " + text.error);
    const Status text_checked = check_sound_text(*text.text);
    const SoundLineRead sound = text_checked ? parse_sound_line(*text.text) : SoundLineRead{};
    if (!sound.line)
        return report_failure(program_name,
                              "not a sound: " + command.sound.string() + ": " +
                                  (text_checked ? sound.error : text_checked.error()));

    catch_stop_signals();
    const Status done = perform(command, *sound.line);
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
