#pragma once

class QWidget;

namespace tonbrix {

// The keys of the window's commands reach them while a field has the keyboard: a line edit
// would take some of them for its own editing (Ctrl+Z for its undo, Ctrl+E for End on some
// desktops) and leave the command unreachable from the fields.
void give_command_keys_to_window(QWidget* field);

} // namespace tonbrix
