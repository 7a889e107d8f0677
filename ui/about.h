/*
 * Declares a window that builds its controls on construction, paints its own background and reacts
 * to loading and unloading.
 */
#pragma once

#include "ui/windows.h"

namespace tonbrix {

// The About window.
class AboutWindow : public Window {
    Q_OBJECT
public:
    static constexpr WindowId window_id = WindowId::Form5;

    AboutWindow();

    void on_load() override;
    void on_unload() override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tonbrix
