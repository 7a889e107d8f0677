#pragma once

#include "ui/windows.h"

class QLineEdit;

namespace tonbrix {

// Archive Make: names a new archive and starts the archive builder on it.
class ArchiveMakeDialog : public Window {
    Q_OBJECT
public:
    static constexpr WindowId window_id = WindowId::Form6;

    ArchiveMakeDialog();

private:
    void create_command();
    void close_dialog();

    QLineEdit* name_field_;
};

} // namespace tonbrix
