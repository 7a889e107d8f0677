#pragma once

#include "model/sound_effect.h"
#include "tools/launch_tool.h"
#include "ui/windows.h"

class QAction;
class QGroupBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QRadioButton;
class QTimer;

namespace tonbrix {

// The Archive Wizard: lists an archive's sounds, shows one, copies it into the editor.
class ArchiveWizard : public Window {
    Q_OBJECT
public:
    static constexpr WindowId window_id = WindowId::Form4;

    ArchiveWizard();

    // The part of path after its last folder separator.
    static QString file_name_of(const QString& path);

    // Lists the archive at path through the archive lister and shows its name. When the
    // lister fails, says why and leaves the list and the name as they were; returns whether
    // the list was filled.
    bool open_archive(const QString& path);

    // What the Loop Options dialog takes over from the sound shown.
    LoopType shown_loop_type() const;
    QString shown_loop_iterations() const;

    QLabel* archive_caption;
    QLabel* archive_name_label;
    QLabel* sound_caption;
    QLabel* sound_name_label;
    QListWidget* sound_list;
    QLabel* sound_count_caption;
    QLabel* sound_count_label;
    QGroupBox* menu_rule;
    QGroupBox* sound_data_frame;
    QGroupBox* main_values_frame;
    QLabel* start_frequency_caption;
    QLabel* start_frequency_label;
    QLabel* delay_caption;
    QLabel* delay_label;
    QLabel* variance_caption;
    QLabel* variance_label;
    QLabel* num_notes_caption;
    QLabel* num_notes_label;
    QLabel* pause_caption;
    QLabel* pause_label;
    QRadioButton* ascend_option;  // Ascend
    QRadioButton* descend_option; // Descend
    QGroupBox* loop_frame;
    QRadioButton* wave_option;    // Wave
    QRadioButton* stagger_option; // Stagger
    QRadioButton* normal_option;  // Normal
    QLabel* loop_iterations_caption;
    QLabel* loop_iterations_label;
    QLabel* stagger_caption;
    QLabel* stagger_iterations_caption;
    QLabel* stagger_iterations_label;
    QLabel* stagger_variance_caption;
    QLabel* stagger_variance_label;
    QPushButton* play_button; // PLAY
    QPushButton* edit_button; // EDIT
    QTimer* editor_watch_timer;

    QAction* load_archive_item;
    QAction* create_archive_item;
    QAction* exit_item;
    QAction* edit_sound_item;
    QMenu* play_menu;
    QAction* play_all_item;
    QAction* play_selected_item;
    QAction* help_item;

private:
    enum class Mode { Play = 0, Edit = 1 };

    void create_controls();
    void create_menus();

    // Lists the archive at path; see open_archive.
    bool list_archive(const QString& path);
    void load_archive_command();
    void sound_selected();
    // Shows the sound of the list's row; says why and changes nothing when it cannot be read.
    bool show_listed_sound(int row);
    // Returns false, having said so, when no sound is selected.
    bool copy_to_editor(Mode mode);
    void play_command();
    void tick();

    ToolProcess lister_;
    // The list row whose sound the labels show, -1 when it is not in the list.
    int shown_row_ = -1;
};

} // namespace tonbrix
