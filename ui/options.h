#pragma once

// Option buttons: selecting and clearing them as code does, their handlers, the loop type's
// three, and how the keyboard enters a group of them.
#include "model/sound_effect.h"

#include <QObject>

#include <functional>
#include <initializer_list>
#include <optional>

class QRadioButton;

namespace tonbrix {

// Selects an option (running its handler when it was not selected already) or clears it
// without running anything, as code can do with an option button.
void set_option(QRadioButton* option, bool selected);

// Runs `handler` whenever the option becomes selected, by the user or by code.
void on_selected(QRadioButton* option, QObject* context, std::function<void()> handler);

// The three options that show a loop type, Wave, Stagger and Normal.
struct LoopTypeOptions {
    QRadioButton* wave;
    QRadioButton* stagger;
    QRadioButton* normal;

    // The option of a loop type; none for a loop type that no option shows.
    QRadioButton* option_of(LoopType type) const;
    // The selected option's loop type; nothing when none is selected.
    std::optional<LoopType> selected() const;
};

// The keyboard enters a group of options on its selected one: Tab stops there alone, and the
// arrows move the selection within the group.
void tab_stop_on_selected(std::initializer_list<QRadioButton*> group);

} // namespace tonbrix
