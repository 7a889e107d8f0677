/*
 * Selects, clears and reads option buttons, and ties code to their toggled signal so that a click
 * and a change by code take the same path. The Tab stop of a group follows its selection through
 * that signal too.
 */
#include "ui/options.h"

#include <QRadioButton>

#include <algorithm>
#include <vector>

namespace tonbrix {

void set_option(QRadioButton* option, bool selected) {
    if (selected) {
        option->setChecked(true);
        return;
    }
    if (!option->isChecked())
        return;
    // An exclusive group will not let its selected option go; clearing it runs no handler.
    option->setAutoExclusive(false);
    option->setChecked(false);
    // Exclusive again, so that the next selection clears the others.
    option->setAutoExclusive(true);
}

void on_selected(QRadioButton* option, QObject* context, std::function<void()> handler) {
    // The connection ends when context is destroyed, so a handler that uses it cannot run later.
    QObject::connect(option, &QRadioButton::toggled, context, [handler](bool checked) {
        if (checked)
            handler();
    });
}

QRadioButton* LoopTypeOptions::option_of(LoopType type) const {
    switch (type) {
    case LoopType::wave:
        return wave;
    case LoopType::stagger:
        return stagger;
    case LoopType::normal:
        return normal;
    default:
        return nullptr;
    }
}

std::optional<LoopType> LoopTypeOptions::selected() const {
    if (wave->isChecked())
        return LoopType::wave;
    if (stagger->isChecked())
        return LoopType::stagger;
    if (normal->isChecked())
        return LoopType::normal;
    return std::nullopt;
}

void tab_stop_on_selected(std::initializer_list<QRadioButton*> options) {
    // A copy, because the lambda outlives the call and the initializer list's array does not.
    const std::vector<QRadioButton*> group(options);
    const auto follow = [group] {
        const bool any_selected =
            std::any_of(group.begin(), group.end(), [](QRadioButton* o) { return o->isChecked(); });
        for (QRadioButton* option : group) {
            // Only the Tab bit changes: an option with StrongFocus still takes focus from a click
            // without it.
            const Qt::FocusPolicy policy = option->focusPolicy();
            // With none selected, every option stays a stop, so the group can still be reached.
            option->setFocusPolicy(option->isChecked() || !any_selected
                                       ? Qt::FocusPolicy(policy | Qt::TabFocus)
                                       : Qt::FocusPolicy(policy & ~Qt::TabFocus));
        }
    };
    for (QRadioButton* option : group)
        QObject::connect(option, &QRadioButton::toggled, option, follow);
    // No toggle has happened yet, so the first stops are set here.
    follow();
}

} // namespace tonbrix
