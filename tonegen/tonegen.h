#pragma once

#include "synth/renderer.h"

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

namespace tonbrix::tonegen {

inline constexpr const char* program_name = "tonegen";

struct PlayCommand {
    std::filesystem::path sound;
};
struct WavCommand {
    std::filesystem::path wav;
    std::filesystem::path sound;
};
struct HelpCommand {};
struct BadArguments {
    std::string reason;
};
using Command = std::variant<PlayCommand, WavCommand, HelpCommand, BadArguments>;

Command parse_arguments(const std::vector<std::string>& arguments);

extern const char* const usage;

// How a render ended: in full, stopped by a signal (its number), or failed with a reason.
struct Outcome {
    int stop_signal = 0;
    std::string error;
};

// Sets the stop flag on SIGINT and SIGTERM instead of ending the program mid-write.
void catch_stop_signals();
// The signal that asked us to stop, or 0.
int stop_signal();

// Plays the sound on the default audio device and returns when it has been heard in full.
Outcome play(synth::Renderer& renderer);

// Writes the sound to a WAV file through a temporary file in its folder and a rename.
Outcome write_wav(const std::filesystem::path& wav, synth::Renderer& renderer);

} // namespace tonbrix::tonegen
