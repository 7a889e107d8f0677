#include "stagger.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tonbrix {

// Outline only: its controls exist so that the editor can prepare the dialog.
Form3::Form3() : Form(WindowId::Form3) {
    Label1 = new QLabel(area());
    Text1 = new QLineEdit(area());
    Label2 = new QLabel(area());
    Text2 = new QLineEdit(area());
    Command1 = new QPushButton(area());
    Command2 = new QPushButton(area());
}

void Form3::on_load() {}
void Form3::on_unload() {}

} // namespace tonbrix
