#include "ui/windows.h"

#include "ui/controls.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QVBoxLayout>

namespace tonbrix {

Window::Window(WindowId id) : QWidget(nullptr), id_(id), area_(new QWidget(this)) {
    area_->setObjectName(QStringLiteral("area"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(area_);
}

void Window::set_up_window(const QString& caption, Border border, int left, int top, int width,
                           int height) {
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
    if (border.sizable)
        flags |= Qt::WindowMaximizeButtonHint;
    setWindowFlags(flags);
    if (border.sizable) {
        area_->setMinimumSize(0, 0);
        resize(twips(width), twips(height) + (menu_bar_ ? menu_bar_->sizeHint().height() : 0));
    } else {
        area_->setFixedSize(twips(width), twips(height));
        layout()->setSizeConstraint(QLayout::SetFixedSize);
    }
    move(twips(left), twips(top));
}

QMenuBar* Window::menu_bar() {
    if (!menu_bar_) {
        menu_bar_ = new QMenuBar(this);
        menu_bar_->setNativeMenuBar(false);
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

Windows::Windows()
    : on_end_([] { QCoreApplication::quit(); }), tool_folder_(ToolFolder::of_running_program()) {
}

Windows& Windows::instance() {
    static Windows registry;
    return registry;
}

void Windows::show_window(Window& form) {
    form.show();
    form.raise();
    form.activateWindow();
    std::erase_if(shown_, [&](const QPointer<Window>& f) { return !f || f == &form; });
    shown_.emplace_back(&form);
}

namespace {

// A discarded window is gone at once for the program, though Qt deletes it later: its timers
// must not tick in the meantime.
void retire(Window* form) {
    for (QTimer* timer : form->findChildren<QTimer*>())
        timer->stop();
    form->hide();
    form->deleteLater();
}

} // namespace

void Windows::discard(Window* form) {
    const bool was_active = form->isActiveWindow();
    retire(form);
    std::erase_if(shown_, [&](const QPointer<Window>& f) { return !f || f == form; });
    if (!was_active)
        return;
    // Without a window manager nobody else hands the keyboard on.
    for (auto it = shown_.rbegin(); it != shown_.rend(); ++it) {
        Window* next = *it;
        if (next && next->isVisible() && next->isEnabled()) {
            next->activateWindow();
            break;
        }
    }
}

void Windows::unload(WindowId id) {
    Window* form = slots_[index(id)];
    if (!form)
        return;
    form->on_unload();
    // The handler may have ended the program, discarding this window already.
    if (slots_[index(id)] != form)
        return;
    slots_[index(id)] = nullptr;
    discard(form);
}

void Windows::set_enabled(WindowId id, bool enabled) {
    Window* form = slots_[index(id)];
    if (!form || form->isEnabled() == enabled)
        return;
    // Disabling takes the focus from the window's controls; enabling gives it back to the
    // control that had it, as a person expects after closing a dialog.
    if (!enabled)
        form->focus_before_disabled_ = form->focusWidget();
    form->setEnabled(enabled);
    if (enabled && form->focus_before_disabled_)
        form->focus_before_disabled_->setFocus(Qt::OtherFocusReason);
}

bool Windows::is_visible(WindowId id) const {
    const Window* form = slots_[index(id)];
    return form && form->isVisible();
}

void Windows::end_program() {
    for (auto& slot : slots_) {
        if (Window* form = slot) {
            slot = nullptr;
            retire(form);
        }
    }
    shown_.clear();
    on_end_();
}

} // namespace tonbrix
