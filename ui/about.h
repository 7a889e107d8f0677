#pragma once

#include "ui/windows.h"

class QLabel;
class QPushButton;

namespace tonbrix {

// The About window.
class Form5 : public Form {
    Q_OBJECT
public:
    static constexpr WindowId window_id = WindowId::Form5;

    Form5();

    void on_load() override;
    void on_unload() override;

    QLabel* Label1;
    QPushButton* Command1;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tonbrix
