#pragma once

// The keyboard's way through a window: the order Tab takes, and Return on a focused button.
#include <initializer_list>

class QKeyEvent;
class QWidget;

namespace tonbrix {

// Tab takes the keyboard through the controls in this order.
void set_tab_order(std::initializer_list<QWidget*> order);

// A focused button answers Return and Enter as well as Space, as on every desktop. Nothing
// else does: no window has a default button, so Return in a text field does nothing. Held
// down, it clicks once, as Space does. Returns whether the key clicked a button.
bool click_focused_button(QWidget& window, const QKeyEvent& key);

} // namespace tonbrix
