#include "tonegen/tonegen.h"

#include "model/sound_line.h"
#include "tools/text_file.h"
#include "tools/tool_program.h"

#include <csignal>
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
        return play(renderer);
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
    const SoundLineRead sound = parse_sound_line(*text.text);
    if (!sound.line)
        return report_failure(program_name,
                              "not a sound: " + command.sound.string() + ": " + sound.error);

    catch_stop_signals();
    const Status done = perform(command, *sound.line);
    if (const int signal = stop_signal()) {
        // Everything is cleaned up: end as the signal would have ended us.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }
    if (!done)
        return report_failure(program_name, done.error());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    return run(std::vector<std::string>(argv + 1, argv + argc));
}
