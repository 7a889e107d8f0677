#pragma once

#include "model/sound_effect.h"
#include "ui/windows.h"

#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;

namespace tonbrix {

// Loop Options: the loop type and the number of iterations.
class LoopOptionsDialog : public Window {
    Q_OBJECT
public:
    static constexpr WindowId window_id = WindowId::Form2;

    LoopOptionsDialog();

    void on_load() override;
    void on_unload() override;

    QLabel* iterations_label;
    QLineEdit* iterations_field;
    QRadioButton* wave_option;    // Wave
    QRadioButton* stagger_option; // Stagger
    QRadioButton* normal_option;  // Normal
    QPushButton* ok_button;       // OK
    QPushButton* cancel_button;   // CANCEL

    QMenu* options_menu;
    QAction* stagger_item;
    QAction* looping_item;

protected:
    // Text1's focus lost.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void create_controls();
    void create_menu();

    void fill_from_wizard();
    void fill_from_sound();
    void set_options_enabled(bool enabled);
    // The value of Text1, or nothing when it is not a whole number that fits an Integer.
    std::optional<Integer> iterations() const;

    void wave_or_normal_selected();
    void stagger_selected();
    void open_stagger();
    void looping_command();
    void iterations_changed(const QString& text);
    void ok_command();
    void cancel_command();

    // What CANCEL puts back: the dialog as it was created.
    bool saved_wave = false;
    bool saved_stagger = false;
    bool saved_normal = false;
    Integer saved_iterations = 0;
    QString saved_looping_caption;
    QString saved_stagger_menu;
};

} // namespace tonbrix
