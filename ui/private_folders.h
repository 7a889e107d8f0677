#pragma once

#include "base/result.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace tonbrix {

// The folder of the user's settings, where QSettings keeps tonbrix.conf
// ($XDG_CONFIG_HOME/tonbrix): made when missing, and made private again when it is not,
// readable by the user alone as every folder of the user's is. Says why when it cannot be.
Result<QString> make_settings_folder();

// What stand_in_runtime_folder changed, for restore_runtime_folder.
struct SessionRuntimeFolder {
    bool replaced = false;
    std::optional<QByteArray> value; // XDG_RUNTIME_DIR as the session gave it, if at all
};

// Qt looks for a display server in the session's runtime folder while QApplication starts;
// without a private folder of the user's there it says so on the terminal and makes one in
// the system's temporary folder. So where the session gives none, XDG_RUNTIME_DIR names
// `stand_in` (a private folder of ours) until restore_runtime_folder gives the session's value
// back for the tools, which decide their exchange folder by it.
SessionRuntimeFolder stand_in_runtime_folder(const QString& stand_in);
void restore_runtime_folder(const SessionRuntimeFolder& session);

} // namespace tonbrix
