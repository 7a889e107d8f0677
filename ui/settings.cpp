#include "ui/settings.h"

#include <QFileInfo>

namespace tonbrix {

namespace {

const QString sound_folder_key = QStringLiteral("sound_folder");
const QString export_folder_key = QStringLiteral("export/folder");
const QString play_on_change_key = QStringLiteral("play_on_change");

} // namespace

QString last_sound_folder() {
    return settings().value(sound_folder_key).toString();
}

void remember_sound_folder(const QString& chosen_file) {
    settings().setValue(sound_folder_key, QFileInfo(chosen_file).absolutePath());
}

QString export_folder() {
    const QString folder = settings().value(export_folder_key).toString();
    return folder.isEmpty() ? last_sound_folder() : folder;
}

void remember_export_folder(const QString& folder) {
    settings().setValue(export_folder_key, folder);
}

bool play_on_change() {
    return settings().value(play_on_change_key, false).toBool();
}

void remember_play_on_change(bool on) {
    settings().setValue(play_on_change_key, on);
}

} // namespace tonbrix
