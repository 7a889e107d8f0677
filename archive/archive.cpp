#include "archive/archive.h"

#include "base/ascii.h"
#include "base/quoted.h"
#include "files/read_file.h"
#include "tools/tool_folder.h"

#include <zip.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>

namespace tonbrix {

namespace {

struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
    void operator()(zip_file_t* file) const { zip_fclose(file); }
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipCloser>;
using ZipFile = std::unique_ptr<zip_file_t, ZipCloser>;
using ZipSource = std::unique_ptr<zip_source_t, ZipCloser>;

std::string zip_error_text(zip_error_t* error) {
    std::string text = zip_error_strerror(error);
    zip_error_fini(error);
    return text;
}

} // namespace

std::string shown_name(std::string_view name) {
    return quoted_value(name);
}

namespace {

// The sound's name of a member NAME.tnf, or why the member is refused.
Result<std::string> check_member_name(std::string_view member) {
    if (!member.empty() && member.back() == '/')
        return fail("is a directory");
    if (member.size() <= sound_extension.size() || !member.ends_with(sound_extension))
        return fail("is not named NAME.tnf");
    const std::string_view name = member.substr(0, member.size() - sound_extension.size());
    if (!is_archive_name(name))
        return fail("is not named NAME.tnf with NAME 1 to 8 of A-Z a-z 0-9 _ -");
    if (!is_sound_name(name))
        return fail("has the name that ends the sound list");
    return std::string(name);
}

// Reads at most limit bytes: the size in the header is checked before, but a header can lie,
// so the inflated text is capped too. libzip checks the CRC of a member read to its end.
Result<std::string> read_member(zip_t* archive, zip_uint64_t index, std::size_t limit) {
    const ZipFile file(zip_fopen_index(archive, index, 0));
    if (!file)
        return fail(std::string("cannot be read: ") + zip_strerror(archive));
    std::string text(limit, '\0');
    std::size_t size = 0;
    while (size < limit) {
        const zip_int64_t n = zip_fread(file.get(), text.data() + size, limit - size);
        if (n < 0)
            return fail(std::string("cannot be read: ") + zip_file_strerror(file.get()));
        if (n == 0)
            break;
        size += static_cast<std::size_t>(n);
    }
    text.resize(size);
    return text;
}

// Every member is checked before any sound is given: a refusal names the member at fault.
Result<std::vector<ArchiveSound>> read_open_archive(zip_t* archive, const std::string& label) {
    const auto refuse = [&](const std::string& why) {
        return fail("archive " + label + ": " + why);
    };
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count < 0)
        return refuse(zip_strerror(archive));
    if (static_cast<zip_uint64_t>(count) > max_archive_sounds)
        return refuse("holds " + std::to_string(count) + " members; at most " +
                      std::to_string(max_archive_sounds) + " are allowed");
    std::vector<ArchiveSound> sounds;
    for (zip_uint64_t index = 0; index < static_cast<zip_uint64_t>(count); ++index) {
        zip_stat_t stat;
        if (zip_stat_index(archive, index, ZIP_FL_ENC_RAW, &stat) != 0 ||
            !(stat.valid & ZIP_STAT_NAME) || !(stat.valid & ZIP_STAT_SIZE))
            return refuse("member " + std::to_string(index + 1) + ": " + zip_strerror(archive));
        const std::string member = stat.name;
        const auto refuse_member = [&](const std::string& why) {
            return refuse("member " + shown_name(member) + " " + why);
        };
        Result<std::string> name = check_member_name(member);
        if (!name)
            return refuse_member(name.error());
        const std::string larger = "is larger than " + std::to_string(max_member_bytes) + " bytes";
        if (stat.size > max_member_bytes)
            return refuse_member(larger);
        const Result<std::string> text = read_member(archive, index, max_member_bytes + 1);
        if (!text)
            return refuse_member(text.error());
        if (text->size() > max_member_bytes)
            return refuse_member(larger);
        const Result<SoundLine> line = parse_sound_line(*text);
        if (!line)
            return refuse_member("is not a sound line: " + line.error());
        sounds.push_back({std::move(*name), *line});
    }
    return sounds;
}

// ZIP_CHECKCONS: a local header that disagrees with the central directory is refused.
constexpr int read_flags = ZIP_RDONLY | ZIP_CHECKCONS;

// What libzip found wrong with the whole file; it refuses two members of one name when it
// opens the archive.
std::string not_an_archive(const std::string& label, zip_error_t* error) {
    const bool twice = zip_error_code_zip(error) == ZIP_ER_EXISTS;
    const std::string why = twice ? "two members have the same name" : zip_error_strerror(error);
    zip_error_fini(error);
    return label + ": not a valid archive: " + why;
}

} // namespace

namespace {

// Why a name cannot be a sound's, in a person's words, or nothing.
std::optional<std::string> sound_name_fault(std::string_view name) {
    if (!is_archive_name(name))
        return "the sound name " + shown_name(name) + " is not 1 to 8 of A-Z a-z 0-9 _ -";
    if (!is_sound_name(name))
        return "the sound name " + shown_name(name) + " is reserved; choose another name";
    return std::nullopt;
}

} // namespace

bool is_archive_name(std::string_view name) {
    return !name.empty() && name.size() <= 8 && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-';
    });
}

bool is_sound_name(std::string_view name) {
    return is_archive_name(name) && name != flist_end;
}

bool has_sound_extension(std::string_view file_name) {
    if (file_name.size() < sound_extension.size())
        return false;
    const std::string_view end = file_name.substr(file_name.size() - sound_extension.size());
    return equal_in_any_case(end, sound_extension);
}

Result<std::vector<ArchiveSound>> read_archive(const std::filesystem::path& path) {
    // Read whole: an archive is small, and libzip then seeks in memory, not in the file.
    const Result<std::string> bytes = read_small_file(path, max_archive_bytes);
    if (!bytes)
        return fail("cannot read the archive " + bytes.error());
    return read_archive_bytes(*bytes, path.string());
}

Result<std::vector<ArchiveSound>> read_archive_bytes(std::string_view bytes,
                                                     const std::string& label) {
    // libzip takes no bytes at all for an archive without members; a ZIP file has at least
    // its end record.
    if (bytes.empty())
        return fail(label + ": not a valid archive: the file is empty");
    zip_error_t error;
    zip_error_init(&error);
    ZipSource source(zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error));
    if (!source)
        return fail(not_an_archive(label, &error));
    const ZipArchive archive(zip_open_from_source(source.get(), read_flags, &error));
    if (!archive)
        return fail(not_an_archive(label, &error));
    source.release(); // the archive owns it now
    zip_error_fini(&error);
    return read_open_archive(archive.get(), label);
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
        if (const auto fault = sound_name_fault(name))
            return refuse(*fault, index);
        if (!names.insert(name).second)
            return refuse("the sound name " + shown_name(name) + " appears twice", index);
    }

    zip_error_t error;
    zip_error_init(&error);
    const ZipSource buffer(zip_source_buffer_create(nullptr, 0, 0, &error));
    if (!buffer)
        return refuse("cannot make the archive: " + zip_error_text(&error));
    zip_source_keep(buffer.get()); // it outlives the archive that writes into it
    ZipArchive archive(zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error));
    if (!archive) {
        zip_source_free(buffer.get());
        return refuse("cannot make the archive: " + zip_error_text(&error));
    }
    zip_error_fini(&error);
    // libzip reads the members' texts only when it closes the archive.
    std::vector<std::string> texts;
    texts.reserve(sounds.size());
    for (const ArchiveSound& sound : sounds) {
        const std::string& text = texts.emplace_back(format_sound_line(sound.line));
        zip_source_t* member = zip_source_buffer(archive.get(), text.data(), text.size(), 0);
        const std::string member_name = sound.name + std::string(sound_extension);
        const zip_int64_t index =
            member ? zip_file_add(archive.get(), member_name.c_str(), member, 0) : -1;
        if (index < 0) {
            if (member)
                zip_source_free(member);
            return refuse("cannot add " + member_name + ": " + zip_strerror(archive.get()));
        }
        // A fixed time, given as the DOS fields so that no time zone enters: the same sounds
        // make the same bytes.
        constexpr zip_uint16_t dos_time = 0, dos_date = 1 << 5 | 1; // 1980-01-01, the earliest
        if (zip_file_set_dostime(archive.get(), static_cast<zip_uint64_t>(index), dos_time,
                                 dos_date, 0) != 0)
            return refuse("cannot add " + member_name + ": " + zip_strerror(archive.get()));
    }
    if (zip_close(archive.get()) != 0)
        return refuse("cannot make the archive: " + std::string(zip_strerror(archive.get())));
    archive.release();

    zip_stat_t stat;
    if (zip_source_open(buffer.get()) != 0 || zip_source_stat(buffer.get(), &stat) != 0)
        return refuse("cannot read the made archive: " +
                      std::string(zip_error_strerror(zip_source_error(buffer.get()))));
    std::string bytes(stat.size, '\0');
    const zip_int64_t n = zip_source_read(buffer.get(), bytes.data(), bytes.size());
    zip_source_close(buffer.get());
    if (n != static_cast<zip_int64_t>(bytes.size()))
        return refuse("cannot read the made archive");
    return bytes;
}

Result<ArchiveSound> read_sound_file(const std::filesystem::path& path) {
    const auto refuse = [&](const std::string& why) { return fail(path.string() + ": " + why); };
    const std::string file_name = path.filename().string();
    const std::string_view name = std::string_view(file_name).substr(
        0, has_sound_extension(file_name) ? file_name.size() - sound_extension.size() : 0);
    if (!is_archive_name(name))
        return refuse("a sound file is named NAME.tnf with NAME 1 to 8 of A-Z a-z 0-9 _ -");
    if (const auto fault = sound_name_fault(name))
        return refuse(*fault);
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
        if (const auto fault = sound_name_fault(name))
            return refuse(*fault);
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
