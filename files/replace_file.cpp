#include "files/replace_file.h"

#include "files/read_file.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <utility>

namespace tonbrix {

namespace {

// The temporary files under way, as the signal handler sees them: a handler may only use
// what is lock-free, so a fixed table of atomic pointers. A program with more replacements
// open at once than it holds loses only their removal on a signal.
std::array<std::atomic<const char*>, 256> temporaries{};
constexpr int stop_signal_numbers[] = {SIGINT, SIGTERM, SIGHUP};
static_assert(std::atomic<const char*>::is_always_lock_free);

void remember_temporary(const char* path) {
    for (auto& slot : temporaries) {
        const char* empty = nullptr;
        if (slot.compare_exchange_strong(empty, path))
            return;
    }
}

void forget_temporary(const char* path) {
    for (auto& slot : temporaries) {
        const char* expected = path;
        if (slot.compare_exchange_strong(expected, nullptr))
            return;
    }
}

extern "C" void remove_temporaries_and_end(int number) {
    for (auto& slot : temporaries)
        if (const char* path = slot.load())
            ::unlink(path);
    std::signal(number, SIG_DFL);
    std::raise(number);
}

// Whether the link (of that status) may be followed: in a folder that others may write in,
// only a link of the user's or of the folder owner's, as the kernel's protected_symlinks rule
// has it for sticky world-writable folders.
Status check_followable(const std::filesystem::path& link, const struct stat& link_status) {
    const std::filesystem::path folder = link.has_parent_path() ? link.parent_path() : ".";
    struct stat folder_status {};
    if (::stat(folder.c_str(), &folder_status) != 0)
        return Failure{describe_error(folder, errno)};
    if (!(folder_status.st_mode & (S_IWGRP | S_IWOTH)) || link_status.st_uid == ::geteuid() ||
        link_status.st_uid == folder_status.st_uid)
        return Status::done();
    return Failure{link.string() +
                   ": a symbolic link of another user's in a folder others may write in, "
                   "not followed"};
}

// Follows symlinks to the file they name, where they may be followed, and gives its status,
// or the errno of a failed lstat in error (ENOENT: a file to make).
Result<std::filesystem::path> followed(std::filesystem::path path, struct stat& status,
                                       int& error) {
    for (int hops = 0; hops < 40; ++hops) {
        if (::lstat(path.c_str(), &status) != 0) {
            error = errno;
            return path;
        }
        if (!S_ISLNK(status.st_mode))
            return path;
        if (Status followable = check_followable(path, status); !followable)
            return followable.failure();
        std::error_code code;
        const std::filesystem::path target = std::filesystem::read_symlink(path, code);
        if (code)
            return Failure{describe_error(path, code.value())};
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return Failure{describe_error(path, ELOOP)};
}

// Whether the folder open as fd is the user's alone.
Status check_folder(int fd, const std::filesystem::path& folder) {
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return Failure{describe_error(folder, errno)};
    if (status.st_uid != ::geteuid())
        return Failure{folder.string() + ": the folder belongs to another user"};
    if (status.st_mode & (S_IWGRP | S_IWOTH))
        return Failure{folder.string() + ": the folder may be written by other users"};
    return Status::done();
}

// The six characters that make a temporary file's name unique beside its target.
std::string unique_suffix(unsigned attempt) {
    static constexpr char letters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::atomic<unsigned long> counter{0};
    static const unsigned long long process = static_cast<unsigned long long>(::getpid());
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    unsigned long long value = (static_cast<unsigned long long>(now.tv_nsec) * 2654435761u) ^
                               (process << 20) ^ ((counter++ + attempt) * 0x9E3779B97F4A7C15ull);
    std::string suffix(6, 'X');
    for (char& c : suffix) {
        c = letters[value % 62];
        value /= 62;
    }
    return suffix;
}

} // namespace

FileReplacement::FileReplacement(const std::filesystem::path& path, Origin origin) {
    struct stat existing {};
    int error = 0;
    // A file the program names is taken as named; a link planted in its place is refused
    // below.
    target_ = path;
    if (origin == Origin::chosen) {
        Result<std::filesystem::path> target = followed(path, existing, error);
        if (!target) {
            error_ = target.error();
            return;
        }
        target_ = *target;
    }
    if (error && error != ENOENT) {
        fail(error);
        return;
    }
    const std::filesystem::path folder = target_.has_parent_path() ? target_.parent_path() : ".";
    name_ = target_.filename().string();
    folder_fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_fd_ < 0) {
        fail(errno);
        return;
    }
    if (origin == Origin::own)
        if (Status private_folder = check_folder(folder_fd_, folder); !private_folder) {
            error_ = private_folder.error();
            return;
        }
    if (origin != Origin::chosen) {
        error =
            ::fstatat(folder_fd_, name_.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
        if (error && error != ENOENT) {
            fail(error);
            return;
        }
    }
    const bool keep_mode = !error;
    if (keep_mode && !S_ISREG(existing.st_mode)) {
        error_ = describe_not_regular(path, existing.st_mode);
        return;
    }
    // A new file gets 0666 less the umask, as open applies it.
    const mode_t mode = keep_mode ? existing.st_mode & 07777 : 0666;
    // A file without a name until it is complete: nothing to remove after a crash or a kill.
    // It takes its name through /proc, which a chroot may lack.
    static const bool linkable = ::access("/proc/self/fd", F_OK) == 0;
    if (linkable)
        fd_ = ::openat(folder_fd_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    // Else (or on a file system without unnamed files) a named one; O_EXCL follows no link.
    if (fd_ < 0 && !name_temporary([&](const char* name) {
            return ::openat(folder_fd_, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        }))
        return;
    // The umask may have taken bits that the earlier file had.
    if (keep_mode && ::fchmod(fd_, mode) != 0)
        fail(errno);
}

Result<FileReplacement> FileReplacement::begin(const std::filesystem::path& path, Origin origin) {
    FileReplacement replacement(path, origin);
    if (!replacement.error_.empty())
        return Failure{replacement.error_};
    return replacement;
}

FileReplacement::FileReplacement(FileReplacement&& other)
    : target_(std::move(other.target_)), folder_fd_(std::exchange(other.folder_fd_, -1)),
      name_(std::move(other.name_)), fd_(std::exchange(other.fd_, -1)),
      error_(std::move(other.error_)) {
    // The signal handler knows a temporary file by the address of its name: the new name is
    // remembered before the old one is forgotten.
    if (!other.temporary_.empty()) {
        temporary_ = other.temporary_;
        remember_temporary(temporary_.c_str());
        forget_temporary(other.temporary_.c_str());
        other.temporary_.clear();
    }
}

bool FileReplacement::name_temporary(const std::function<int(const char*)>& make) {
    // A stop signal between making the name and remembering it would leave the file.
    const StopSignalsHeld held;
    int made = -1;
    std::string name;
    for (unsigned attempt = 0; made < 0 && attempt < 100; ++attempt) {
        name = name_ + "." + unique_suffix(attempt);
        temporary_ = (target_.parent_path() / name).string();
        made = make(name.c_str());
        if (made < 0 && errno != EEXIST)
            break;
    }
    const int error = errno;
    if (made >= 0)
        remember_temporary(temporary_.c_str());
    else
        temporary_.clear();
    if (made < 0)
        return fail(error);
    if (fd_ < 0)
        fd_ = made;
    return true;
}

std::string FileReplacement::temporary_name() const {
    return std::filesystem::path(temporary_).filename().string();
}

FileReplacement::~FileReplacement() {
    if (fd_ >= 0)
        ::close(fd_);
    if (!temporary_.empty()) {
        ::unlinkat(folder_fd_, temporary_name().c_str(), 0);
        forget_temporary(temporary_.c_str());
    }
    if (folder_fd_ >= 0)
        ::close(folder_fd_);
}

bool FileReplacement::fail(int errno_value) {
    if (error_.empty())
        error_ = describe_error(target_, errno_value);
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    return false;
}

Status FileReplacement::write(std::string_view bytes) {
    if (fd_ < 0)
        return failed();
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            fail(errno);
            return failed();
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return Status::done();
}

Status FileReplacement::commit(Durability durability) {
    if (fd_ < 0 || !put_in_place(durability))
        return failed();
    return Status::done();
}

bool FileReplacement::put_in_place(Durability durability) {
    if (durability == Durability::synced && ::fsync(fd_) != 0)
        return fail(errno);
    if (temporary_.empty()) {
        // An unnamed file takes the name at once where no file has it (linkat never follows a
        // link in its way), else a name beside it that then replaces the earlier file.
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        const auto link_as = [&](const char* name) {
            return ::linkat(AT_FDCWD, self.c_str(), folder_fd_, name, AT_SYMLINK_FOLLOW);
        };
        if (link_as(name_.c_str()) == 0) {
            const int fd = fd_;
            fd_ = -1;
            return ::close(fd) == 0 || fail(errno);
        }
        if (errno != EEXIST || !name_temporary(link_as))
            return fail(errno);
    }
    const int fd = fd_;
    fd_ = -1;
    // renameat replaces a link itself, never its target.
    if (::close(fd) != 0 ||
        ::renameat(folder_fd_, temporary_name().c_str(), folder_fd_, name_.c_str()) != 0)
        return fail(errno);
    forget_temporary(temporary_.c_str());
    temporary_.clear();
    return true;
}

Status write_file_atomically(const std::filesystem::path& path, std::string_view content,
                             Durability durability, Origin origin) {
    Result<FileReplacement> file = FileReplacement::begin(path, origin);
    if (!file)
        return file.failure();
    if (Status written = file->write(content); !written)
        return written;
    return file->commit(durability);
}

Status check_private_folder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return Failure{describe_error(folder, errno)};
    Status checked = check_folder(fd, folder);
    ::close(fd);
    return checked;
}

Status check_named_file(const std::filesystem::path& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0)
        return errno == ENOENT ? Status::done() : Failure{describe_error(path, errno)};
    if (!S_ISREG(status.st_mode))
        return Failure{describe_not_regular(path, status.st_mode)};
    return Status::done();
}

StopSignalsHeld::StopSignalsHeld() {
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    for (const int number : stop_signal_numbers)
        sigaddset(&stop_signals, number);
    ::sigprocmask(SIG_BLOCK, &stop_signals, &earlier_);
}

StopSignalsHeld::~StopSignalsHeld() {
    ::sigprocmask(SIG_SETMASK, &earlier_, nullptr);
}

void remove_temporaries_on_stop_signals() {
    struct sigaction action {};
    action.sa_handler = remove_temporaries_and_end;
    sigemptyset(&action.sa_mask);
    for (const int number : stop_signal_numbers)
        sigaction(number, &action, nullptr);
}

} // namespace tonbrix
