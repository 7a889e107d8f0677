#pragma once

#include "ui/windows.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tonbrix {

// Archive Make: names a new archive and starts the archive builder on it.
class Form6 : public Form {
    Q_OBJECT
public:
    static constexpr WindowId window_id = WindowId::Form6;

    Form6();

    QLabel* Label1;
    QLineEdit* Text1;
    QPushButton* Command1; // Create
    QPushButton* Command2; // Cancel

private:
    void create_command();
    void close_dialog();
};

} // namespace tonbrix
