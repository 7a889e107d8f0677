/*
 * Links neighbouring controls for Tab, and turns Return or Enter into a click on the focused push
 * button.
 */
#include "ui/keyboard.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

namespace tonbrix {

void set_tab_order(std::initializer_list<QWidget*> order) {
    // Controls a, b, c give two links, a to b and b to c; a single control gives none.
    for (auto it = order.begin(); it + 1 < order.end(); ++it)
        QWidget::setTabOrder(*it, *(it + 1));
}

bool click_focused_button(QWidget& window, const QKeyEvent& key) {
    const bool enter =
        (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && !key.isAutoRepeat();
    auto* button = qobject_cast<QPushButton*>(window.focusWidget());
    if (!enter || !button)
        return false;
    button->click();
    return true;
}

} // namespace tonbrix
