#pragma once

#include "base/result.h"
#include "synth/renderer.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tonbrix::tonegen {

inline constexpr const char* program_name = "tonegen";

enum class Action {
    play,       // on the default audio device
    write_file, // in the format its name's extension gives
    write_wav,  // as WAV, whatever its name
    speaker,    // on the PC speaker's input event device
    picture,    // draw the notes as an SVG picture
    help,
    version,
};

struct Command {
    Action action = Action::play;
    std::filesystem::path sound;
    // The file to write, "-" for standard output; the speaker's device, empty to look for it.
    std::filesystem::path output;
};

Result<Command> parse_arguments(const std::vector<std::string>& arguments);

extern const char* const usage;

// Sets the stop flag on SIGINT, SIGTERM and SIGHUP instead of ending the program mid-write.
void catch_stop_signals();
// The signal that asked us to stop, or 0. Whatever was under way then fails with stopped(),
// and the program ends by end_by_stop_signal(), as the signal would have ended it.
int stop_signal();
Failure stopped();
[[noreturn]] void end_by_stop_signal();
// A stop signal makes the descriptor non-blocking, so that a write waiting for a reader that
// has stopped reading (a pipe, a FIFO) returns; end_by_stop_signal() puts it back.
void interrupt_writes_on_stop(int fd);
// Writes all the bytes; a stop signal ends it between writes, and cuts a blocked one short.
Status write_all(int fd, std::string_view bytes);

// For the PC speaker, which must fall silent while we are suspended: SIGTSTP, SIGTTIN and
// SIGTTOU set a flag instead, and suspend_until_continued() stops the program until SIGCONT.
void catch_suspend_signals();
bool suspend_requested();
void suspend_until_continued();

// Plays the sound on the default audio device and returns when it has been heard in full; a
// sound mixer shows the title as the stream's name.
Status play(synth::Renderer& renderer, const std::string& title);

// Writes the sound to a file through a temporary file in its folder and a rename, or as WAV to
// standard output for "-". The format is WAV when wav_only, else the one the name's extension
// gives (.wav, .flac, .ogg).
Status write_sound_file(const std::filesystem::path& path, bool wav_only,
                        synth::Renderer& renderer);

// Plays the sound's notes as tones on a PC speaker's input event device, timed as the renderer
// times them; an empty device is looked for under /dev/input/by-path.
Status play_on_speaker(const std::filesystem::path& device, const SoundLine& sound);

// Writes the picture of the sound as SVG, atomically, or to standard output for "-".
Status write_picture(const std::filesystem::path& path, const SoundLine& sound);

} // namespace tonbrix::tonegen
