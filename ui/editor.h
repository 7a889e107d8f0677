#pragma once

#include "files/replace_file.h"
#include "model/sound_line.h"
#include "tools/launch_tool.h"
#include "ui/windows.h"

#include <memory>

class QAction;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tonbrix {

class SoundPictureWindow;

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

    // The sound being edited; it creates itself on first use.
    SoundEffect& sound();

    // What other windows ask of the editor. Each sets the controls as a person would, so
    // that their handlers run: selecting the direction stores it in the sound.
    // show_sound fills the five fields, selects the direction and enables Play.
    void show_sound(const SoundTexts& texts, Direction direction);
    void set_looping_status(bool on);
    void enable_stagger_menu(bool enabled);

    // Tests and stores the five fields, writes snd.tmp and starts the synthesizer.
    void play_sound();

    // A file named on the command line: an archive (.tna) opens in the Archive Wizard, any
    // other file is loaded as File > Load loads a sound.
    void open_file(const QString& path);
    // Asks for a sound file (WAV, FLAC or Ogg Vorbis) and has the synthesizer write there
    // what Play would play. The editor does not wait for it; a failure is shown later, and
    // the file is finished even when the editor ends first.
    void export_sound();

    // The sound line Play would write now: the five fields as typed, the rest from the sound.
    std::string sound_line();

    // Starts the archive builder without waiting; its later failure is shown here.
    // Returns the reason when it cannot be started.
    QString start_archive_builder();

    static QString looping_on() { return QStringLiteral("     Looping On"); }
    static QString looping_off() { return QStringLiteral("     Looping Off"); }

    QGroupBox* sound_frame;
    QLabel* start_frequency_label;
    QLineEdit* start_frequency_field;
    QLabel* num_notes_label;
    QLineEdit* num_notes_field;
    QLabel* variance_label;
    QLineEdit* variance_field;
    QLabel* delay_label;
    QLineEdit* delay_field;
    QLabel* pause_label;
    QLineEdit* pause_field;
    QRadioButton* ascend_option;
    QRadioButton* descend_option;
    QLabel* status_caption;
    QLabel* looping_status_label;
    QPushButton* loop_options_button;
    QPushButton* play_button;
    QPushButton* exit_button;
    QFrame* top_line;
    QFrame* middle_line;
    QFrame* bottom_line;

    QAction* load_item;
    QAction* save_item;
    QAction* samples_item;
    QAction* archive_wizard_item;
    QAction* exit_item;
    QAction* export_item;
    QAction* stagger_item;
    QAction* sound_picture_item;
    QAction* help_item;
    QAction* about_item;

private:
    void create_controls();
    void create_menus();

    void check_fields(int& play_result);
    // Play's way: the fields tested and stored, the sound line written to snd.tmp, then the
    // synthesizer started on it with the arguments.
    void synthesize(ToolProcess& synthesizer, const QStringList& arguments);
    // The five fields' texts as typed.
    SoundTexts field_texts() const;
    // Writes the sound line; returns the reason when the file cannot be written.
    QString write_sound(const QString& path, Durability durability);
    void save_command();
    void load_command();
    void load_sound_file(const QString& path);
    void open_in_wizard(const QString& archive);
    void exit_command();
    void samples_command();
    void show_tool_failure(const QString& reason);

    std::unique_ptr<SoundEffect> sound_;
    // Not one of the registry's windows: a tool window of the editor's, made when first asked for.
    QPointer<SoundPictureWindow> sound_picture_;
    bool complete_ = false;
    ToolProcess synthesizer_;
    ToolProcess archive_builder_;
    ToolProcess exporter_;
    QString export_path_; // the file being exported, or the last one
};

} // namespace tonbrix
