#pragma once

#include "base/result.h"
#include "files/replace_file.h"
#include "model/sound_line.h"
#include "tools/launch_tool.h"
#include "ui/export_progress.h"
#include "ui/sound_history.h"
#include "ui/windows.h"

#include <array>
#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;

namespace tonbrix {

class SoundCommands;
class SoundPictureWindow;
class ToolProgress;

// The sound editor, the program's main window: five fields, the direction, the status line
// and the commands.
class EditorWindow : public Window {
    Q_OBJECT
public:
    static constexpr WindowId window_id = WindowId::Form1;

    EditorWindow();
    ~EditorWindow() override;

    void on_load() override;
    void on_unload() override;

    // The sound being edited.
    const SoundEffect& sound() const { return sound_; }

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
    void set_sound_name(const QString& name) { sound_name_ = name; }
    // The sound line of the sound Play started, while it plays; empty when none plays.
    const std::string& playing_line() const { return playing_line_; }

    // A file named on the command line or in Open Recent: an archive (.tna) opens in the
    // Archive Wizard, any other file is loaded as File > Load loads a sound, but for the
    // wizard, which stays enabled.
    void open_file(const QString& path);
    // Tests the fields as Play does, asks for a sound file (WAV, FLAC or Ogg Vorbis) and its
    // options, and has the synthesizer write there what Play would play. The editor does not
    // wait for it; a failure is shown later, and ending the editor asks whether to finish it.
    void export_sound();
    // The program's one export at a time, Export Sound's or the wizard's Export All Sounds'.
    SoundExport& sound_export() { return sound_export_; }

    // The sound line Play would write now: the five fields as typed, the rest from the sound.
    std::string sound_line();
    // Why Play would refuse the fields now, naming the first field at fault by its caption
    // ("Starting Frequency is empty"); empty when all five convert.
    QString field_problem() const;

    // Starts the archive builder without waiting; its later failure is shown here.
    // Returns the reason when it cannot be started.
    Status start_archive_builder();
    bool archive_builder_running() const { return archive_builder_.running(); }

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
    // A typed value of the sound, as Play and Save test it.
    struct NumberField;

    void create_controls();
    void create_menus();
    // The five fields in the order Play tests them.
    std::array<NumberField, 5> number_fields() const;
    // The direction options' handlers store it.
    void set_direction(Direction direction);

    void check_fields(int& play_result);
    // The five fields' texts as typed.
    SoundTexts field_texts() const;
    // Writes the sound line; returns the reason when the file cannot be written.
    Status write_sound(const QString& path, Durability durability, Origin origin);
    void save_command();
    void load_command();
    // File > Load prepares the hidden Loop Options through its wizard branch, which disables a
    // visible Archive Wizard until the next of Loop Options, Stagger or About closes. Open
    // Recent, a drop and the command line are ours, not File > Load: they keep the wizard
    // enabled.
    enum class LoadedBy { load_menu, other };
    void load_sound_file(const QString& path, LoadedBy loaded_by);
    void open_in_wizard(const QString& archive);
    void exit_command();
    void samples_command();
    void show_tool_failure(const QString& reason);
    // The sound that played has ended or been stopped.
    void end_playing();

    // What an undo step puts back, and putting it back as a person would set it.
    EditorState state() const;
    void show_state(const EditorState& state);
    // A whole new sound, shown as one undo step of the command.
    void show_new_sound(const QString& command, const EditorState& state);
    // The sound the fields and the sound object make, or nothing, having said why, when a field
    // is empty or does not convert.
    std::optional<SoundLine> typed_sound();
    void create_edit_commands(QMenu* edit);
    void fill_recent_menu();
    // A file dropped on the editor: a sound loads, an archive opens in the Archive Wizard.
    void open_dropped(const QString& path);

    QLabel* start_frequency_caption_;
    QLineEdit* start_frequency_field_;
    QLabel* num_notes_caption_;
    QLineEdit* num_notes_field_;
    QLabel* variance_caption_;
    QLineEdit* variance_field_;
    QLabel* delay_caption_;
    QLineEdit* delay_field_;
    QLabel* pause_caption_;
    QLineEdit* pause_field_;
    QRadioButton* ascend_option_;
    QRadioButton* descend_option_;
    QLabel* looping_status_label_;
    QPushButton* loop_options_button_;
    QPushButton* play_button_;
    QPushButton* exit_button_;

    QAction* stagger_item_;
    QMenu* recent_menu_;

    SoundEffect sound_;
    // Not one of the registry's windows: a tool window of the editor's, made when first asked for.
    QPointer<SoundPictureWindow> sound_picture_;
    bool complete_ = false;
    QString sound_name_;
    ToolProcess synthesizer_;
    ToolProgress* play_progress_; // where the synthesizer tells how far the sound is heard
    std::string playing_line_;
    ToolProcess archive_builder_;
    SoundExport sound_export_;
    SoundHistory* history_;
    // Copy, Paste, Random, Mutate, Generate, Keep and Play on Change.
    SoundCommands* sound_commands_;
};

} // namespace tonbrix
