/*
 * Keeps the recent list as one string list in the settings, and adding starts from the pruned list
 * that reading returns.
 */
#include "ui/recent_files.h"

#include "ui/settings.h"

#include <QFileInfo>
#include <QSettings>

namespace tonbrix {

namespace {

const QString recent_files_key = QStringLiteral("recent_files");

} // namespace

QStringList RecentFiles::files() {
    const QStringList stored = settings().value(recent_files_key).toStringList();
    QStringList existing;
    for (const QString& path : stored)
        if (QFileInfo(path).isFile() && existing.size() < kept)
            existing.append(path);
    // Writes only when an entry was dropped.
    if (existing != stored)
        settings().setValue(recent_files_key, existing);
    return existing;
}

void RecentFiles::add(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList list = files();
    // Removing first moves a reopened file to the front; a new one makes a full list of 8 into 9,
    // and the oldest goes.
    list.removeAll(absolute);
    list.prepend(absolute);
    while (list.size() > kept)
        list.removeLast();
    settings().setValue(recent_files_key, list);
}

} // namespace tonbrix
