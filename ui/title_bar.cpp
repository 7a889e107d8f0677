#include "ui/title_bar.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

namespace tonbrix {

TitleBar::TitleBar(QWidget& window, bool minimize, bool close_box)
    : QWidget(&window), caption_(new QLabel(window.windowTitle(), this)) {
    setObjectName(QStringLiteral("title_bar"));
    caption_->setAlignment(Qt::AlignCenter);
    QFont bold = caption_->font();
    bold.setBold(true);
    caption_->setFont(bold);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 3, 3, 3);
    layout->setSpacing(2);
    layout->addWidget(caption_, 1);
    connect(&window, &QWidget::windowTitleChanged, caption_, &QLabel::setText);
    if (minimize)
        connect(
            add_button("minimize_button", QStringLiteral("Minimise"), QStyle::SP_TitleBarMinButton),
            &QToolButton::clicked, &window, &QWidget::showMinimized);
    if (close_box)
        connect(add_button("close_button", QStringLiteral("Close"), QStyle::SP_TitleBarCloseButton),
                &QToolButton::clicked, &window, &QWidget::close);
    setFixedHeight(qMax(caption_->sizeHint().height(), 16) + 12);
}

bool TitleBar::wanted() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

namespace {

bool of_fixed_size(const QWidget& widget) {
    return widget.isWindow() && widget.minimumSize() == widget.maximumSize();
}

// The window system clamps a window to the limits its widget gives it, so a fixed one could
// never take the size a maximised state demands. The widget keeps its limits (a dialog sets
// them again as it is shown or laid out); the window's are lifted.
void lift_limit(QWindow& window) {
    if (window.minimumSize() == window.maximumSize())
        window.setMaximumSize(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}

class FixedWindowsUnmaximised : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        const QEvent::Type type = event->type();
        // Before anything can ask to maximise it: once it is exposed, a window's widget has
        // set its limits for its first showing.
        if (type == QEvent::Expose) {
            if (auto* window = qobject_cast<QWindow*>(object))
                lift_limit(*window);
            return false;
        }
        if (type != QEvent::LayoutRequest && type != QEvent::Resize &&
            type != QEvent::WindowStateChange)
            return false;
        auto* widget = qobject_cast<QWidget*>(object);
        if (!widget || !of_fixed_size(*widget))
            return false;
        const QPointer<QWidget> window = widget;
        if (type != QEvent::WindowStateChange) {
            // Limits set again later, once the widget has set them.
            QTimer::singleShot(0, widget, [window] {
                if (window && window->windowHandle() && of_fixed_size(*window))
                    lift_limit(*window->windowHandle());
            });
        } else {
            TitleBar::unmaximise_later(*widget);
        }
        return false;
    }
};

} // namespace

void TitleBar::unmaximise_later(QWidget& window) {
    static constexpr Qt::WindowStates refused = Qt::WindowMaximized | Qt::WindowFullScreen;
    if (window.windowState() & refused)
        QTimer::singleShot(0, &window,
                           [&window] { window.setWindowState(window.windowState() & ~refused); });
}

void TitleBar::keep_fixed_windows_unmaximised() {
    static QPointer<QObject> installed;
    if (installed || !wanted())
        return;
    installed = new FixedWindowsUnmaximised(qApp);
    qApp->installEventFilter(installed);
}

QToolButton* TitleBar::add_button(const char* name, const QString& text, int icon) {
    auto* button = new QToolButton(this);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(style()->standardIcon(static_cast<QStyle::StandardPixmap>(icon)));
    button->setToolTip(text);
    button->setAccessibleName(text);
    button->setAutoRaise(true);
    // The keyboard stays with the window's controls, as with a title bar drawn elsewhere.
    button->setFocusPolicy(Qt::NoFocus);
    layout()->addWidget(button);
    return button;
}

void TitleBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && window()->windowHandle())
        window()->windowHandle()->startSystemMove();
}

void TitleBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(rect().bottomLeft(), rect().bottomRight());
}

} // namespace tonbrix
