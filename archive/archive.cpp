#include "archive/archive.h"

#include "base/ascii.h"
#include "base/quoted.h"
#include "files/read_file.h"
#include "toolfolder/tool_folder.h"

#include <unzip.h>
#include <zip.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <set>

namespace tonbrix {

namespace {

// minizip reads and writes through these functions: an archive is small, so it is read whole
// and made in memory, and no file is opened by the library.
struct MemoryFile {
    std::string_view read;          // the archive read, or
    std::string* written = nullptr; // the archive being made
    std::uint64_t position = 0;

    std::string_view bytes() const { return written ? std::string_view(*written) : read; }
};

MemoryFile& memory_file(voidpf stream) {
    return *static_cast<MemoryFile*>(stream);
}

voidpf open_memory(voidpf opaque, const void*, int) {
    return opaque;
}

// minizip reads each field of a header on its own, so this is called for a byte at a time.
uLong read_memory(voidpf, voidpf stream, void* buffer, uLong size) {
    MemoryFile& file = memory_file(stream);
    const std::string_view bytes = file.bytes();
    const std::size_t n = file.position < bytes.size()
                              ? std::min<std::uint64_t>(size, bytes.size() - file.position)
                              : 0;
    if (n == 1)
        *static_cast<char*>(buffer) = bytes[file.position];
    else
        std::memcpy(buffer, bytes.data() + file.position, n);
    file.position += n;
    return static_cast<uLong>(n);
}

uLong write_memory(voidpf, voidpf stream, const void* buffer, uLong size) {
    MemoryFile& file = memory_file(stream);
    std::string& bytes = *file.written;
    if (bytes.size() < file.position + size)
        bytes.resize(file.position + size);
    bytes.replace(file.position, size, static_cast<const char*>(buffer), size);
    file.position += size;
    return size;
}

ZPOS64_T tell_memory(voidpf, voidpf stream) {
    return memory_file(stream).position;
}

long seek_memory(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    MemoryFile& file = memory_file(stream);
    const std::uint64_t base = origin == ZLIB_FILEFUNC_SEEK_SET   ? 0
                               : origin == ZLIB_FILEFUNC_SEEK_CUR ? file.position
                                                                  : file.bytes().size();
    if (base > file.bytes().size() || offset > file.bytes().size() - base)
        return -1;
    file.position = base + offset;
    return 0;
}

int close_memory(voidpf, voidpf) {
    return 0;
}

int memory_error(voidpf, voidpf) {
    return 0;
}

zlib_filefunc64_def memory_functions(MemoryFile& file) {
    return {open_memory, read_memory,  write_memory, tell_memory,
            seek_memory, close_memory, memory_error, &file};
}

struct ZipCloser {
    void operator()(unzFile archive) const { unzClose(archive); }
};
using OpenArchive = std::unique_ptr<std::remove_pointer_t<unzFile>, ZipCloser>;

std::uint64_t little_endian(std::string_view bytes, std::size_t at, int size) {
    std::uint64_t value = 0;
    for (int byte = size - 1; byte >= 0; --byte)
        value = value << 8 | static_cast<unsigned char>(bytes[at + byte]);
    return value;
}

constexpr std::string_view end_record_signature("PK\x05\x06", 4);
constexpr std::string_view zip64_locator_signature("PK\x06\x07", 4);
constexpr std::size_t local_header_size = 30, central_header_size = 46, end_record_size = 22,
                      zip64_locator_size = 20;

} // namespace

std::string shown_name(std::string_view name) {
    return quoted_value(name);
}

namespace {

// The sound's name of a member NAME.tnf, or why the member is refused.
Result<std::string> check_member_name(std::string_view member) {
    if (!member.empty() && member.back() == '/')
        return fail("is a directory");
    // The size test also refuses a member called just ".tnf", whose name would be empty. The
    // ending is compared exactly, so "a.TNF" is refused as a member although has_sound_extension
    // takes it for a file.
    if (member.size() <= sound_extension.size() || !member.ends_with(sound_extension))
        return fail("is not named NAME.tnf");
    const std::string_view name = member.substr(0, member.size() - sound_extension.size());
    if (!is_archive_name(name))
        return fail("is not named NAME.tnf with NAME 1 to 8 of A-Z a-z 0-9 _ -");
    // Comes after the check of the characters, because is_sound_name fails for those too; here
    // only the reserved name is left to fail.
    if (!is_sound_name(name))
        return fail("has the name that ends the sound list");
    return std::string(name);
}

// The current member's text, which its header says is at most max_member_bytes long. minizip
// inflates no more than the size the central directory gives and checks the CRC once it has
// read that much; a member whose data ends early is refused here.
Result<std::string> read_member(unzFile archive, std::string_view bytes,
                                const unz_file_info64& info, std::string_view member) {
    if (info.flag & 1)
        return fail("cannot be read: it is encrypted");
    if (info.compression_method != 0 && info.compression_method != Z_DEFLATED)
        return fail("cannot be read: its compression method " +
                    std::to_string(info.compression_method) + " is neither stored nor deflated");
    if (unzOpenCurrentFile(archive) != UNZ_OK)
        return fail("cannot be read: its local header is missing or disagrees with the central "
                    "directory");
    // minizip compares the local header's sizes, CRC and name length with the central
    // directory's, not the name itself.
    const std::uint64_t data = unzGetCurrentFileZStreamPos64(archive);
    const std::uint64_t header =
        data - static_cast<std::uint64_t>(unzGetLocalExtrafield(archive, nullptr, 0)) -
        member.size() - local_header_size;
    if (header > bytes.size() || bytes.size() - header < local_header_size ||
        bytes.substr(header + local_header_size, member.size()) != member) {
        unzCloseCurrentFile(archive);
        return fail("cannot be read: its local header names another member");
    }
    std::string text(info.uncompressed_size + 1, '\0');
    std::size_t size = 0;
    int n = 0;
    while (size < text.size() &&
           (n = unzReadCurrentFile(archive, text.data() + size,
                                   static_cast<unsigned>(text.size() - size))) > 0)
        size += static_cast<std::size_t>(n);
    const int closed = unzCloseCurrentFile(archive);
    if (n < 0 || size != info.uncompressed_size)
        return fail("cannot be read: its compressed data is damaged");
    if (closed == UNZ_CRCERROR)
        return fail("cannot be read: its CRC does not match its content");
    text.resize(size);
    return text;
}

// Where the central directory must end: at the ZIP64 end record if one is located, else at
// the end record; nothing lies between the last member's entry and it.
std::uint64_t central_directory_end(std::string_view bytes, std::size_t end_record) {
    const std::size_t locator = end_record - zip64_locator_size;
    if (end_record >= zip64_locator_size &&
        bytes.substr(locator, zip64_locator_signature.size()) == zip64_locator_signature)
        return little_endian(bytes, locator + 8, 8);
    return end_record;
}

// Every member is checked before any sound is given: a refusal names the member at fault.
// The central directory is read once, member by member: minizip reads a header a field at a
// time, so each reading of it counts.
Result<std::vector<ArchiveSound>> read_open_archive(unzFile archive, std::string_view bytes,
                                                    const std::string& label) {
    const auto refuse = [&](const std::string& why) {
        return fail("archive " + label + ": " + why);
    };
    const auto invalid = [&](const std::string& why) {
        return fail(label + ": not a valid archive: " + why);
    };
    unz_global_info64 global;
    if (unzGetGlobalInfo64(archive, &global) != UNZ_OK)
        return invalid("its end record cannot be read");
    // minizip finds the end record wherever it is in the last 64 KiB; ours ends the file.
    const std::size_t end_record =
        bytes.size() - std::min<std::size_t>(bytes.size(), end_record_size + global.size_comment);
    if (bytes.substr(end_record, end_record_signature.size()) != end_record_signature)
        return invalid("bytes follow its end record");
    if (global.number_entry == 0)
        return invalid("an archive without members is its end record alone");
    if (global.number_entry > max_archive_sounds)
        return refuse("holds " + std::to_string(global.number_entry) + " members; at most " +
                      std::to_string(max_archive_sounds) + " are allowed");
    std::vector<ArchiveSound> sounds;
    std::set<std::string> members;
    std::string member(0xffff, '\0'); // the longest name a ZIP entry holds
    std::uint64_t entry_end = 0;
    for (std::uint64_t index = 0; index < global.number_entry; ++index) {
        unz_file_info64 info;
        const int moved = index == 0 ? unzGoToFirstFile(archive) : unzGoToNextFile(archive);
        if (moved != UNZ_OK || unzGetCurrentFileInfo64(archive, &info, member.data(), member.size(),
                                                       nullptr, 0, nullptr, 0) != UNZ_OK)
            return invalid("the central directory's entry " + std::to_string(index + 1) +
                           " is damaged");
        const std::string_view name_in_zip(member.data(), info.size_filename);
        // minizip goes from entry to entry by their sizes, from where the end record says the
        // directory starts; the last entry must end where the end record begins.
        entry_end = unzGetOffset64(archive) + central_header_size + info.size_filename +
                    info.size_file_extra + info.size_file_comment;
        if (!members.emplace(name_in_zip).second)
            return invalid("two members have the same name");
        const auto refuse_member = [&](const std::string& why) {
            return refuse("member " + shown_name(name_in_zip) + " " + why);
        };
        Result<std::string> name = check_member_name(name_in_zip);
        if (!name)
            return refuse_member(name.error());
        if (info.uncompressed_size > max_member_bytes)
            return refuse_member("is larger than " + std::to_string(max_member_bytes) + " bytes");
        const Result<std::string> text = read_member(archive, bytes, info, name_in_zip);
        if (!text)
            return refuse_member(text.error());
        const Result<SoundLine> line = parse_sound_line(*text);
        if (!line)
            return refuse_member("is not a sound line: " + line.error());
        sounds.push_back({std::move(*name), *line});
    }
    if (entry_end != central_directory_end(bytes, end_record))
        return invalid("its central directory does not end where its end record begins");
    return sounds;
}

// Texts deflated as members' data. Done here, not by minizip, which would mark each member as
// text in its internal attributes, which the builder never did. One state serves every member
// of an archive, reset between them, which deflates each as a new one would.
class Deflater {
public:
    Deflater()
        : ready_(deflateInit2(&stream_, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, MAX_MEM_LEVEL,
                              Z_DEFAULT_STRATEGY) == Z_OK) {}
    ~Deflater() {
        if (ready_)
            deflateEnd(&stream_);
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    std::optional<std::string> deflated(std::string_view text) {
        if (!ready_ || deflateReset(&stream_) != Z_OK)
            return std::nullopt;
        std::string data(deflateBound(&stream_, text.size()), '\0');
        stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
        stream_.avail_in = static_cast<uInt>(text.size());
        stream_.next_out = reinterpret_cast<Bytef*>(data.data());
        stream_.avail_out = static_cast<uInt>(data.size());
        const bool finished = deflate(&stream_, Z_FINISH) == Z_STREAM_END;
        data.resize(stream_.total_out);
        return finished ? std::optional(std::move(data)) : std::nullopt;
    }

private:
    z_stream stream_{};
    bool ready_;
};

// Why minizip found no archive: no end record in the file, or one it cannot follow.
std::string not_an_archive(std::string_view bytes, const std::string& label) {
    const bool end_record = bytes.find(end_record_signature) != std::string_view::npos;
    return label + ": not a valid archive: " +
           (end_record ? "its end record or central directory is damaged, or spans several discs"
                       : "it is not a ZIP file");
}

} // namespace

namespace {

// Why a name cannot be a sound's, in a person's words, or nothing.
Status check_sound_name(std::string_view name) {
    if (!is_archive_name(name))
        return fail("the sound name " + shown_name(name) + " is not 1 to 8 of A-Z a-z 0-9 _ -");
    if (!is_sound_name(name))
        return fail("the sound name " + shown_name(name) + " is reserved; choose another name");
    return Status::done();
}

} // namespace

bool is_archive_name(std::string_view name) {
    // The ranges are compared directly, so the locale plays no part and the bytes of a letter
    // outside ASCII fail. The empty name is tested on its own because all_of is true for it.
    return !name.empty() && name.size() <= 8 && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-';
    });
}

bool is_sound_name(std::string_view name) {
    return is_archive_name(name) && name != flist_end;
}

bool has_sound_extension(std::string_view file_name) {
    // Without this test the subtraction below would wrap around for a name shorter than four
    // characters.
    if (file_name.size() < sound_extension.size())
        return false;
    const std::string_view end = file_name.substr(file_name.size() - sound_extension.size());
    return equal_in_any_case(end, sound_extension);
}

Result<std::vector<ArchiveSound>> read_archive(const std::filesystem::path& path) {
    // Read whole: an archive is small, and the ZIP library then seeks in memory.
    const Result<std::string> bytes = read_small_file(path, max_archive_bytes);
    if (!bytes)
        return fail("cannot read the archive " + bytes.error());
    return read_archive_bytes(*bytes, path.string());
}

Result<std::vector<ArchiveSound>> read_archive_bytes(std::string_view bytes,
                                                     const std::string& label) {
    if (bytes.empty())
        return fail(label + ": not a valid archive: the file is empty");
    // minizip takes an end record at the start of the file for none at all.
    if (bytes.size() >= end_record_size && bytes.starts_with(end_record_signature) &&
        bytes.substr(4, 16).find_first_not_of('\0') == std::string_view::npos &&
        little_endian(bytes, 20, 2) == bytes.size() - end_record_size)
        return std::vector<ArchiveSound>{};
    MemoryFile file{bytes};
    zlib_filefunc64_def functions = memory_functions(file);
    const OpenArchive archive(unzOpen2_64(label.c_str(), &functions));
    if (!archive)
        return fail(not_an_archive(bytes, label));
    return read_open_archive(archive.get(), bytes, label);
}

Result<std::string, ArchiveFailure> make_archive(const std::vector<ArchiveSound>& sounds) {
    const auto refuse = [](const std::string& why, std::size_t culprit = ArchiveFailure::none) {
        return ArchiveFailure{{why}, culprit};
    };
    if (sounds.empty())
        return refuse("an archive needs at least one sound");
    if (sounds.size() > max_archive_sounds)
        return refuse(std::to_string(sounds.size()) + " sounds; an archive holds at most " +
                      std::to_string(max_archive_sounds));
    std::set<std::string> names;
    for (std::size_t index = 0; index < sounds.size(); ++index) {
        const std::string& name = sounds[index].name;
        if (Status named = check_sound_name(name); !named)
            return refuse(named.error(), index);
        if (!names.insert(name).second)
            return refuse("the sound name " + shown_name(name) + " appears twice", index);
    }

    std::string bytes;
    MemoryFile file{{}, &bytes};
    zlib_filefunc64_def functions = memory_functions(file);
    const zipFile archive = zipOpen2_64("", APPEND_STATUS_CREATE, nullptr, &functions);
    if (!archive)
        return refuse("cannot make the archive");
    // A fixed time, given as the DOS fields so that no time zone enters: the same sounds make
    // the same bytes. The members say they come from Unix, readable and writable by all (as
    // the umask leaves them), and are deflated at the highest level: the builder's bytes since
    // its first archive, so that an archive built again from the same sounds is the same file.
    constexpr uLong dos_time = 0, dos_date = 1 << 5 | 1; // 1980-01-01, the earliest
    zip_fileinfo info{};
    info.dosDate = dos_date << 16 | dos_time;
    info.external_fa = 0100666ul << 16;
    constexpr uLong made_on_unix = 3 << 8 | 63;
    int status = ZIP_OK;
    Deflater deflater;
    for (const ArchiveSound& sound : sounds) {
        const std::string text = format_sound_line(sound.line);
        const std::string member_name = sound.name + std::string(sound_extension);
        const std::optional<std::string> data = deflater.deflated(text);
        status = data ? zipOpenNewFileInZip4_64(archive, member_name.c_str(), &info, nullptr, 0,
                                                nullptr, 0, nullptr, Z_DEFLATED, Z_BEST_COMPRESSION,
                                                1, -MAX_WBITS, MAX_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                                nullptr, 0, made_on_unix, 0, 0)
                      : ZIP_INTERNALERROR;
        if (status == ZIP_OK)
            status =
                zipWriteInFileInZip(archive, data->data(), static_cast<unsigned>(data->size()));
        if (status == ZIP_OK)
            status = zipCloseFileInZipRaw64(archive, text.size(),
                                            crc32(0, reinterpret_cast<const Bytef*>(text.data()),
                                                  static_cast<uInt>(text.size())));
        if (status != ZIP_OK)
            break;
    }
    if (zipClose(archive, nullptr) != ZIP_OK || status != ZIP_OK)
        return refuse("cannot make the archive: the ZIP library failed (" + std::to_string(status) +
                      ")");
    return bytes;
}

Result<ArchiveSound> read_sound_file(const std::filesystem::path& path) {
    const auto refuse = [&](const std::string& why) { return fail(path.string() + ": " + why); };
    const std::string file_name = path.filename().string();
    const std::string_view name = std::string_view(file_name).substr(
        0, has_sound_extension(file_name) ? file_name.size() - sound_extension.size() : 0);
    if (!is_archive_name(name))
        return refuse("a sound file is named NAME.tnf with NAME 1 to 8 of A-Z a-z 0-9 _ -");
    if (Status named = check_sound_name(name); !named)
        return refuse(named.error());
    const Result<std::string> text = read_small_file(path, max_sound_text);
    if (!text)
        return text.failure();
    const Result<SoundLine> line = parse_sound_line(*text);
    if (!line)
        return refuse("not a sound line: " + line.error());
    return ArchiveSound{std::string(name), *line};
}

std::string archive_text_line(const ArchiveSound& sound) {
    std::string line = format_sound_line(sound.line);
    // Relies on format_sound_line ending its text with CR LF; the caller adds the line end it
    // wants.
    line.resize(line.size() - 2); // its CR LF
    return sound.name + '\t' + line;
}

Result<std::string> make_archive_from_text(std::string_view text, const std::string& label) {
    std::vector<std::size_t> line_numbers; // of each sound, for make_archive's culprit
    std::vector<ArchiveSound> sounds;
    if (text.starts_with(byte_order_mark))
        text.remove_prefix(byte_order_mark.size());
    for (std::size_t number = 1; !text.empty(); ++number) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        const auto refuse = [&](const std::string& why) {
            return fail(label + ": line " + std::to_string(number) + ": " + why);
        };
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos)
            return refuse("is not a sound's name, a tab and its sound line");
        const std::string_view name = line.substr(0, tab);
        if (Status named = check_sound_name(name); !named)
            return refuse(named.error());
        const Result<SoundLine> sound = parse_sound_line_alone(line.substr(tab + 1));
        if (!sound)
            return refuse("not a sound line: " + sound.error());
        sounds.push_back({std::string(name), *sound});
        line_numbers.push_back(number);
    }
    // The checks of the whole archive: as many sounds as it holds, each name once.
    Result<std::string, ArchiveFailure> made = make_archive(sounds);
    if (!made) {
        const std::size_t culprit = made.failure().culprit;
        return fail(label + ": " +
                    (culprit == ArchiveFailure::none
                         ? std::string()
                         : "line " + std::to_string(line_numbers[culprit]) + ": ") +
                    made.error());
    }
    return std::move(*made);
}

} // namespace tonbrix
