#pragma once

#include <QString>
#include <QStringList>

namespace tonbrix {

// The sounds and archives last opened or saved, newest first, kept in the editor's settings
// from one run to the next.
class RecentFiles {
public:
    static constexpr int kept = 8;

    // The files that still exist; the ones gone are dropped from the settings too.
    static QStringList files();
    // Puts the file first, once.
    static void add(const QString& path);
};

} // namespace tonbrix
