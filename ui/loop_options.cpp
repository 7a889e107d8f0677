#include "loop_options.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

namespace tonbrix {

// Outline only: its controls exist so that the editor can prepare the dialog.
Form2::Form2() : Form(WindowId::Form2) {
    Label1 = new QLabel(area());
    Text1 = new QLineEdit(area());
    Option1 = new QRadioButton(area());
    Option2 = new QRadioButton(area());
    Option3 = new QRadioButton(area());
    Option3->setChecked(true);
    Command1 = new QPushButton(area());
    Command2 = new QPushButton(area());
    mnustagopts = new QMenu(this);
    mnustagger = new QAction(this);
    mnulooping = new QAction(this);
}

void Form2::on_load() {}
void Form2::on_unload() {}

} // namespace tonbrix
