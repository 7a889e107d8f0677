#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tonbrix {

// The ZIP container of a .tna archive, on zlib alone: the tools start in a fraction of the
// time a general ZIP library with its encryption and other compressors takes to load. It
// reads the part of the format an archive uses (one disc, no ZIP64) and checks it strictly:
// the central directory lies where its end record says, and every local header agrees with
// its entry in the central directory.

struct ZipEntry {
    std::string name;         // as stored, raw bytes
    std::uint16_t flags = 0;  // general purpose bits; bit 0 is encryption
    std::uint16_t method = 0; // 0 stored, 8 deflated
    std::uint32_t crc = 0;
    std::uint32_t size = 0; // uncompressed, as the header says
    std::string_view data;  // the compressed bytes, inside the archive's bytes
};

struct ZipDirectory {
    std::optional<std::vector<ZipEntry>> entries;
    std::string error; // what is wrong with the whole file
};

// The entries of a ZIP file in the order of its central directory.
ZipDirectory read_zip_directory(std::string_view bytes);

// Inflates an entry, stopping after limit bytes: a header can lie about the size. Returns
// the bytes (limit of them at most), or nullopt with the reason; the size and the CRC are
// checked only for an entry that fits within limit.
std::optional<std::string> read_zip_entry(const ZipEntry& entry, std::size_t limit,
                                          std::string& reason);

struct ZipMemberText {
    std::string name;
    std::string text;
};

// A ZIP file of the members, deflated (or stored where that is smaller), with a fixed time
// so that the same sounds make the same bytes.
std::string write_zip(const std::vector<ZipMemberText>& members);

} // namespace tonbrix
