#pragma once

#include <QComboBox>
#include <QString>

class QWidget;

namespace tonbrix {

// How a screen reader sees our own kinds of widget: a window of ours as a frame, or as a
// dialog when it is one; a help hotspot as a link it can press; a picture with a name as an
// image; a NamedComboBox by its name. Called once, before the first window is made.
void install_accessible_kinds();

// A combo box that a screen reader names by its accessible name, "Format", where Qt would
// name it by the value it shows, "FLAC"; the value is read as its value.
class NamedComboBox : public QComboBox {
    Q_OBJECT
public:
    NamedComboBox(QWidget* parent, const QString& name);
};

// How wide a window must be for the window manager to show its whole title: the title in a
// bold title-bar face of 11 points or more, and room for a title bar's buttons.
int title_bar_width(const QString& title);

} // namespace tonbrix
