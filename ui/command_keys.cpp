/*
 * Keeps a text field from claiming keys that belong to its window's commands. Before a shortcut
 * runs, Qt asks the focused widget with a ShortcutOverride event; a filter on the field answers
 * for it and turns down the keys that an action in the window lists.
 */
#include "ui/command_keys.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QObject>
#include <QWidget>

namespace tonbrix {

namespace {

class CommandKeys : public QObject {
public:
    explicit CommandKeys(QWidget* field) : QObject(field) { field->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ShortcutOverride)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence pressed(key->keyCombination());
        // Looked up afresh for each such event, so actions added or given other keys later count
        // too.
        for (const QAction* action :
             static_cast<QWidget*>(watched)->window()->findChildren<QAction*>()) {
            if (action->shortcuts().contains(pressed)) {
                // Not taken by the field: the window's shortcut runs, or nothing when its
                // command is disabled.
                event->ignore();
                return true;
            }
        }
        return false;
    }
};

} // namespace

void give_command_keys_to_window(QWidget* field) {
    new CommandKeys(field);
}

} // namespace tonbrix
