#pragma once

#include "model/sound_effect.h"
#include "ui/windows.h"

class QLabel;
class QLineEdit;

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

private:
    void ok_command();
    void cancel_command();

    QLabel* iterations_caption_;
    QLineEdit* iterations_field_;
    QLabel* variance_caption_;
    QLineEdit* variance_field_;
};

} // namespace tonbrix
