#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

namespace tonbrix {

// A window's own title bar, for a platform where the toolkit would draw one with buttons the
// window must not have (a Wayland compositor without title bars of its own: there Qt's always
// offers maximise). It shows the window's title and only the buttons its border gives; a
// press elsewhere on it moves the window, as the compositor moves it.
class TitleBar : public QWidget {
    Q_OBJECT
public:
    TitleBar(QWidget& window, bool minimize, bool close_box);

    // Whether windows of this run draw their own title bar.
    static bool wanted();

    // For the windows that do not draw one (the toolkit's boxes and choosers, our dialogs):
    // a compositor may maximise any of them, and ends a client whose window then keeps another
    // size. A window of fixed size is let grow to what the compositor asks, then taken back to
    // its own size. Watches every window of the program; nothing where no title bar is wanted.
    static void keep_fixed_windows_unmaximised();
    // No window of ours stays maximised or full screen: one the window system made so returns
    // to its size, once the window system has finished making it so.
    static void unmaximise_later(QWidget& window);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QToolButton* add_button(const char* name, const QString& text, int icon);

    QLabel* caption_;
};

} // namespace tonbrix
