#include "archive_wizard.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace tonbrix {

// Outline only, until the wizard is built.
Form4::Form4() : Form(WindowId::Form4) {
    for (QLabel** label : {&Label22, &Label23, &Label20, &Label21, &Label11, &Label12, &Label2,
                           &Label13, &Label9,  &Label14, &Label8,  &Label15, &Label3,  &Label16,
                           &Label10, &Label17, &Label1,  &Label4,  &Label7,  &Label6,  &Label18,
                           &Label5,  &Label19})
        *label = new QLabel(area());
    List1 = new QListWidget(area());
    for (QGroupBox** frame : {&Frame4, &Frame2, &Frame1, &Frame3})
        *frame = new QGroupBox(area());
    for (QRadioButton** option : {&Option1, &Option2, &Option5, &Option4, &Option3})
        *option = new QRadioButton(area());
    Command1 = new QPushButton(area());
    Command2 = new QPushButton(area());
    Timer1 = new QTimer(this);
    for (QAction** action : {&mnuloadarch, &mnucreate, &mnuexit, &mnueditsound, &mnuplayall,
                             &mnuplayselected, &mnuhlp})
        *action = new QAction(this);
    mnuplay = new QMenu(this);
}

void Form4::break_filestring(const QString& src, QString& newstring) {
    newstring = src.section(QLatin1Char('/'), -1);
}

bool Form4::get_arc_data(const QString&) { return false; }

} // namespace tonbrix
