#pragma once

#include "ui/windows.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tonbrix {

// Stagger: the stagger iterations and the stagger variance factor.
class Form3 : public Form {
    Q_OBJECT
public:
    static constexpr WindowId window_id = WindowId::Form3;

    Form3();

    void on_load() override;
    void on_unload() override;

    QLabel* Label1;
    QLineEdit* Text1;
    QLabel* Label2;
    QLineEdit* Text2;
    QPushButton* Command1; // OK
    QPushButton* Command2; // Cancel

private:
    void ok_command();
    void cancel_command();
};

} // namespace tonbrix
