#include "tonegen/tonegen.h"

#include "model/sound_line.h"
#include "tools/text_file.h"
#include "tools/tool_program.h"

#include <csignal>
#include <iostream>

using namespace tonbrix;
using namespace tonbrix::tonegen;

namespace {

int run(const std::vector<std::string>& arguments) {
    const Command command = parse_arguments(arguments);
    if (const auto* bad = std::get_if<BadArguments>(&command))
        return report_failure(program_name, "bad arguments: " + bad->reason);
    if (std::holds_alternative<HelpCommand>(command)) {
        std::cout << usage;
        return 0;
    }
    const auto* wav = std::get_if<WavCommand>(&command);
    const std::filesystem::path& sound_file =
        wav ? wav->sound : std::get<PlayCommand>(command).sound;

    const TextRead text = read_small_file(sound_file, max_sound_text);
    if (!text.text)
        return report_failure(program_name, "cannot read the sound file: " + text.error);
    const SoundLineRead sound = parse_sound_line(*text.text);
    if (!sound.line)
        return report_failure(program_name,
                              "not a sound: " + sound_file.string() + ": " + sound.error);

    catch_stop_signals();
    synth::Renderer renderer(*sound.line);
    const Outcome outcome = wav ? write_wav(wav->wav, renderer) : play(renderer);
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
