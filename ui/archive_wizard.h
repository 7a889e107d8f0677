#pragma once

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
class Form4 : public Form {
    Q_OBJECT
public:
    static constexpr WindowId window_id = WindowId::Form4;

    Form4();

    // The part of src after its last folder separator.
    static void break_filestring(const QString& src, QString& newstring);

    // Lists the archive at name through the archive lister. When the lister fails, says why
    // and leaves the list as it was; returns whether the list was filled.
    bool get_arc_data(const QString& name);

    QLabel* Label22;
    QLabel* Label23;
    QLabel* Label20;
    QLabel* Label21;
    QListWidget* List1;
    QLabel* Label11;
    QLabel* Label12;
    QGroupBox* Frame4;
    QGroupBox* Frame2;
    QGroupBox* Frame1;
    QLabel* Label2;
    QLabel* Label13;
    QLabel* Label9;
    QLabel* Label14;
    QLabel* Label8;
    QLabel* Label15;
    QLabel* Label3;
    QLabel* Label16;
    QLabel* Label10;
    QLabel* Label17;
    QRadioButton* Option1; // Ascend
    QRadioButton* Option2; // Descend
    QGroupBox* Frame3;
    QRadioButton* Option5; // Wave
    QRadioButton* Option4; // Stagger
    QRadioButton* Option3; // Normal
    QLabel* Label1;
    QLabel* Label4;
    QLabel* Label7;
    QLabel* Label6;
    QLabel* Label18;
    QLabel* Label5;
    QLabel* Label19;
    QPushButton* Command1; // PLAY
    QPushButton* Command2; // EDIT
    QTimer* Timer1;

    QAction* mnuloadarch;
    QAction* mnucreate;
    QAction* mnuexit;
    QAction* mnueditsound;
    QMenu* mnuplay;
    QAction* mnuplayall;
    QAction* mnuplayselected;
    QAction* mnuhlp;

private:
    enum class Mode { Play = 0, Edit = 1 };

    void create_controls();
    void create_menus();

    void load_archive_command();
    void sound_selected();
    // Shows the sound of the list's row; says why and changes nothing when it cannot be read.
    bool show_sound(int row);
    // Returns false, having said so, when no sound is selected.
    bool copy_to_editor(Mode mode);
    void play_command();
    void tick();

    ToolProcess lister_;
    // The list row whose sound the labels show, -1 when it is not in the list.
    int shown_row_ = -1;
};

} // namespace tonbrix
