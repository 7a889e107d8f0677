#include "ui/private_folders.h"

#include "files/read_file.h"
#include "qtpath/qt_path.h"
#include "ui/settings.h"

#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tonbrix {

namespace {

constexpr mode_t private_mode = 0700;

// A folder Qt takes as a runtime folder: the user's own, readable by the user alone.
bool is_private_folder_of_the_user(const QByteArray& path) {
    struct stat info {};
    return !path.isEmpty() && stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == geteuid() && (info.st_mode & 0777) == private_mode;
}

} // namespace

Result<QString> make_settings_folder() {
    const QString folder = QFileInfo(settings_file()).absolutePath();
    const std::filesystem::path path = std_path(folder);
    // Its parent is the desktop's, and made as the desktop makes it.
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (mkdir(path.c_str(), private_mode) != 0 && errno != EEXIST)
        return fail("cannot make the settings folder " + describe_error(path, errno));
    // Opened without following a link, so that what is checked and made private is the
    // folder itself, never one a link planted in its place leads to.
    struct stat info {};
    if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
        return fail("the settings folder " + path.string() + " is a symbolic link");
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return fail("cannot make the settings folder " + describe_error(path, errno));
    const auto checked = [&]() -> Result<QString> {
        if (fstat(fd, &info) != 0)
            return fail("cannot make the settings folder " + describe_error(path, errno));
        if (!S_ISDIR(info.st_mode))
            return fail("cannot make the settings folder " + path.string() +
                        ": a file has its name");
        if (info.st_uid != geteuid())
            return fail("the settings folder " + path.string() + " is not the user's own");
        if ((info.st_mode & 0777) != private_mode && fchmod(fd, private_mode) != 0)
            return fail("cannot make the settings folder private: " + describe_error(path, errno));
        return folder;
    }();
    close(fd);
    return checked;
}

SessionRuntimeFolder stand_in_runtime_folder(const QString& stand_in) {
    SessionRuntimeFolder session;
    // An unset variable leaves value empty, so that it can be told from one set to an empty
    // string.
    if (qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
        session.value = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray ours = QFile::encodeName(stand_in);
    // Either way out leaves replaced false, which makes the later restore do nothing.
    if (is_private_folder_of_the_user(session.value.value_or(QByteArray())) ||
        !is_private_folder_of_the_user(ours))
        return session;
    qputenv("XDG_RUNTIME_DIR", ours);
    session.replaced = true;
    return session;
}

void restore_runtime_folder(const SessionRuntimeFolder& session) {
    if (!session.replaced)
        return;
    if (session.value)
        qputenv("XDG_RUNTIME_DIR", *session.value);
    else
        qunsetenv("XDG_RUNTIME_DIR");
}

} // namespace tonbrix
