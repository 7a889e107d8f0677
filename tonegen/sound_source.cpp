#include "tonegen/tonegen.h"

#include "archive/archive.h"
#include "base/quoted.h"
#include "files/read_file.h"
#include "toolfolder/tool_folder.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace tonbrix::tonegen {

namespace {

std::string too_large(const std::string& label) {
    return label + ": file is larger than " + std::to_string(max_sound_text) + " bytes";
}

// The whole of standard input, a sound line's worth at most.
Result<std::string> read_standard_input() {
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail("standard input: " + std::string(std::strerror(errno)));
        if (n == 0)
            return text;
        // The size is checked after the append, so text of exactly max_sound_text bytes passes,
        // and endless input is refused with at most one buffer read beyond the limit.
        text.append(buffer, static_cast<std::size_t>(n));
        if (text.size() > max_sound_text)
            return fail(too_large("standard input"));
    }
}

// The label only names the source in an error; the name goes into the result.
Result<NamedSound> sound_of_text(const std::string& text, const std::string& label,
                                 std::string name) {
    const Result<SoundLine> sound = parse_sound_line(text);
    if (!sound)
        return fail("not a sound: " + label + ": " + sound.error());
    return NamedSound{std::move(name), *sound};
}

// Every sound of the archive read from path.
Result<std::vector<NamedSound>> archive_sounds(const std::filesystem::path& path,
                                               std::string_view bytes) {
    const Result<std::vector<ArchiveSound>> read = read_archive_bytes(bytes, path.string());
    if (!read)
        return read.failure();
    // A well-formed archive may hold no sound, and then there is nothing to write or list.
    if (read->empty())
        return fail("the archive " + path.string() + " holds no sounds");
    std::vector<NamedSound> sounds;
    for (const ArchiveSound& sound : *read)
        sounds.push_back({sound.name, sound.line});
    return sounds;
}

// ARCHIVE:NAME, when ARCHIVE is there and the whole is not; an ARCHIVE that is no file is
// refused as the archive it names.
std::optional<std::pair<std::filesystem::path, std::string>>
member_named(const std::string& operand) {
    const std::size_t colon = operand.rfind(':');
    std::error_code none;
    if (colon == std::string::npos || std::filesystem::exists(operand, none))
        return std::nullopt;
    const std::filesystem::path archive = operand.substr(0, colon);
    if (!std::filesystem::exists(std::filesystem::symlink_status(archive, none)))
        return std::nullopt;
    return std::pair(archive, operand.substr(colon + 1));
}

Result<std::vector<NamedSound>> read_member(const std::filesystem::path& archive,
                                            const std::string& name) {
    const Result<std::string> bytes = read_small_file(archive, max_archive_bytes);
    if (!bytes)
        return fail("cannot read the archive " + bytes.error());
    const Result<std::vector<NamedSound>> sounds = archive_sounds(archive, *bytes);
    if (!sounds)
        return sounds.failure();
    for (const NamedSound& sound : *sounds)
        if (sound.name == name)
            return std::vector{sound};
    return fail("archive " + archive.string() + ": has no sound " + quoted_value(name));
}

} // namespace

Result<ReadSounds> read_sounds(const std::string& operand, bool whole_archive) {
    if (operand == "-") {
        const Result<std::string> text = read_standard_input();
        if (!text)
            return fail("cannot read the sound: " + text.error());
        Result<NamedSound> sound = sound_of_text(*text, "standard input", "");
        if (!sound)
            return sound.failure();
        return ReadSounds{{std::move(*sound)}};
    }
    if (const auto member = member_named(operand)) {
        Result<std::vector<NamedSound>> sounds = read_member(member->first, member->second);
        if (!sounds)
            return sounds.failure();
        return ReadSounds{std::move(*sounds)};
    }

    const std::filesystem::path path = operand;
    // Read as far as an archive goes, to tell one from a sound. The play file is an exchange
    // file of ours, never read through a link another user could have put in its place.
    const Result<std::string> text = path.filename() == play_file
                                         ? read_own_file(path, max_archive_bytes)
                                         : read_small_file(path, max_archive_bytes);
    if (!text)
        return fail("cannot read the sound file: " + text.error());
    if (is_zip(*text) && whole_archive) {
        Result<std::vector<NamedSound>> sounds = archive_sounds(path, *text);
        if (!sounds)
            return sounds.failure();
        return ReadSounds{std::move(*sounds), true};
    }
    if (is_zip(*text))
        return fail("not a sound: " + operand +
                    ": is an archive: tonegen takes one of its sounds as " + operand +
                    ":NAME, or all of them with --out DIR/");
    if (text->size() > max_sound_text)
        return fail("cannot read the sound file: " + too_large(operand));
    Result<NamedSound> sound = sound_of_text(*text, operand, path.stem().string());
    if (!sound)
        return sound.failure();
    return ReadSounds{{std::move(*sound)}};
}

} // namespace tonbrix::tonegen
