#pragma once

#include "model/sound_effect.h"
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

// The sound editor, the program's main window: five fields, the direction, the status line
// and the commands.
class Form1 : public Form {
    Q_OBJECT
public:
    static constexpr WindowId window_id = WindowId::Form1;

    Form1();
    ~Form1() override;

    void on_load() override;
    void on_unload() override;

    // The sound being edited; it creates itself on first use.
    SoundEffect& sound();

    // While 1, the Loop Options dialog's Stagger option does nothing when selected.
    Integer test = 0;

    // Tests and stores the five fields, writes snd.tmp and starts the synthesizer.
    void play_sound();

    // Starts the archive builder without waiting; its later failure is shown here.
    // Returns the reason when it cannot be started.
    QString start_archive_builder();

    static QString looping_on() { return QStringLiteral("     Looping On"); }
    static QString looping_off() { return QStringLiteral("     Looping Off"); }

    QGroupBox* Frame1;
    QLabel* Label2;
    QLineEdit* startfreq;
    QLabel* Label1;
    QLineEdit* numnotes;
    QLabel* Label3;
    QLineEdit* varfactor;
    QLabel* Label4;
    QLineEdit* delay;
    QLabel* Label5;
    QLineEdit* pause;
    QRadioButton* Option1;
    QRadioButton* Option2;
    QLabel* Label7;
    QLabel* Label6;
    QPushButton* loopbut;
    QPushButton* Command1;
    QPushButton* Command2;
    QFrame* Line1;
    QFrame* Line2;
    QFrame* Line3;

    QAction* mnuopen;
    QAction* mnusave;
    QAction* mnusamples;
    QAction* mnuarch;
    QAction* mnuexit;
    QAction* mnustagger;
    QAction* mnuhlp;
    QAction* mnuabout;

private:
    void create_controls();
    void create_menus();

    void check_fields(int& play_result);
    // Writes the sound line; returns the reason when the file cannot be written.
    QString write_sound(const QString& path);
    void save_command();
    void load_command();
    void exit_command();
    void samples_command();
    void show_tool_failure(const QString& reason);

    std::unique_ptr<SoundEffect> sound_;
    bool complete_ = false;
    ToolProcess synthesizer_;
    ToolProcess archive_builder_;
};

} // namespace tonbrix
