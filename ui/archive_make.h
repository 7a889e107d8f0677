#pragma once

#include "ui/windows.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tonbrix {

// Archive Make: names a new archive and starts the archive builder on it.
class ArchiveMakeDialog : public Window {
    Q_OBJECT
public:
    static constexpr WindowId window_id = WindowId::Form6;

    ArchiveMakeDialog();

    QLabel* prompt_label;
    QLineEdit* name_field;
    QPushButton* create_button; // Create
    QPushButton* cancel_button; // Cancel

private:
    void create_command();
    void close_dialog();
};

} // namespace tonbrix
