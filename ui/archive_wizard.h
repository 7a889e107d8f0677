#pragma once

#include "launch/launch_tool.h"
#include "model/sound_effect.h"
#include "ui/options.h"
#include "ui/windows.h"

#include <vector>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QRadioButton;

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
    // lister fails, says why and leaves the list and the name as they were.
    void open_archive(const QString& path);

    // What the Loop Options dialog takes over from the sound shown.
    LoopType shown_loop_type() const;
    QString shown_loop_iterations() const;

private:
    enum class Mode { play = 0, edit = 1 };

    void create_controls();
    void create_menus();

    // Lists the archive at path; see open_archive. The reason when the list was not filled.
    Status list_archive(const QString& path);
    void load_archive_command();
    // Every sound of the archive shown, as the archive holds it, into a folder as NAME.EXT.
    void export_all_command();
    void sound_selected();
    // Shows the sound of the list's row; changes nothing, and gives the reason, when it cannot
    // be read.
    Status show_listed_sound(int row);
    // Says so when no sound is selected, and copies nothing.
    void copy_to_editor(Mode mode);
    void play_command();
    void tick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* archive_name_label_;
    QLabel* sound_name_label_;
    QListWidget* sound_list_;
    QLabel* sound_count_label_;
    QLabel* start_frequency_label_;
    QLabel* delay_label_;
    QLabel* variance_label_;
    QLabel* num_notes_label_;
    QLabel* pause_label_;
    QRadioButton* ascend_option_;
    QRadioButton* descend_option_;
    LoopTypeOptions loop_type_options_;
    QLabel* loop_iterations_label_;
    QLabel* stagger_iterations_label_;
    QLabel* stagger_variance_label_;

    // A screen reader reads each value after its caption: "Starting Frequency 350".
    struct CaptionedValue {
        QLabel* caption;
        QLabel* value;
        QString context = {}; // before the caption, where two captions read alike
    };
    std::vector<CaptionedValue> captioned_values_;
    void name_values();

    ToolProcess lister_;
    QString archive_path_; // of the archive listed; empty before the first

    // The list row whose sound the labels show, -1 when it is not in the list.
    int shown_row_ = -1;
    // Whether the list's selection changed, and so showed its sound, since the mouse was last
    // pressed on it.
    bool selection_shown_by_press_ = false;
};

} // namespace tonbrix
