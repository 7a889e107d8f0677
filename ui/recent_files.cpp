/*
 * Keeps the recent files in one setting; reading drops entries that are no longer files, and
 * adding starts from that shortened list.
 */
#include "ui/recent_files.h"

#include "ui/settings.h"

#include <QFileInfo>

namespace tonbrix {

namespace {

const QString recent_files_key = QStringLiteral("recent_files");

} // namespace

QStringList RecentFiles::files() {
    const QStringList stored = setting(recent_files_key).toStringList();
    QStringList existing;
    for (const QString& path : stored)
        if (QFileInfo(path).isFile() && existing.size() < kept)
            existing.append(path);
    if (existing != stored)
        keep_setting(recent_files_key, existing);
    return existing;
}

void RecentFiles::add(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList list = files();
    list.removeAll(absolute);
    list.prepend(absolute);
    // A full list of 8 and a new file make 9, so the oldest, at the end, goes.
    while (list.size() > kept)
        list.removeLast();
    keep_setting(recent_files_key, list);
}

} // namespace tonbrix
