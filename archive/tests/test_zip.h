#pragma once

// Archives made byte for byte as a test needs them, bypassing the checks of our writer.
#include "testing/files.h"

#include <zip.h>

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
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(archive, nullptr) << code;
    for (const ZipMember& member : members) {
        if (member.directory) {
            ASSERT_GE(zip_dir_add(archive, member.name.c_str(), ZIP_FL_ENC_RAW), 0);
            continue;
        }
        zip_source_t* source =
            zip_source_buffer(archive, member.content.data(), member.content.size(), 0);
        ASSERT_GE(zip_file_add(archive, member.name.c_str(), source, ZIP_FL_ENC_RAW), 0)
            << zip_strerror(archive);
    }
    ASSERT_EQ(zip_close(archive), 0) << zip_strerror(archive);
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
