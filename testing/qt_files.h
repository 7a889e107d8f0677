#pragma once

// The tests' files for a Qt test: the same as testing/files.h, with Qt's paths and bytes.
#include "qtpath/qt_path.h"
#include "testing/files.h"

#include <QByteArray>
#include <QString>

namespace tonbrix::testing {

inline void write_whole_file(const QString& path, const QByteArray& bytes) {
    write_whole_file(std_path(path), std::string_view(bytes.constData(), bytes.size()));
}

inline QByteArray read_whole_file(const QString& path) {
    return QByteArray::fromStdString(read_whole_file(std_path(path)));
}

} // namespace tonbrix::testing
