#pragma once

// The one crossing of a path between Qt and the standard library. A path is bytes to the
// system and text to Qt: both ways go through the file name encoding that QFile uses, so a
// name that is not valid text still names the same file when it comes back.
#include <QFile>
#include <QString>

#include <filesystem>

namespace tonbrix {

inline std::filesystem::path std_path(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

inline QString qt_path(const std::filesystem::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

} // namespace tonbrix
