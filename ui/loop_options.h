#pragma once

#include "model/sound_effect.h"
#include "ui/options.h"
#include "ui/windows.h"

#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tonbrix {

// Loop Options: the loop type and the number of iterations.
class LoopOptionsDialog : public Window {
    Q_OBJECT
public:
    static constexpr WindowId window_id = WindowId::Form2;

    LoopOptionsDialog();

    void on_load() override;
    void on_unload() override;

    // Shows a loaded sound's loop setting. A Stagger sound has its stagger values already:
    // selecting Stagger for it opens no Stagger dialog. Another loop type changes no option.
    void show_loop(LoopType type, Integer iterations);
    // The Stagger dialog was cancelled: the loop type goes back to Normal.
    void stagger_cancelled();

protected:
    // The iterations field's focus lost.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void create_controls();
    void create_menu();

    void fill_from_wizard();
    void fill_from_sound();
    void set_options_enabled(bool enabled);
    // Selects the option of a loop type, Stagger without opening the Stagger dialog; another
    // loop type changes nothing.
    void select_loop_type(LoopType type);
    // The iterations field's value, or nothing when it is not a whole number that fits an Integer.
    std::optional<Integer> iterations() const;

    void wave_or_normal_selected();
    void stagger_selected();
    void open_stagger();
    void looping_command();
    void iterations_changed(const QString& text);
    void ok_command();
    void cancel_command();

    // What CANCEL puts back: the dialog as it was created.
    bool saved_wave_ = false;
    bool saved_stagger_ = false;
    bool saved_normal_ = false;
    Integer saved_iterations_ = 0;
    QString saved_looping_caption_;
    bool saved_stagger_menu_ = false;

    // Set while code selects Stagger for a sound that has its stagger values already.
    bool stagger_dialog_suppressed_ = false;

    QLabel* iterations_caption_;
    QLineEdit* iterations_field_;
    LoopTypeOptions loop_type_options_;
    QPushButton* ok_button_;
    QPushButton* cancel_button_;
    QAction* stagger_item_;
    QAction* looping_item_;
};

} // namespace tonbrix
