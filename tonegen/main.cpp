#include "tonegen/tonegen.h"

#include "base/version.h"
#include "model/sound_line.h"
#include "tools/text_file.h"
#include "tools/tool_program.h"

#include <csignal>
#include <iostream>

using namespace tonbrix;
using namespace tonbrix::tonegen;

namespace {

Outcome perform(const Command& command, const SoundLine& sound) {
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
    const auto parsed = parse_arguments(arguments);
    if (const auto* bad = std::get_if<BadArguments>(&parsed))
        return report_failure(program_name, "bad arguments: " + bad->reason);
    const Command& command = std::get<Command>(parsed);
    if (command.action == Action::help) {
        std::cout << usage;
        return 0;
    }
    if (command.action == Action::version) {
        std::cout << version_line(program_name) << '\n';
        return 0;
    }

    const Result<std::string> text = read_small_file(command.sound, max_sound_text);
    if (!text)
        return report_failure(program_name, "cannot read the sound file: " + text.error());
    const Result<SoundLine> sound = parse_sound_line(*text);
    if (!sound)
        return report_failure(program_name,
                              "not a sound: " + command.sound.string() + ": " + sound.error());

    catch_stop_signals();
    const Outcome outcome = perform(command, *sound);
    if (outcome.stop_signal) {
        // Everything is cleaned up: end as the signal would have ended us.
        std::signal(outcome.stop_signal, SIG_DFL);
        std::raise(outcome.stop_signal);
    }
    if (!outcome.error.empty())
        return report_failure(program_name, outcome.error);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    return run(std::vector<std::string>(argv + 1, argv + argc));
}
