#pragma once

#include <QSettings>
#include <QString>

namespace tonbrix {

// What the editor remembers from one run to the next, in the user's settings file.
inline QSettings settings() {
    return QSettings(QStringLiteral("tonbrix"), QStringLiteral("tonbrix"));
}

// The sound choosers open where the user last saved or loaded a sound file.
QString last_sound_folder();
void remember_sound_folder(const QString& chosen_file);

// The export choosers open in the folder of the last export, else of the last sound file
// saved or loaded; empty when there is neither.
QString export_folder();
void remember_export_folder(const QString& folder);

// Edit > Play on Change, off at first.
bool play_on_change();
void remember_play_on_change(bool on);

} // namespace tonbrix
