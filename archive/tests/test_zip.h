#pragma once

// Archives made byte for byte as a test needs them, bypassing the checks of our writer.
#include "testing/files.h"

#include <zip.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tonbrix::test {

using testing::read_whole_file;
using testing::write_whole_file;

struct ZipMember {
    std::string name;
    std::string content;
    bool directory = false;
};

inline void write_zip(const std::filesystem::path& path, const std::vector<ZipMember>& members) {
    const zipFile archive = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(archive, nullptr) << path;
    for (const ZipMember& member : members) {
        const zip_fileinfo info{};
        ASSERT_EQ(zipOpenNewFileInZip64(archive, member.name.c_str(), &info, nullptr, 0, nullptr, 0,
                                        nullptr, member.directory ? 0 : Z_DEFLATED,
                                        Z_DEFAULT_COMPRESSION, 0),
                  ZIP_OK)
            << member.name;
        ASSERT_EQ(zipWriteInFileInZip(archive, member.content.data(),
                                      static_cast<unsigned>(member.content.size())),
                  ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(archive), ZIP_OK);
    }
    ASSERT_EQ(zipClose(archive, nullptr), ZIP_OK) << path;
}

// The archive's only member claims an uncompressed size it does not have, in both the local
// header and the central directory, as a hostile file would.
inline void make_size_lie(const std::filesystem::path& path, std::uint32_t claimed) {
    std::string bytes = read_whole_file(path);
    ASSERT_EQ(bytes.compare(0, 4, "PK\x03\x04"), 0);
    const std::size_t central = bytes.find("PK\x01\x02");
    ASSERT_NE(central, std::string::npos);
    for (const std::size_t at : {std::size_t{22}, central + 24})
        for (int byte = 0; byte < 4; ++byte) // ZIP numbers are little-endian
            bytes[at + byte] = static_cast<char>((claimed >> (8 * byte)) & 0xff);
    write_whole_file(path, bytes);
}

} // namespace tonbrix::test
