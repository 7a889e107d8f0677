/*
 * Reads and writes ZIP archives held wholly in memory. Reading starts at the end record, walks the
 * central directory it points to, and checks each entry against its local header before keeping
 * it; the first mismatch refuses the whole archive with a reason. Decompression is a separate step
 * that takes one of those entries and a byte limit, and checks size and CRC when the output stays
 * below that limit. Writing goes the other way: local headers and data grow in one buffer while
 * the directory grows in another, which is appended with the end record last.
 */
#include "archive/zip.h"

#include <zlib.h>

namespace tonbrix {

namespace {

constexpr std::uint32_t local_signature = 0x04034b50;
constexpr std::uint32_t central_signature = 0x02014b50;
constexpr std::uint32_t end_signature = 0x06054b50;
// Sizes of the fixed part of each record; names, extra fields and comments follow it and have to
// be added separately.
constexpr std::size_t local_size = 30, central_size = 46, end_size = 22;
constexpr std::uint16_t stored = 0, deflated = 8;
constexpr std::uint16_t data_descriptor_flag = 1 << 3;

// ZIP numbers are little-endian.
std::uint32_t number(std::string_view bytes, std::size_t at, int width) {
    // Starts at the highest byte, so 50 4b 03 04 gives 0x04034b50. Nothing here checks bounds:
    // callers must first know that at + width fits. The unsigned char cast keeps bytes of 0x80 and
    // above from sign-extending over the rest of the value.
    std::uint32_t value = 0;
    for (int byte = width - 1; byte >= 0; --byte)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(byte)]);
    return value;
}

// The inverse of number: appends the low bytes first, so 0x0102 with width 2 becomes 02 01. Bits
// above the width are dropped.
void put(std::string& out, std::uint32_t value, int width) {
    for (int byte = 0; byte < width; ++byte)
        out += static_cast<char>(value >> (8 * byte) & 0xff);
}

// The end record: the last one whose comment reaches exactly to the end of the file.
std::optional<std::size_t> find_end(std::string_view bytes) {
    if (bytes.size() < end_size)
        return std::nullopt;
    // The comment length is a 16-bit field, so the record can start at most 22 + 65535 bytes
    // before the end; anything earlier need not be searched.
    const std::size_t earliest =
        bytes.size() > end_size + 0xffff ? bytes.size() - end_size - 0xffff : 0;
    // The decrement happens after the comparison, so the body sees size - 22 down to earliest
    // inclusive. For a 22-byte file, at starts as 1 and the body runs once with 0.
    for (std::size_t at = bytes.size() - end_size + 1; at-- > earliest;)
        if (number(bytes, at, 4) == end_signature &&
            at + end_size + number(bytes, at + 20, 2) == bytes.size())
            return at;
    return std::nullopt;
}

} // namespace

ZipDirectory read_zip_directory(std::string_view bytes) {
    // A refusal carries no entries at all, even if earlier members were fine; success carries the
    // entries and an empty reason.
    const auto refuse = [](std::string why) { return ZipDirectory{std::nullopt, std::move(why)}; };
    const std::optional<std::size_t> end = find_end(bytes);
    if (!end)
        return refuse("no end of central directory record");
    const std::uint32_t disc = number(bytes, *end + 4, 2),
                        directory_disc = number(bytes, *end + 6, 2);
    const std::uint32_t here = number(bytes, *end + 8, 2), count = number(bytes, *end + 10, 2);
    const std::uint32_t directory_size = number(bytes, *end + 12, 4);
    const std::uint32_t directory_at = number(bytes, *end + 16, 4);
    // All-ones values are the ZIP64 markers for "the real number is elsewhere", so a count of
    // exactly 65535 is refused too.
    if (count == 0xffff || directory_size == 0xffffffff || directory_at == 0xffffffff)
        return refuse("it uses ZIP64, which no archive of small sounds needs");
    if (disc != 0 || directory_disc != 0 || here != count)
        return refuse("it spans several discs");
    // The directory must end exactly where the end record starts: offset 400 and size 100 need the
    // end record at 500. Bytes put in front of the archive or between the two break this. The
    // widening to size_t comes before the addition, so the sum is not cut to 32 bits. It also
    // proves directory_at <= *end, which later bounds rely on.
    if (static_cast<std::size_t>(directory_at) + directory_size != *end)
        return refuse("the central directory is not where the end record says");

    std::vector<ZipEntry> entries;
    std::size_t at = directory_at;
    for (std::uint32_t index = 1; index <= count; ++index) {
        const std::string member = "member " + std::to_string(index);
        if (at + central_size > *end || number(bytes, at, 4) != central_signature)
            return refuse(member + ": the central directory entry is damaged");
        const std::size_t name_size = number(bytes, at + 28, 2);
        // Name, extra field and comment lengths together give the distance to the next entry. The
        // fixed part was checked above, so these reads are in range; the variable part is checked
        // next.
        const std::size_t entry_size =
            central_size + name_size + number(bytes, at + 30, 2) + number(bytes, at + 32, 2);
        if (at + entry_size > *end)
            return refuse(member + ": the central directory entry is damaged");
        ZipEntry entry;
        entry.flags = static_cast<std::uint16_t>(number(bytes, at + 8, 2));
        entry.method = static_cast<std::uint16_t>(number(bytes, at + 10, 2));
        entry.crc = number(bytes, at + 16, 4);
        const std::uint32_t compressed = number(bytes, at + 20, 4);
        entry.size = number(bytes, at + 24, 4);
        entry.name = std::string(bytes.substr(at + central_size, name_size));
        const std::size_t local = number(bytes, at + 42, 4);
        if (number(bytes, at + 34, 2) != 0 || compressed == 0xffffffff ||
            entry.size == 0xffffffff || local == 0xffffffff)
            return refuse(member + ": it uses ZIP64 or several discs");
        // Nothing below reads the central entry through at again, so it can already move to the
        // next one.
        at += entry_size;

        // The local header repeats the entry; a reader that went by either must read the same.
        if (local + local_size > directory_at || number(bytes, local, 4) != local_signature)
            return refuse(member + ": its local header is missing");
        const std::size_t local_name_size = number(bytes, local + 26, 2);
        const std::size_t data_at =
            local + local_size + local_name_size + number(bytes, local + 28, 2);
        // With this flag the writer did not know the CRC and sizes when it wrote the local header
        // and put them after the data. The local copies are then not compared, and the central
        // directory's values are used.
        const bool sizes_later = entry.flags & data_descriptor_flag;
        if (data_at > directory_at || number(bytes, local + 6, 2) != entry.flags ||
            number(bytes, local + 8, 2) != entry.method ||
            bytes.substr(local + local_size, local_name_size) != entry.name ||
            (!sizes_later && (number(bytes, local + 14, 4) != entry.crc ||
                              number(bytes, local + 18, 4) != compressed ||
                              number(bytes, local + 22, 4) != entry.size)))
            return refuse(member + ": its local header disagrees with the central directory");
        // The check above established data_at <= directory_at, so this subtraction cannot wrap.
        // With data at 50 and the directory at 80, up to 30 compressed bytes are accepted.
        if (compressed > directory_at - data_at)
            return refuse(member + ": its data runs past the central directory");
        entry.data = bytes.substr(data_at, compressed);
        for (const ZipEntry& earlier : entries)
            if (earlier.name == entry.name)
                return refuse("two members have the same name");
        entries.push_back(std::move(entry));
    }
    // Together with the check on the directory's position, this means that count entries fill the
    // directory exactly, with no spare bytes before the end record.
    if (at != *end)
        return refuse("the central directory holds more than its entries");
    return {std::move(entries), {}};
}

// Returns at most limit bytes. A result of exactly limit bytes may be only the start of the
// content and comes back without the size and CRC check, so a caller must treat that length as
// "limit reached". On failure the reason is worded to follow the member's name.
std::optional<std::string> read_zip_entry(const ZipEntry& entry, std::size_t limit,
                                          std::string& reason) {
    if (entry.flags & 1) {
        reason = "is encrypted";
        return std::nullopt;
    }
    std::string text;
    if (entry.method == stored) {
        text = std::string(entry.data.substr(0, limit));
    } else if (entry.method == deflated) {
        z_stream stream{};
        // Negative window bits select raw deflate, the form ZIP stores, without the zlib header
        // and checksum.
        inflateInit2(&stream, -MAX_WBITS);
        text.resize(limit);
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(entry.data.data()));
        stream.avail_in = static_cast<uInt>(entry.data.size());
        stream.next_out = reinterpret_cast<Bytef*>(text.data());
        stream.avail_out = static_cast<uInt>(text.size());
        const int result = inflate(&stream, Z_FINISH);
        // Running out of output room is how the limit shows itself: inflate stops short of
        // Z_STREAM_END though the data may be good. If room is left and the stream has not ended,
        // the input was cut short or corrupt.
        const bool full = stream.avail_out == 0;
        text.resize(text.size() - stream.avail_out);
        inflateEnd(&stream);
        if (result != Z_STREAM_END && !(full && (result == Z_OK || result == Z_BUF_ERROR))) {
            reason = "cannot be read: the compressed data is damaged";
            return std::nullopt;
        }
    } else {
        reason = "cannot be read: compression method " + std::to_string(entry.method) +
                 " is not supported";
        return std::nullopt;
    }
    // Only a result below the limit is known to be complete. With a limit of 100, an entry
    // declaring 80 bytes must yield exactly 80 with the right CRC, while 100 bytes of output skip
    // the comparison.
    if (text.size() < limit &&
        (text.size() != entry.size || crc32(0, reinterpret_cast<const Bytef*>(text.data()),
                                            static_cast<uInt>(text.size())) != entry.crc)) {
        reason = "cannot be read: its content is not what its header says";
        return std::nullopt;
    }
    return text;
}

std::string write_zip(const std::vector<ZipMemberText>& members) {
    constexpr std::uint32_t version = 20;          // 2.0: deflate
    constexpr std::uint32_t made_by = 3 << 8 | 20; // Unix, 2.0
    // The day takes the low 5 bits and the month the next 4, giving 33; the year bits count from
    // 1980 and stay zero. A fixed date and time keep the clock out of the output.
    constexpr std::uint32_t date = 1 << 5 | 1;     // 1980-01-01, the earliest a ZIP can say
    // The upper 16 bits of the external attributes hold the Unix mode, here a regular file with
    // rw-r--r--.
    constexpr std::uint32_t permissions = 0100644u << 16;
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out, directory;
    for (const ZipMemberText& member : members) {
        const auto* text = reinterpret_cast<const Bytef*>(member.text.data());
        const auto size = static_cast<uInt>(member.text.size());
        const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, text, size));
        std::string data(deflateBound(&stream, size), '\0');
        // One deflate state serves all members; the reset keeps each one's stream independent of
        // the last.
        deflateReset(&stream);
        stream.next_in = const_cast<Bytef*>(text);
        stream.avail_in = size;
        stream.next_out = reinterpret_cast<Bytef*>(data.data());
        stream.avail_out = static_cast<uInt>(data.size());
        deflate(&stream, Z_FINISH); // deflateBound leaves room for the whole stream
        data.resize(data.size() - stream.avail_out);
        std::uint32_t method = deflated;
        // Deflate can enlarge short input: empty text still compresses to a few bytes, so it is
        // stored with size 0. A tie is stored as well.
        if (data.size() >= member.text.size()) {
            data = member.text;
            method = stored;
        }
        // Writes the fields common to both headers once, so the two copies agree as
        // read_zip_directory demands. It captures by reference, so data and method must be final
        // before it is called.
        const auto header = [&](std::string& to, bool central) {
            put(to, central ? central_signature : local_signature, 4);
            if (central)
                put(to, made_by, 2);
            put(to, version, 2);
            put(to, 0, 2); // flags
            put(to, method, 2);
            put(to, 0, 2); // time
            put(to, date, 2);
            put(to, crc, 4);
            put(to, static_cast<std::uint32_t>(data.size()), 4);
            put(to, size, 4);
            put(to, static_cast<std::uint32_t>(member.name.size()), 2);
            put(to, 0, 2); // extra field
            if (central) {
                put(to, 0, 2); // comment
                put(to, 0, 2); // disc
                put(to, 0, 2); // internal attributes
                put(to, permissions, 4);
                put(to, static_cast<std::uint32_t>(out.size()), 4);
            }
            to += member.name;
        };
        // The directory entry has to come first: it records out.size() as the local header's
        // offset, which is true only until that header is appended.
        header(directory, true);
        header(out, false);
        out += data;
    }
    deflateEnd(&stream);
    const auto directory_at = static_cast<std::uint32_t>(out.size());
    out += directory;
    put(out, end_signature, 4);
    // One 4-byte zero fills two 2-byte fields.
    put(out, 0, 4); // this disc, the directory's disc
    put(out, static_cast<std::uint32_t>(members.size()), 2);
    put(out, static_cast<std::uint32_t>(members.size()), 2);
    put(out, static_cast<std::uint32_t>(directory.size()), 4);
    put(out, directory_at, 4);
    put(out, 0, 2); // comment
    return out;
}

} // namespace tonbrix
