/*
 * Reads and writes the editor's remembered values through QSettings, or through a map in memory
 * once the settings file is ruled out. Reads go through settings_of and writes through
 * keep_settings; both first ask usable_file, which repeats the ownership checks at each call until
 * one fails. From then on unused_because holds the reason, session_settings takes the file's
 * place, and the user is told from the event loop. The named getters and setters at the end add
 * the keys and defaults and work out folders.
 */
#include "ui/settings.h"

#include "files/read_file.h"
#include "files/replace_file.h"
#include "qtpath/qt_path.h"
#include "ui/dialogs.h"

#include <QApplication>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <QVariantMap>

#include <cerrno>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace tonbrix {

namespace {

const QString sound_folder_key = QStringLiteral("sound_folder");
const QString export_folder_key = QStringLiteral("export/folder");
const QString play_on_change_key = QStringLiteral("play_on_change");

// Why the settings file is not used this session; nothing while it is.
std::optional<std::string> unused_because;
// What the session keeps instead.
QVariantMap session_settings;

// Whether the settings file may be used: it and its folder are absent (QSettings makes them)
// or the user's alone, and neither is a link.
Status check_settings_file() {
    const std::filesystem::path file = std_path(settings_file());
    const std::filesystem::path folder = file.parent_path();
    struct stat status {};
    // lstat reports on a link itself, where stat would follow it and hide it from the S_ISLNK test
    // below.
    if (::lstat(folder.c_str(), &status) != 0)
        return errno == ENOENT ? Status::done() : Failure{describe_error(folder, errno)};
    if (S_ISLNK(status.st_mode))
        return fail(folder.string() + ": is a symbolic link, not a folder");
    // Checked before the file: whoever may write in the folder could put another file in this
    // one's place.
    if (Status private_folder = check_private_folder(folder); !private_folder)
        return private_folder;
    if (::lstat(file.c_str(), &status) != 0)
        return errno == ENOENT ? Status::done() : Failure{describe_error(file, errno)};
    if (!S_ISREG(status.st_mode))
        return fail(describe_not_regular(file, status.st_mode));
    if (status.st_uid != ::geteuid())
        return fail(file.string() + ": the file belongs to another user");
    return Status::done();
}

// The settings file, or why it is not used; checked at each use, as its folder's parent may be
// open to others.
Result<QString> usable_file() {
    // Once a reason is kept no check is made again, so a file put right later in the session stays
    // unused. A check that fails here sets the reason and falls through to the failure below.
    if (!unused_because)
        if (Status checked = check_settings_file(); !checked)
            stop_using_settings_file(checked.error());
    if (unused_because)
        return fail(*unused_because);
    return settings_file();
}

void say_settings_unused() {
    warn(QApplication::activeWindow(),
         QStringLiteral("The settings in %1 are not used: %2. The editor runs on its defaults "
                        "until it is closed.")
             .arg(QFileInfo(settings_file()).absolutePath(),
                  QString::fromStdString(*unused_because)));
}

} // namespace

QString settings_file() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/tonbrix/tonbrix.conf");
}

QVariantMap settings_of(const QStringList& keys) {
    QVariantMap values;
    const Result<QString> file = usable_file();
    std::optional<QSettings> stored;
    if (file)
        stored.emplace(*file, QSettings::IniFormat);
    for (const QString& key : keys) {
        const QVariant value = stored ? stored->value(key) : session_settings.value(key);
        // A key nobody has kept gives an invalid value and is left out, which lets setting put its
        // fallback there.
        if (value.isValid())
            values.insert(key, value);
    }
    return values;
}

void keep_settings(const QVariantMap& values) {
    if (const Result<QString> file = usable_file()) {
        // The changes are written out at the latest when stored is destroyed at the end of this
        // block.
        QSettings stored(*file, QSettings::IniFormat);
        for (auto value = values.begin(); value != values.end(); ++value)
            stored.setValue(value.key(), value.value());
    } else {
        session_settings.insert(values);
    }
}

QVariant setting(const QString& key, const QVariant& fallback) {
    return settings_of({key}).value(key, fallback);
}

void keep_setting(const QString& key, const QVariant& value) {
    keep_settings({{key, value}});
}

void stop_using_settings_file(const std::string& reason) {
    if (unused_because)
        return;
    unused_because = reason;
    // A zero delay runs the message from the event loop, after the caller is done, so that a
    // setting read while a window is being built opens no message in the midst of it.
    QTimer::singleShot(0, QCoreApplication::instance(), say_settings_unused);
}

void start_settings_session() {
    unused_because.reset();
    session_settings.clear();
}

QString last_sound_folder() {
    return setting(sound_folder_key).toString();
}

void remember_sound_folder(const QString& chosen_file) {
    keep_setting(sound_folder_key, QFileInfo(chosen_file).absolutePath());
}

QString export_folder() {
    const QVariantMap folders = settings_of({export_folder_key, sound_folder_key});
    const QString folder = folders.value(export_folder_key).toString();
    // An absent key reads as an empty string, as a kept empty one does; both fall back on the
    // sound folder.
    return folder.isEmpty() ? folders.value(sound_folder_key).toString() : folder;
}

void remember_export_folder(const QString& folder) {
    keep_setting(export_folder_key, folder);
}

bool play_on_change() {
    return setting(play_on_change_key, false).toBool();
}

void remember_play_on_change(bool on) {
    keep_setting(play_on_change_key, on);
}

} // namespace tonbrix
