/*
 * Turns a sound line's text into a SoundLine and back, and converts between SoundLine and the
 * editor's SoundEffect. Writing puts ten texts in the line's order and pads them to zones; reading
 * splits at separators, fills the fields by position, and asks what kind of text it was given only
 * after that has failed. The field names, the reader's pointer arrays and the writer's array all
 * follow one order, so a change to one must be made in the others.
 */
#include "model/sound_line.h"

#include "base/quoted.h"
#include "model/number_text.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

namespace tonbrix {

namespace {

// Used only in writing: the reader splits at separators and pays no heed to columns.
constexpr std::size_t zone_width = 14;

// In the line's order, the seven Integers before the three doubles, as read_fields picks the
// parser by index. Its size is also the number of fields a line must have.
constexpr std::array<const char*, 10> field_names = {
    "number of notes",    "delay",          "pause",
    "loop type",          "direction",      "loop iterations",
    "stagger iterations", "stagger factor", "starting frequency",
    "variance factor"};

// A run of these counts as one gap, so "1,,2" has two fields and not an empty one between them.
bool is_separator(char c) {
    return c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n';
}

// Text has no control characters but blanks and line ends; letters beyond ASCII are left to
// the field that holds them.
bool is_binary(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        // Where char is signed, a byte such as 0xC3 is negative and would pass the test for being
        // below 0x20, making accented letters binary.
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v') ||
               byte == 0x7f;
    });
}

} // namespace

// Filled by position in the order of SoundTexts, which starts with the starting frequency, not in
// the order of the line.
SoundTexts texts_of(const SoundLine& line) {
    return {number_text(line.start_frequency), number_text(line.num_notes),
            number_text(line.variance), number_text(line.delay), number_text(line.pause)};
}

SoundEffect sound_of(const SoundLine& line) {
    return {.start_frequency = line.start_frequency,
            .num_notes = line.num_notes,
            .variance = line.variance,
            .delay = static_cast<double>(line.delay),
            .pause = static_cast<double>(line.pause),
            .loop_type = line.loop_type,
            .direction = line.direction,
            .loop_iterations = line.loop_iterations,
            .stagger_iterations = line.stagger_iterations,
            .stagger_variance = line.stagger_variance};
}

// The casts drop the fraction toward zero, 2.9 to 2 and -2.9 to -2; the cut value must fit an
// Integer.
SoundLine line_of(const SoundEffect& sound) {
    return {.num_notes = sound.num_notes,
            .delay = static_cast<Integer>(sound.delay),
            .pause = static_cast<Integer>(sound.pause),
            .loop_type = sound.loop_type,
            .direction = sound.direction,
            .loop_iterations = sound.loop_iterations,
            .stagger_iterations = sound.stagger_iterations,
            .stagger_variance = sound.stagger_variance,
            .start_frequency = sound.start_frequency,
            .variance = sound.variance};
}

std::string format_sound_line(const SoundLine& line) {
    return format_sound_line(texts_of(line), sound_of(line));
}

std::string format_sound_line(const SoundTexts& texts, const SoundEffect& sound) {
    const std::array<std::string, 10> fields = {texts.num_notes,
                                                texts.delay,
                                                texts.pause,
                                                print_form(file_number(sound.loop_type)),
                                                print_form(file_number(sound.direction)),
                                                print_form(sound.loop_iterations),
                                                print_form(sound.stagger_iterations),
                                                print_form(sound.stagger_variance),
                                                texts.start_frequency,
                                                texts.variance};
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        line += fields[i];
        if (i + 1 == fields.size())
            break;
        // The next zone start that leaves at least one blank after what was written.
        const std::size_t next = (line.size() / zone_width + 1) * zone_width;
        // A first field of 13 characters is padded to 14, but one of 14 to (14 / 14 + 1) * 14 =
        // 28, since the next field would otherwise touch it.
        line.resize(next, ' ');
    }
    return line + "\r\n";
}

namespace {

// The fields of the text, up to the ten of a sound line.
std::size_t count_fields(std::string_view text) {
    std::size_t count = 0;
    // The exchange returns false only at a field's first character, so the count rises once for
    // each field, however long it is.
    bool in_field = false;
    for (const char c : text) {
        if (is_separator(c))
            in_field = false;
        else if (!std::exchange(in_field, true) && ++count == field_names.size())
            break;
    }
    return count;
}

Failure too_few_fields(std::size_t count) {
    return fail(count == 0 ? std::string("the line is empty, not a sound line of 10 fields")
                           : "the line has " + std::to_string(count) +
                                 (count == 1 ? " field" : " fields") + ", not 10");
}

// The ten fields; with alone, only separators may follow them.
Result<SoundLine> read_fields(std::string_view text, bool alone) {
    SoundLine line;
    // Loop type and direction are read as the Integers they are in the file, any value kept.
    Integer loop_type = 0;
    Integer direction = 0;
    std::array<Integer*, 7> integers = {&line.num_notes,
                                        &line.delay,
                                        &line.pause,
                                        &loop_type,
                                        &direction,
                                        &line.loop_iterations,
                                        &line.stagger_iterations};
    // Fields 7 to 9: the starting frequency, field 8, goes to doubles[8 - 7].
    std::array<double*, 3> doubles = {&line.stagger_variance, &line.start_frequency,
                                      &line.variance};
    std::size_t pos = 0;
    for (std::size_t field = 0; field < field_names.size(); ++field) {
        while (pos < text.size() && is_separator(text[pos]))
            ++pos;
        // The text ended before this field began, so the count reported is below ten.
        if (pos == text.size())
            return too_few_fields(count_fields(text));
        const std::size_t start = pos;
        while (pos < text.size() && !is_separator(text[pos]))
            ++pos;
        const std::string_view token = text.substr(start, pos - start);
        bool ok;
        if (field < integers.size()) {
            const auto value = text_to_integer(token);
            ok = value.has_value();
            if (ok)
                *integers[field] = *value;
        } else {
            const auto value = text_to_double(token);
            ok = value.has_value();
            if (ok)
                *doubles[field - integers.size()] = *value;
        }
        // A line short of a field (saved with a field empty) has its later fields moved up:
        // a number in the wrong place is not the fault, the missing field is.
        if (!ok && text_to_double(token))
            if (const std::size_t count = count_fields(text); count < field_names.size())
                return too_few_fields(count);
        // Reached by a token that is no number, or by a number unfit for an Integer in a text with
        // all ten fields. So "10 5 x 0" is blamed on its pause, but "10 5 2.5 0" on having four
        // fields.
        if (!ok)
            return fail(std::string("the ") + field_names[field] + " field " + quoted_value(token) +
                        " is not " +
                        (field < integers.size() ? std::string(whole_number_rule) : "a number"));
    }
    // Without alone the text after the tenth field is left unexamined.
    while (alone && pos < text.size() && is_separator(text[pos]))
        ++pos;
    if (alone && pos < text.size())
        return fail("more follows its ten fields: " + quoted_value(text.substr(pos)));
    // Both enums have Integer as their underlying type, so a number without a name, such as 7,
    // survives the cast unchanged.
    line.loop_type = static_cast<LoopType>(loop_type);
    line.direction = static_cast<Direction>(direction);
    return line;
}

// The mark goes first: left in place it would become part of the first field and hide a ZIP
// signature behind it.
Result<SoundLine> read_sound_line(std::string_view text, bool alone) {
    if (text.starts_with(byte_order_mark))
        text.remove_prefix(byte_order_mark.size());
    Result<SoundLine> line = read_fields(text, alone);
    // Text that is no line at all is named for what it is, not by its first field.
    if (!line && is_zip(text))
        return fail("is an archive: open it in the Archive Wizard or list it with packls");
    // Tested after is_zip, because the signature's own bytes below 0x20 would make an archive
    // count as binary. Both tests need a failed read, so with alone false, stray bytes after ten
    // good fields do no harm.
    if (!line && is_binary(text))
        return fail("holds binary data, not a sound line");
    return line;
}

} // namespace

Result<SoundLine> parse_sound_line(std::string_view text) {
    return read_sound_line(text, false);
}

Result<SoundLine> parse_sound_line_alone(std::string_view text) {
    return read_sound_line(text, true);
}

// Compares only the first four bytes, so a shorter text is never taken for an archive.
bool is_zip(std::string_view text) {
    return text.starts_with("PK\x03\x04") || text.starts_with("PK\x05\x06");
}

} // namespace tonbrix
