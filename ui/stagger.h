#pragma once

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

    QLabel* iterations_label;
    QLineEdit* iterations_field;
    QLabel* variance_label;
    QLineEdit* variance_field;
    QPushButton* ok_button;     // OK
    QPushButton* cancel_button; // Cancel

private:
    void ok_command();
    void cancel_command();
};

} // namespace tonbrix
