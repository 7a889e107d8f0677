#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <string>

namespace tonbrix {

// What the editor remembers from one run to the next, in the user's settings file,
// $XDG_CONFIG_HOME/tonbrix/tonbrix.conf (~/.config/… without it). The file is used only while
// it and its folder are the user's alone: a folder of another user's, one that the group or
// others may write in, or a link in the file's or the folder's place would let another user
// read what we keep or feed us what we read. Then nothing is read from it or written to it for
// the rest of the session: the editor starts from its defaults, keeps what it learns in memory
// only, and says so once.
QString settings_file();

// The value kept under key, or fallback.
QVariant setting(const QString& key, const QVariant& fallback = {});
void keep_setting(const QString& key, const QVariant& value);
// Several at once, the file checked, read or written once: the keys that have a value, and
// the values to keep.
QVariantMap settings_of(const QStringList& keys);
void keep_settings(const QVariantMap& values);

// Stops using the settings file for the rest of the session, for the reason given (one line
// naming what failed), and says so once, in a message queued for the event loop. A reason
// after the first is not shown.
void stop_using_settings_file(const std::string& reason);

// For tests: a new session, which uses the settings file again where it may.
void start_settings_session();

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
