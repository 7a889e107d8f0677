#pragma once

#include "base/result.h"
#include "ui/windows.h"

#include <QColor>
#include <QPixmap>

#include <optional>

namespace tonbrix {

// A picture box or an image control: an optional background colour under an optional picture.
class Picture : public QWidget {
    Q_OBJECT

public:
    enum class Fit {
        natural,   // at its natural size from the top-left corner; the control keeps its size
        stretch,   // stretched to the control's size
        auto_size, // at its natural size, and the control takes the picture's size
    };

    explicit Picture(QWidget* parent) : QWidget(parent) {}

    void set_background(const QColor& colour);
    void set_picture(const QPixmap& picture, Fit fit = Fit::natural);
    const QPixmap& picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QColor> background_;
    QPixmap picture_;
    Fit fit_ = Fit::natural;
};

// An invisible rectangle that takes left clicks. Tab reaches it as a link, marked while it
// has the keyboard, and Return or Space press it as a click does; the mouse does not take
// the keyboard to it.
class Hotspot : public QWidget {
    Q_OBJECT
public:
    explicit Hotspot(QWidget* parent);

    void press() { emit clicked(); }

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool pressed_ = false;
    bool marked_ = false; // reached by the keyboard
};

// The help window: a sidebar of topics beside a page area showing the cover or one page.
// Its fourteen hotspots over the sidebar's labels are found by their names.
class HelpWindow : public Window {
    Q_OBJECT
public:
    static constexpr WindowId window_id = WindowId::Form7;

    HelpWindow();

private:
    void show_cover();
    void show_page(const QString& store_page);

    Picture* page_picture_;  // the page shown
    Picture* cover_picture_; // the cover, above the page
};

// The store of help pages, never shown: each page is kept under the name of the image that
// carries it.
class HelpPageStore : public Window {
    Q_OBJECT
public:
    static constexpr WindowId window_id = WindowId::Form8;

    HelpPageStore();

    // A page, and what a screen reader reads of it: its heading, and the text below it.
    struct Page {
        QPixmap picture;
        QString heading;
        QString text;
    };
    // The reason when the store holds no page of the name.
    Result<Page> page(const QString& name) const;
};

} // namespace tonbrix
