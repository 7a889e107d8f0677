#pragma once

#include "base/result.h"
#include "model/sound_line.h"
#include "ui/windows.h"

#include <memory>

namespace tonbrix {

class SoundExport;

// The sound editor, the program's main window: five fields, the direction, the status line
// and the commands. The header holds what other windows may ask of it; its controls, tools
// and commands lie in its private part.
class EditorWindow : public Window {
    Q_OBJECT
public:
    static constexpr WindowId window_id = WindowId::Form1;

    EditorWindow();
    ~EditorWindow() override;

    void on_load() override;
    void on_unload() override;

    // The sound being edited.
    const SoundEffect& sound() const;

    // What other windows ask of the editor. Each sets the controls as a person would, so
    // that their handlers run: selecting the direction stores it in the sound.
    // show_sound fills the five fields, selects the direction and enables Play.
    void show_sound(const SoundTexts& texts, Direction direction);
    // These change the sound object alone; the fields stay as they are. Loop Options and
    // Stagger store their settings through set_loop and set_stagger.
    void set_sound(const SoundEffect& sound);
    void set_loop(LoopType type, Integer iterations);
    void set_stagger(Integer iterations, double variance);
    void set_looping_status(bool on);
    void enable_stagger_menu(bool enabled);

    // Tests and stores the five fields, writes snd.tmp and starts the synthesizer.
    void play_sound();
    // Stops at once the sound Play started; nothing when none plays.
    void stop_sound();
    // The name the user knows the sound by (a loaded file's, an archive member's), which a
    // sound mixer shows while it plays; empty for one without.
    void set_sound_name(const QString& name);
    // The sound line of the sound Play started, while it plays; empty when none plays.
    const std::string& playing_line() const;

    // A file named on the command line or in Open Recent: an archive (.tna) opens in the
    // Archive Wizard, any other file is loaded as File > Load loads a sound, but for the
    // wizard, which stays enabled.
    void open_file(const QString& path);
    // Tests the fields as Play does, asks for a sound file (WAV, FLAC or Ogg Vorbis) and its
    // options, and has the synthesizer write there what Play would play. The editor does not
    // wait for it; a failure is shown later, and ending the editor asks whether to finish it.
    void export_sound();
    // The program's one export at a time, Export Sound's or the wizard's Export All Sounds'.
    SoundExport& sound_export();

    // The sound line Play would write now: the five fields as typed, the rest from the sound.
    std::string sound_line() const;
    // Done when all five fields convert, else why Play would refuse them now, naming the first
    // field at fault by its caption ("Starting Frequency is empty").
    Status fields_readable() const;

    // Starts the archive builder without waiting; its later failure is shown here.
    // Returns the reason when it cannot be started.
    Status start_archive_builder();
    bool archive_builder_running() const;

    static QString looping_on() { return QStringLiteral("     Looping On"); }
    static QString looping_off() { return QStringLiteral("     Looping Off"); }

signals:
    // The sound object or one of the five fields changed, by the user or by code.
    void sound_changed();
    // How far the sound Play started has been heard, in samples of all: told every few
    // milliseconds while it plays.
    void sound_heard(std::int64_t heard, std::int64_t total);
    // The sound Play started has ended or been stopped.
    void sound_ended();

private:
    class Private;
    std::unique_ptr<Private> d_;
};

} // namespace tonbrix
