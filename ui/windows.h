#pragma once

#include "toolfolder/tool_folder.h"
#include "ui/geometry.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;

namespace tonbrix {

enum class WindowId { Form1, Form2, Form3, Form4, Form5, Form6, Form7, Form8 };

// One of the program's eight single-instance windows. Its constructor lays out the design
// state; on_load and on_unload are its load and unload handlers, run by the registry.
class Window : public QWidget {
    Q_OBJECT
public:
    explicit Window(WindowId id);

    WindowId id() const { return id_; }

    virtual void on_load() {}
    virtual void on_unload() {}

    // The area below the menu bar, where controls lie at their places.
    QWidget* area() const { return area_; }

    // A menu of the menu bar, or a submenu, and a menu item, each known by its name; the
    // window owns its items so that they can be found by name and its shortcuts reach them.
    QMenu* add_menu(QWidget* parent_menu, const char* name, const QString& text);
    QAction* add_menu_item(QWidget* menu, const char* name, const QString& text);

protected:
    struct Border {
        bool close_box = false;
        bool minimize = false;
        bool in_taskbar = false;
        bool sizable = false; // by dragging its border: no window has a maximise button
    };
    // Caption, border, place on the screen and size of the area below the menus, in twips.
    void set_up_window(const QString& caption, Border border, Twips place);
    QMenuBar* menu_bar();
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class Windows;

    WindowId id_;
    QWidget* area_;
    QMenuBar* menu_bar_ = nullptr;
    QWidget* title_bar_ = nullptr; // drawn by the window itself where it must be
    bool close_box_ = false;
    QPointer<QWidget> focus_before_disabled_;
    // The window that had the keyboard when this one was shown: it takes it back.
    QPointer<Window> opener_;
};

// Owns the windows: at most one of each, created hidden on first use.
class Windows {
public:
    static Windows& instance();

    // The window, loaded (created hidden, its load handler run) if it was absent: reading or
    // writing a control of an absent window loads it.
    template <class W> W& get() {
        auto& slot = slots_[index(W::window_id)];
        if (!slot) {
            auto* window = new W;
            slot = window;
            window->on_load();
        }
        return static_cast<W&>(*slot);
    }
    template <class W> void load() { get<W>(); }
    // Loads if absent, makes visible and brings to the front. Never blocks.
    template <class W> void show() { show_window(get<W>()); }

    // Runs the unload handler and discards the window; nothing when absent.
    void unload(WindowId id);
    template <class W> void unload() { unload(W::window_id); }

    // A disabled window takes no input, its menus and close box included. Acts on present
    // windows only.
    void set_enabled(WindowId id, bool enabled);
    template <class W> void set_enabled(bool enabled) { set_enabled(W::window_id, enabled); }

    // Asking never creates a window.
    bool is_visible(WindowId id) const;
    template <class W> bool is_visible() const { return is_visible(W::window_id); }
    bool is_present(WindowId id) const { return slots_[index(id)] != nullptr; }
    template <class W> bool is_present() const { return is_present(W::window_id); }

    // Ends the program at once: every window left is discarded without its unload handler.
    void end_program();
    // What ending the program does; quits the event loop unless a test says otherwise.
    void set_on_end(std::function<void()> on_end) { on_end_ = std::move(on_end); }

    // The tool folder of this run: the folder of the editor's executable, as main (or a test)
    // sets it before the first window loads.
    const ToolFolder& tool_folder() const { return tool_folder_.value(); }
    void set_tool_folder(ToolFolder folder) { tool_folder_ = std::move(folder); }

private:
    Windows();
    static std::size_t index(WindowId id) { return static_cast<std::size_t>(id); }
    void show_window(Window& window);
    void discard(Window* window);

    std::array<Window*, 8> slots_{};
    // Most recently shown last: who takes the keyboard when the active window goes.
    std::vector<QPointer<Window>> shown_;
    std::function<void()> on_end_;
    std::optional<ToolFolder> tool_folder_;
};

inline Windows& windows() {
    return Windows::instance();
}

} // namespace tonbrix
