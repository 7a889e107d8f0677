#pragma once

// Where windows and controls lie, in the twips of their design, and the font they are laid out
// for.
#include <QFont>
#include <QRect>
#include <QString>
#include <QWidget>

namespace tonbrix {

// Window and control geometry is measured in twips, 15 to a pixel.
constexpr int twips(int value) {
    return (value + (value >= 0 ? 7 : -7)) / 15;
}

// A place on a window, or a window's on the screen, in twips.
struct Twips {
    int left;
    int top;
    int width;
    int height;
};

// The same place in pixels.
QRect pixels(Twips place);

// A control of a window, known by its name.
template <class Widget> Widget* add_control(QWidget* parent, const char* name, Twips place) {
    auto* widget = new Widget(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(pixels(place));
    return widget;
}

// "MS Sans Serif", or the platform's sans-serif face where it is missing.
QFont ms_sans_serif(double points, bool bold = false);

} // namespace tonbrix
