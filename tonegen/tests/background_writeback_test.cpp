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

// Whether the file's first byte lies in a block the file system has yet to allocate, as it does
// for pages written and not yet handed to the disk; empty when it does not say.
std::optional<bool> first_block_delayed(int fd) {
    alignas(fiemap) unsigned char request[sizeof(fiemap) + sizeof(fiemap_extent)] = {};
    auto* map = reinterpret_cast<fiemap*>(request);
    map->fm_length = 1;
    map->fm_extent_count = 1;
    if (::ioctl(fd, FS_IOC_FIEMAP, map) != 0 || map->fm_mapped_extents != 1)
        return std::nullopt;
    return (map->fm_extents[0].fe_flags & FIEMAP_EXTENT_DELALLOC) != 0;
}

// Writes 4 MiB to a new file in the build's folder, where a user's files are, telling the
// writeback of each MiB when there is one; how the file's first block stands then, or, with the
// writeback, once it has been allocated (waiting up to 5 s for the writeback's thread).
std::optional<bool> delayed_after_writing(const fs::path& file, bool told) {
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    EXPECT_GE(fd, 0);
    std::optional<BackgroundWriteback> writeback;
    if (told)
        writeback.emplace(fd);
    const std::vector<char> mib(1 << 20, 'x');
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(::write(fd, mib.data(), mib.size()), static_cast<ssize_t>(mib.size()));
        if (writeback)
            writeback->written_to(std::int64_t{i} << 20);
    }
    std::optional<bool> delayed = first_block_delayed(fd);
    for (int i = 0; told && delayed.value_or(false) && i < 500; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        delayed = first_block_delayed(fd);
    }
    writeback.reset();
    ::close(fd);
    fs::remove(file);
    return delayed;
}

} // namespace

TEST(BackgroundWriteback, HandsTheWrittenPagesToTheKernel) {
    const fs::path file = fs::current_path() / ("writeback_test_" + std::to_string(::getpid()));
    const std::optional<bool> untold = delayed_after_writing(file, false);
    if (!untold || !*untold)
        GTEST_SKIP() << "the file system here allocates no blocks late, or does not say";
    EXPECT_EQ(delayed_after_writing(file, true), false)
        << "the first MiB's blocks are still to be allocated 5 s after it was written";
}
