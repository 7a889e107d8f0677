#include "toolfolder/tool_folder.h"

#include "files/read_file.h"
#include "files/replace_file.h"

#include <cerrno>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tonbrix {

namespace {

// Where the install rules put things, relative to the installation's prefix.
const fs::path tools_place = fs::path(TONBRIX_INSTALL_LIBEXECDIR) / "tonbrix";
const fs::path editor_place = TONBRIX_INSTALL_BINDIR;
const fs::path shared_place = fs::path(TONBRIX_INSTALL_DATADIR) / "tonbrix";

// The prefix under which folder is the place `place`, if it is.
std::optional<fs::path> prefix_of(fs::path folder, const fs::path& place) {
    if (place.empty())
        return std::nullopt;
    for (auto part = std::prev(place.end());; --part) {
        if (folder.filename() != *part)
            return std::nullopt;
        folder = folder.parent_path();
        if (part == place.begin())
            return folder;
    }
}

const char* environment(const char* name) {
    const char* value = std::getenv(name);
    return value && fs::path(value).is_absolute() ? value : nullptr;
}

fs::path home_folder() {
    if (const char* home = environment("HOME"))
        return home;
    const passwd* user = getpwuid(geteuid());
    return user && user->pw_dir ? user->pw_dir : "/";
}

fs::path user_data_folder() {
    const char* data_home = environment("XDG_DATA_HOME");
    return (data_home ? fs::path(data_home) : home_folder() / ".local" / "share") / "tonbrix";
}

// A runtime folder that is not the user's own (one kept through su) would mix two users'
// exchange files, so only the user's own is taken.
fs::path exchange_folder(const fs::path& data) {
    const char* runtime = environment("XDG_RUNTIME_DIR");
    struct stat info {};
    if (runtime && stat(runtime, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid())
        return fs::path(runtime) / "tonbrix" / "tmp";
    return data / "tmp";
}

// Makes folder and its missing parents, each readable by the user alone.
Status make_folder(const fs::path& folder) {
    fs::path path;
    for (const fs::path& part : folder) {
        path /= part;
        if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
            return fail("cannot make the folder " + describe_error(path, errno));
    }
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return fail("cannot make the folder " + folder.string() + ": a file has its name");
    return Status::done();
}

// A folder of ours that the group or others may write in is made the user's alone again; one
// that another user owns is refused.
Status make_private_again(const fs::path& folder) {
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0)
        return fail("cannot use the folder " + describe_error(folder, errno));
    if (info.st_uid == geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) &&
        chmod(folder.c_str(), info.st_mode & 0700) != 0)
        return fail("cannot make the folder private " + describe_error(folder, errno));
    return check_private_folder(folder);
}

} // namespace

ToolFolder::ToolFolder(fs::path root)
    : installed_(false), programs_(root), shared_(root), data_(root), exchange_(root / "tmp") {
}

ToolFolder::ToolFolder(fs::path programs, fs::path shared, fs::path data, fs::path exchange)
    : installed_(true), programs_(std::move(programs)), shared_(std::move(shared)),
      data_(std::move(data)), exchange_(std::move(exchange)) {
}

Result<ToolFolder> ToolFolder::of_running_program() {
    std::error_code error;
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    if (error)
        return fail("cannot find the program's own folder: " +
                    describe_error("/proc/self/exe", error.value()) + " (is /proc mounted?)");
    return of_program(exe);
}

ToolFolder ToolFolder::of_program(const fs::path& exe) {
    const fs::path folder = exe.parent_path();
    for (const fs::path& place : {tools_place, editor_place}) {
        const auto prefix = prefix_of(folder, place);
        std::error_code error;
        if (prefix && fs::is_directory(*prefix / tools_place, error) &&
            fs::is_directory(*prefix / shared_place, error)) {
            fs::path data = user_data_folder();
            fs::path exchange = exchange_folder(data);
            return {*prefix / tools_place, *prefix / shared_place, std::move(data),
                    std::move(exchange)};
        }
    }
    return ToolFolder(folder);
}

fs::path ToolFolder::play_folder() const {
    if (installed_)
        return exchange_;
    std::error_code error;
    fs::path here = fs::current_path(error);
    return error ? fs::path() : here;
}

fs::path ToolFolder::play_path() const {
    return play_folder() / play_file;
}

std::vector<fs::path> ToolFolder::own_folders() const {
    if (!installed_)
        return {arc(), tmp()};
    // The tonbrix folder above the exchange folder is ours as well.
    std::vector<fs::path> folders{data_, arc(), exchange_};
    if (exchange_.parent_path() != data_)
        folders.insert(folders.begin() + 2, exchange_.parent_path());
    return folders;
}

Status ToolFolder::make_folders() const {
    // The portable root is the program's folder, not ours: it must be private already.
    if (!installed_)
        if (Status checked = check_private_folder(data_); !checked)
            return checked;
    for (const fs::path& folder : own_folders()) {
        if (Status made = make_folder(folder); !made)
            return made;
        if (Status made_private = make_private_again(folder); !made_private)
            return made_private;
    }
    return Status::done();
}

} // namespace tonbrix
