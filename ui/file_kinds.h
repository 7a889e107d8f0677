#pragma once

#include <QString>

namespace tonbrix {

// What a file is by its name's extension, in any letter case (a file from another system may
// say .TNA): an archive, or a sound file.
inline bool is_archive_path(const QString& path) {
    return path.endsWith(QStringLiteral(".tna"), Qt::CaseInsensitive);
}

inline bool is_sound_path(const QString& path) {
    return path.endsWith(QStringLiteral(".tnf"), Qt::CaseInsensitive);
}

} // namespace tonbrix
