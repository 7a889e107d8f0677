#include "tonegen/background_writeback.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using tonbrix::tonegen::BackgroundWriteback;

namespace {

// Whether the byte at the offset lies in a block the file system has yet to allocate, as it does
// for pages written and not yet handed to the disk; empty when it does not say.
std::optional<bool> delayed_at(int fd, std::int64_t offset) {
    alignas(fiemap) unsigned char request[sizeof(fiemap) + sizeof(fiemap_extent)] = {};
    auto* map = reinterpret_cast<fiemap*>(request);
    map->fm_start = static_cast<std::uint64_t>(offset);
    map->fm_length = 1;
    map->fm_extent_count = 1;
    if (::ioctl(fd, FS_IOC_FIEMAP, map) != 0 || map->fm_mapped_extents != 1)
        return std::nullopt;
    return (map->fm_extents[0].fe_flags & FIEMAP_EXTENT_DELALLOC) != 0;
}

constexpr std::int64_t mib = 1 << 20;

// A new file in the build's folder, where a user's files are, 66 MiB written to it a MiB at a
// time, the writeback told of each when there is one; removed when done with.
class WrittenFile {
public:
    WrittenFile(const fs::path& path, bool told) : path_(path) {
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        EXPECT_GE(fd_, 0);
        if (told)
            writeback_.emplace(fd_);
        const std::vector<char> bytes(mib, 'x');
        for (std::int64_t i = 1; i <= 66; ++i) {
            EXPECT_EQ(::write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(mib));
            if (writeback_)
                writeback_->written_to(i * mib);
        }
    }
    ~WrittenFile() {
        writeback_.reset();
        ::close(fd_);
        fs::remove(path_);
    }

    int fd() const { return fd_; }

private:
    fs::path path_;
    int fd_;
    std::optional<BackgroundWriteback> writeback_;
};

} // namespace

TEST(BackgroundWriteback, HandsTheFirst64MiBToTheKernel) {
    const fs::path path = fs::current_path() / ("writeback_test_" + std::to_string(::getpid()));
    {
        const WrittenFile untold(path, false);
        const std::optional<bool> delayed = delayed_at(untold.fd(), 0);
        if (!delayed || !*delayed)
            GTEST_SKIP() << "the file system here allocates no blocks late, or does not say";
    }
    const WrittenFile told(path, true);
    // Up to the 64th MiB, every block is allocated before long.
    std::optional<bool> delayed = delayed_at(told.fd(), 63 * mib);
    for (int i = 0; delayed.value_or(false) && i < 500; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        delayed = delayed_at(told.fd(), 63 * mib);
    }
    EXPECT_EQ(delayed, false) << "the 64th MiB's blocks are still to be allocated after 5 s";
    EXPECT_EQ(delayed_at(told.fd(), 0), false);
    // Past it, a file given up halfway would have blocks to free rather than pages to drop. The
    // thread has had time to hand over what it would.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(delayed_at(told.fd(), 65 * mib), true) << "the 66th MiB was handed over too";
}
