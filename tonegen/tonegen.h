#pragma once

#include "base/result.h"
#include "base/sound_formats.h"
#include "files/replace_file.h"
#include "model/sound_line.h"
#include "synth/renderer.h"
#include "tonegen/wav_file.h"

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tonbrix::tonegen {

inline constexpr const char* program_name = "tonegen";

enum class Action {
    play,       // on the default audio device
    write_file, // in the format --type or its name's extension gives; a folder takes them all
    write_wav,  // as WAV, whatever its name
    speaker,    // on the PC speaker's input event device
    picture,    // draw the notes as an SVG picture
    notes,      // the note schedule as data
    help,
    version,
};

enum class NotesFormat { csv, json, beep, c, midi };

// Each notes format by the name --notes takes, in the enum's order.
inline constexpr std::array<std::string_view, 5> notes_format_names{"csv", "json", "beep", "c",
                                                                    "midi"};

inline constexpr std::string_view name_of(NotesFormat format) {
    return notes_format_names[static_cast<std::size_t>(format)];
}

// What a written sound file holds; the defaults give the very bytes playback plays.
struct OutputFormat {
    int rate = synth::sample_rate;
    SampleDepth depth = SampleDepth::pcm16;
    double peak = synth::standard_peak; // of full scale
};

struct Command {
    Action action = Action::play;
    // A file, "-" for standard input, or ARCHIVE:NAME for one sound of an archive.
    std::string sound;
    // The file or folder to write, "-" for standard output; the speaker's device, empty to look
    // for it.
    std::filesystem::path output;
    std::optional<SoundFileType> type; // --type
    OutputFormat format;
    std::optional<int> progress; // --progress: the descriptor told how far the files are
    NotesFormat notes = NotesFormat::csv;
};

Result<Command> parse_arguments(const std::vector<std::string>& arguments);

// The text of --help, made only when it is asked for.
std::string usage();

// A sound as tonegen reads it, with the name a file written for it takes.
struct NamedSound {
    std::string name;
    SoundLine line;
};

// The sounds the command names: one, or every sound of an archive when whole_archive may be;
// and whether they are a whole archive's.
struct ReadSounds {
    std::vector<NamedSound> sounds;
    bool whole_archive = false;
};
Result<ReadSounds> read_sounds(const std::string& operand, bool whole_archive);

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

// Plays the sound on the default audio device, at 44100 Hz and 16 bits, and returns when it
// has been heard in full; a sound mixer shows the title as the stream's name.
Status play(const SoundLine& sound, const std::string& title);

// Writes the sound as a file of the type, through a temporary file in its folder and a
// rename, or to standard output for "-"; a file tonegen names itself is never written through
// a link.
Status write_sound_file(const std::filesystem::path& path, SoundFileType type,
                        const SoundLine& sound, const OutputFormat& format,
                        Origin origin = Origin::chosen);

// A sound and the file it is written to.
struct SoundFile {
    std::filesystem::path path;
    const SoundLine* sound;
};

// Writes each sound as a file of the type, all of them or none: each is written whole beside
// its name under a temporary one, and they take their names together once all are written.
// A failure or a stop signal leaves every file as it was and makes none. Who named them
// decides whether a link in their place is followed, as for one file.
Status write_sound_files(std::span<const SoundFile> files, SoundFileType type,
                         const OutputFormat& format, Origin origin);

// Plays the sound's notes as tones on a PC speaker's input event device, timed as the renderer
// times them; an empty device is looked for under /dev/input/by-path.
Status play_on_speaker(const std::filesystem::path& device, const SoundLine& sound);

// Writes the picture of the sound as SVG, atomically, or to standard output for "-".
Status write_picture(const std::filesystem::path& path, const SoundLine& sound);

// Writes the note schedules of the sounds to standard output in the format: one sound's, or
// every sound's of a whole archive, named.
Status write_notes(NotesFormat format, std::span<const NamedSound> sounds, bool whole_archive);

} // namespace tonbrix::tonegen
