#include "archive_make.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tonbrix {

// Outline only, until the dialog is built.
Form6::Form6() : Form(WindowId::Form6) {
    Label1 = new QLabel(area());
    Text1 = new QLineEdit(area());
    Command1 = new QPushButton(area());
    Command2 = new QPushButton(area());
}

} // namespace tonbrix
