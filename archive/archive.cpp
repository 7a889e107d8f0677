#include "archive/archive.h"

#include "archive/zip.h"
#include "tools/text_file.h"
#include "tools/tool_folder.h"

#include <algorithm>
#include <set>

namespace tonbrix {

std::string shown_name(std::string_view name) {
    constexpr std::size_t longest = 40;
    std::string shown(name.substr(0, longest));
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126)
            c = '?';
    if (name.size() > longest)
        shown += "...";
    return '"' + shown + '"';
}

namespace {

// The sound's name of a member NAME.tnf, or why the member is refused.
struct MemberName {
    std::string sound; // empty when refused
    std::string refusal;
};

MemberName check_member_name(std::string_view member) {
    if (!member.empty() && member.back() == '/')
        return {{}, "is a directory"};
    if (member.size() <= sound_extension.size() || !member.ends_with(sound_extension))
        return {{}, "is not named NAME.tnf"};
    const std::string_view name = member.substr(0, member.size() - sound_extension.size());
    if (!is_archive_name(name))
        return {{}, "is not named NAME.tnf with NAME 1 to 8 of A-Z a-z 0-9 _ -"};
    if (!is_sound_name(name))
        return {{}, "has the name that ends the sound list"};
    return {std::string(name), {}};
}

// Every member is checked before any sound is given: a refusal names the member at fault.
ArchiveRead read_members(const std::vector<ZipEntry>& entries, const std::string& label) {
    const auto refuse = [&](const std::string& why) {
        return ArchiveRead{std::nullopt, "archive " + label + ": " + why};
    };
    std::vector<ArchiveSound> sounds;
    for (const ZipEntry& entry : entries) {
        const auto refuse_member = [&](const std::string& why) {
            return refuse("member " + shown_name(entry.name) + " " + why);
        };
        MemberName name = check_member_name(entry.name);
        if (name.sound.empty())
            return refuse_member(name.refusal);
        const std::string larger = "is larger than " + std::to_string(max_member_bytes) + " bytes";
        if (entry.size > max_member_bytes)
            return refuse_member(larger);
        // The size in the header is checked before, but a header can lie, so the inflated
        // text is capped too.
        std::string refusal;
        const auto text = read_zip_entry(entry, max_member_bytes + 1, refusal);
        if (!text)
            return refuse_member(refusal);
        if (text->size() > max_member_bytes)
            return refuse_member(larger);
        SoundLineRead line = parse_sound_line(*text);
        if (!line.line)
            return refuse_member("is not a sound line: " + line.error);
        sounds.push_back({std::move(name.sound), *line.line});
    }
    return {std::move(sounds), {}};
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
    return std::equal(end.begin(), end.end(), sound_extension.begin(), [](char a, char b) {
        return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b;
    });
}

ArchiveRead read_archive(const std::filesystem::path& path) {
    // Read whole: an archive is small, and libzip then seeks in memory, not in the file.
    const TextRead file = read_small_file(path, max_archive_bytes);
    if (!file.text)
        return {std::nullopt, "cannot read the archive " + file.error};
    return read_archive_bytes(*file.text, path.string());
}

ArchiveRead read_archive_bytes(std::string_view bytes, const std::string& label) {
    // A ZIP file has at least its end record; an empty file is not an empty archive.
    const ZipDirectory directory =
        bytes.empty() ? ZipDirectory{std::nullopt, "the file is empty"} : read_zip_directory(bytes);
    if (!directory.entries)
        return {std::nullopt, label + ": not a valid archive: " + directory.error};
    if (directory.entries->size() > max_archive_sounds)
        return {std::nullopt, "archive " + label + ": holds " +
                                  std::to_string(directory.entries->size()) + " members; at most " +
                                  std::to_string(max_archive_sounds) + " are allowed"};
    return read_members(*directory.entries, label);
}

std::string member_text(const SoundLine& line) {
    return format_sound_line(line);
}

ArchiveWrite make_archive(const std::vector<ArchiveSound>& sounds) {
    const auto refuse = [](const std::string& why, std::size_t culprit = ArchiveWrite::none) {
        return ArchiveWrite{std::nullopt, why, culprit};
    };
    if (sounds.empty())
        return refuse("an archive needs at least one sound");
    if (sounds.size() > max_archive_sounds)
        return refuse(std::to_string(sounds.size()) + " sounds; an archive holds at most " +
                      std::to_string(max_archive_sounds));
    std::set<std::string> names;
    for (std::size_t index = 0; index < sounds.size(); ++index) {
        const std::string& name = sounds[index].name;
        if (!is_sound_name(name))
            return refuse("the sound name " + shown_name(name) +
                              " is not 1 to 8 of A-Z a-z 0-9 _ - (nor \"" + flist_end + "\")",
                          index);
        if (!names.insert(name).second)
            return refuse("the sound name " + shown_name(name) + " appears twice", index);
    }

    std::vector<ZipMemberText> members;
    members.reserve(sounds.size());
    for (const ArchiveSound& sound : sounds)
        members.push_back({sound.name + std::string(sound_extension), member_text(sound.line)});
    return {write_zip(members), {}};
}

SoundFileRead read_sound_file(const std::filesystem::path& path) {
    const auto refuse = [&](const std::string& why) {
        return SoundFileRead{std::nullopt, path.string() + ": " + why};
    };
    const std::string file_name = path.filename().string();
    const std::string_view name = std::string_view(file_name).substr(
        0, has_sound_extension(file_name) ? file_name.size() - sound_extension.size() : 0);
    if (!is_sound_name(name))
        return refuse("a sound file is named NAME.tnf with NAME 1 to 8 of A-Z a-z 0-9 _ - (nor \"" +
                      std::string(flist_end) + "\")");
    TextRead text = read_small_file(path, max_sound_text);
    if (!text.text)
        return {std::nullopt, text.error};
    SoundLineRead line = parse_sound_line(*text.text);
    if (!line.line)
        return refuse("not a sound line: " + line.error);
    return {ArchiveSound{std::string(name), *line.line}, {}};
}

} // namespace tonbrix
