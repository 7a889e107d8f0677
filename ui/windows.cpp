#include "ui/windows.h"

#include "ui/accessible.h"
#include "ui/geometry.h"
#include "ui/keyboard.h"
#include "ui/title_bar.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tonbrix {

Window::Window(WindowId id) : QWidget(nullptr), id_(id), area_(new QWidget(this)) {
    install_accessible_kinds();
    area_->setObjectName(QStringLiteral("area"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(area_);
}

void Window::set_up_window(const QString& caption, Border border, Twips place) {
    setWindowTitle(caption);
    close_box_ = border.close_box;
    Qt::WindowFlags flags =
        (border.in_taskbar ? Qt::Window : Qt::Tool) | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (border.close_box || border.minimize)
        flags |= Qt::WindowSystemMenuHint;
    if (border.close_box)
        flags |= Qt::WindowCloseButtonHint;
    if (border.minimize)
        flags |= Qt::WindowMinimizeButtonHint;
    // Where the toolkit's own title bar would offer maximise, a fixed window draws its own.
    const bool own_title_bar = !border.sizable && TitleBar::wanted();
    if (own_title_bar) {
        // Alone: with a button hint Qt would give the window a frame again.
        flags = (flags & Qt::WindowType_Mask) | Qt::FramelessWindowHint;
        title_bar_ = new TitleBar(*this, border.minimize, border.close_box);
        // Above the menu bar, which therefore lies in the layout as any widget does.
        auto* box = static_cast<QVBoxLayout*>(layout());
        if (menu_bar_) {
            box->setMenuBar(nullptr);
            box->insertWidget(0, menu_bar_);
        }
        box->insertWidget(0, title_bar_);
    }
    setWindowFlags(flags);
    const QRect pixel_place = pixels(place);
    if (border.sizable) {
        area_->setMinimumSize(0, 0);
        resize(pixel_place.width(),
               pixel_place.height() + (menu_bar_ ? menu_bar_->sizeHint().height() : 0));
    } else {
        area_->setFixedSize(pixel_place.size());
        // A compositor may maximise any window, and ends a client whose window then keeps
        // another size: there the window may grow, its controls keeping their places, until
        // changeEvent has it back at its own size.
        layout()->setSizeConstraint(own_title_bar ? QLayout::SetMinimumSize
                                                  : QLayout::SetFixedSize);
    }
    move(pixel_place.topLeft());
}

QMenuBar* Window::menu_bar() {
    if (!menu_bar_) {
        menu_bar_ = new QMenuBar(this);
        menu_bar_->setNativeMenuBar(false);
        if (title_bar_)
            static_cast<QVBoxLayout*>(layout())->insertWidget(1, menu_bar_);
        else
            layout()->setMenuBar(menu_bar_);
    }
    return menu_bar_;
}

QMenu* Window::add_menu(QWidget* parent_menu, const char* name, const QString& text) {
    auto* menu = new QMenu(text, parent_menu);
    menu->setObjectName(QString::fromLatin1(name));
    parent_menu->addAction(menu->menuAction());
    return menu;
}

QAction* Window::add_menu_item(QWidget* menu, const char* name, const QString& text) {
    auto* action = new QAction(text, this);
    action->setObjectName(QString::fromLatin1(name));
    menu->addAction(action);
    return action;
}

void Window::closeEvent(QCloseEvent* event) {
    // The registry discards windows itself; a close request comes from the user's close box.
    event->ignore();
    if (close_box_ && isEnabled())
        windows().unload(id_);
}

void Window::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        TitleBar::unmaximise_later(*this);
}

void Window::keyPressEvent(QKeyEvent* event) {
    if (!click_focused_button(*this, *event))
        QWidget::keyPressEvent(event);
}

Windows::Windows() : on_end_([] { QCoreApplication::quit(); }) {
    TitleBar::keep_fixed_windows_unmaximised();
}

Windows& Windows::instance() {
    static Windows registry;
    return registry;
}

void Windows::show_window(Window& window) {
    auto* active = qobject_cast<Window*>(QApplication::activeWindow());
    if (active && active != &window)
        window.opener_ = active;
    window.show();
    window.raise();
    window.activateWindow();
    std::erase_if(shown_, [&](const QPointer<Window>& f) { return !f || f == &window; });
    shown_.emplace_back(&window);
}

namespace {

// A discarded window is gone at once for the program, though Qt deletes it later: its timers
// must not tick in the meantime.
void retire(Window* window) {
    for (QTimer* timer : window->findChildren<QTimer*>())
        timer->stop();
    window->hide();
    window->deleteLater();
}

} // namespace

void Windows::discard(Window* window) {
    const bool was_active = window->isActiveWindow();
    retire(window);
    std::erase_if(shown_, [&](const QPointer<Window>& f) { return !f || f == window; });
    if (!was_active)
        return;
    // Without a window manager nobody else hands the keyboard on: it goes back to the window
    // that had it when this one was shown, or else to the one shown last.
    const auto takes_keyboard = [](const Window* next) {
        return next && next->isVisible() && next->isEnabled();
    };
    Window* next = window->opener_;
    for (auto it = shown_.rbegin(); !takes_keyboard(next) && it != shown_.rend(); ++it)
        next = *it;
    if (takes_keyboard(next))
        next->activateWindow();
}

void Windows::unload(WindowId id) {
    Window* window = slots_[index(id)];
    if (!window)
        return;
    window->on_unload();
    // The handler may have ended the program, discarding this window already.
    if (slots_[index(id)] != window)
        return;
    slots_[index(id)] = nullptr;
    discard(window);
}

void Windows::set_enabled(WindowId id, bool enabled) {
    Window* window = slots_[index(id)];
    if (!window || window->isEnabled() == enabled)
        return;
    // Disabling takes the focus from the window's controls; enabling gives it back to the
    // control that had it, as a person expects after closing a dialog.
    if (!enabled)
        window->focus_before_disabled_ = window->focusWidget();
    window->setEnabled(enabled);
    if (enabled && window->focus_before_disabled_)
        window->focus_before_disabled_->setFocus(Qt::OtherFocusReason);
}

bool Windows::is_visible(WindowId id) const {
    const Window* window = slots_[index(id)];
    return window && window->isVisible();
}

void Windows::end_program() {
    for (auto& slot : slots_) {
        if (Window* window = slot) {
            slot = nullptr;
            retire(window);
        }
    }
    shown_.clear();
    on_end_();
}

} // namespace tonbrix
