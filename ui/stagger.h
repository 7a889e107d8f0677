#pragma once

#include "model/sound_effect.h"
#include "ui/windows.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tonbrix {

// Stagger: the stagger iterations and the stagger variance factor.
class StaggerDialog : public Window {
    Q_OBJECT
public:
    static constexpr WindowId window_id = WindowId::Form3;

    StaggerDialog();

    void on_load() override;
    void on_unload() override;

    // Shows a loaded sound's stagger values.
    void show_stagger(Integer iterations, double variance);

    QLabel* iterations_label;
    QLineEdit* iterations_field;
    QLabel* variance_label;
    QLineEdit* variance_field;
    QPushButton* ok_button;
    QPushButton* cancel_button;

private:
    void ok_command();
    void cancel_command();
};

} // namespace tonbrix
