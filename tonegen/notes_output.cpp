#include "tonegen/tonegen.h"

#include "model/number_text.h"
#include "synth/note_schedule.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <unistd.h>

namespace tonbrix::tonegen {

namespace {

// The schedule at a rate of 1000 Hz: its samples are the milliseconds.
constexpr int milliseconds = 1000;

// A note as the formats give it.
struct ScheduledNote {
    std::int64_t start_ms = 0;
    std::int64_t length_ms = 0;
    std::int64_t pause_ms = 0;
    double asked_hz = 0;
    std::optional<int> divisor; // empty when silent
    double played_hz = 0;

    bool sounds() const { return divisor && length_ms > 0; }
};

// Calls each(note) for the notes of the sound in order, while it returns true.
template <typename Each> void for_each_note(const SoundLine& sound, Each&& each) {
    synth::NoteSchedule schedule(sound, milliseconds);
    std::int64_t start = 0;
    while (const std::optional<synth::Note> note = schedule.next()) {
        const ScheduledNote scheduled{start,
                                      note->sound_samples,
                                      note->pause_samples,
                                      note->frequency,
                                      synth::timer_divisor(note->frequency),
                                      note->pitch.value_or(0)};
        if (!each(scheduled))
            return;
        start += note->sound_samples + note->pause_samples;
    }
}

// Text or bytes made a piece at a time and written in large pieces; after a failed write it
// takes no more.
class Output {
public:
    Output& operator<<(std::string_view text) {
        buffer_ += text;
        return *this;
    }
    Output& operator<<(char c) {
        buffer_ += c;
        return *this;
    }
    Output& operator<<(std::int64_t number) {
        char digits[24];
        buffer_.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
        return *this;
    }
    Output& operator<<(int number) { return *this << std::int64_t{number}; }
    // A frequency, which may be no number at all when a variance runs away.
    void hertz(double value, std::string_view not_finite) {
        if (std::isfinite(value)) {
            char text[number_text_room];
            buffer_.append(text, write_number_text(text, value));
        } else {
            *this << not_finite;
        }
    }

    // Whether all is well so far; what has gathered goes out once it is large.
    bool going() { return buffer_.size() < (1u << 16) || flush(); }
    Status flush() {
        if (status_)
            status_ = write_all(STDOUT_FILENO, buffer_);
        buffer_.clear();
        return status_;
    }

private:
    std::string buffer_;
    Status status_ = Status::done();
};

std::string_view not_finite_text(double hertz) {
    return std::isnan(hertz) ? "nan" : hertz > 0 ? "inf" : "-inf";
}

// One row a note; a whole archive's rows begin with the sound's name.
class CsvNotes {
public:
    explicit CsvNotes(bool bank) : bank_(bank) {}
    void begin_all(Output& out) const {
        out << (bank_ ? "name," : "") << "start_ms,length_ms,asked_hz,divisor,played_hz,silent\n";
    }
    void begin(Output&, const NamedSound& sound) {
        prefix_ = bank_ ? sound.name + "," : std::string();
    }
    void note(Output& out, const ScheduledNote& n) const {
        out << prefix_ << n.start_ms << ',' << n.length_ms << ',';
        out.hertz(n.asked_hz, not_finite_text(n.asked_hz));
        out << ',';
        if (n.divisor) {
            out << *n.divisor << ',';
            out.hertz(n.played_hz, "");
            out << ",0\n";
        } else {
            out << ",,1\n";
        }
    }
    void end(Output&) const {}
    void end_all(Output&) const {}

private:
    bool bank_;
    std::string prefix_;
};

// {"notes": [...]} for a sound; for a whole archive, an object of those under the sounds' names.
class JsonNotes {
public:
    explicit JsonNotes(bool bank) : bank_(bank) {}
    void begin_all(Output& out) const {
        if (bank_)
            out << '{';
    }
    void begin(Output& out, const NamedSound& sound) {
        if (bank_)
            out << (first_sound_ ? "\n" : ",\n") << '"' << sound.name << "\": ";
        first_sound_ = false;
        first_note_ = true;
        out << "{\"notes\": [";
    }
    void note(Output& out, const ScheduledNote& n) {
        out << (first_note_ ? "\n" : ",\n") << "  {\"start_ms\": " << n.start_ms
            << ", \"length_ms\": " << n.length_ms << ", \"asked_hz\": ";
        first_note_ = false;
        out.hertz(n.asked_hz, "null");
        out << ", \"divisor\": ";
        if (n.divisor) {
            out << *n.divisor << ", \"played_hz\": ";
            out.hertz(n.played_hz, "null");
            out << ", \"silent\": false}";
        } else {
            out << "null, \"played_hz\": null, \"silent\": true}";
        }
    }
    void end(Output& out) const { out << (first_note_ ? "]}" : "\n]}") << (bank_ ? "" : "\n"); }
    void end_all(Output& out) const {
        if (bank_)
            out << "\n}\n";
    }

private:
    bool bank_;
    bool first_sound_ = true;
    bool first_note_ = true;
};

// One beep command: each note that sounds is a beep of its whole hertz, and the silence after
// it (its pause, and the notes that do not sound) its delay. A silence before the first is a
// beep of no length. Every value is given, as beep's defaults are not nothing.
class BeepNotes {
public:
    void begin_all(Output&) const {}
    void begin(Output&, const NamedSound&) const {}
    void note(Output& out, const ScheduledNote& n) {
        if (n.sounds()) {
            close_beep(out);
            out << (started_ ? " -n" : "beep") << " -f " << std::int64_t{std::lround(n.played_hz)}
                << " -l " << n.length_ms;
            started_ = open_ = true;
            silence_ = n.pause_ms;
        } else {
            silence_ += n.length_ms + n.pause_ms;
        }
    }
    void end(Output& out) {
        if (!started_ && silence_ > 0)
            out << "beep -f " << static_cast<int>(synth::lowest_frequency) << " -l 0 -D "
                << silence_ << '\n';
        if (started_) {
            close_beep(out);
            out << '\n';
        }
    }
    void end_all(Output&) const {}

private:
    void close_beep(Output& out) {
        if (open_)
            out << " -D " << std::exchange(silence_, 0);
        open_ = false;
    }

    bool started_ = false;
    bool open_ = false;
    std::int64_t silence_ = 0; // before the first beep, or after the open one
};

// C arrays of steps, each the speaker timer's divisor (0 for silence) and its milliseconds,
// for a tone() routine or a PC speaker of one's own: one array for a sound, or for a whole
// archive one a sound and a table of them by name.
class CNotes {
public:
    explicit CNotes(bool bank) : bank_(bank) {}
    void begin_all(Output& out) const {
        if (!bank_)
            return;
        out << "/* TONBRIX sounds. Each step: the divisor of the PC speaker's "
            << synth::timer_clock
            << " Hz timer (0 is silence), and its milliseconds; tonbrix_sounds lists the "
               "sounds by name. */\n"
               "struct tonbrix_step { unsigned short divisor, ms; };\n"
               "struct tonbrix_sound { const char *name; const struct tonbrix_step *steps; "
               "unsigned steps_length; };\n";
    }
    void begin(Output& out, const NamedSound& sound) {
        const synth::NoteSchedule schedule(sound.line, milliseconds);
        steps_ = 0;
        if (!bank_) {
            out << "/* " << (sound.name.empty() ? std::string("A TONBRIX sound") : sound.name)
                << ": " << schedule.total_samples() << " ms. Each step: the divisor of the PC "
                << "speaker's " << synth::timer_clock
                << " Hz timer (0 is silence), and its milliseconds. */\n"
                   "static const struct { unsigned short divisor, ms; } tonbrix_notes[] = {\n";
            return;
        }
        arrays_.push_back({sound.name, identifier_for(sound.name)});
        out << "\n/* " << sound.name << ": " << schedule.total_samples() << " ms. */\n"
            << "static const struct tonbrix_step " << arrays_.back().second << "[] = {\n";
    }
    void note(Output& out, const ScheduledNote& n) {
        if (n.length_ms > 0)
            step(out, n.sounds() ? *n.divisor : 0, n.length_ms);
        if (n.pause_ms > 0)
            step(out, 0, n.pause_ms);
    }
    void end(Output& out) {
        // C has no empty arrays: a sound of no steps has one of nothing, and its length says 0.
        if (bank_ && steps_ == 0)
            out << "    {0, 0},\n";
        out << "};\n";
        lengths_.push_back(steps_);
    }
    void end_all(Output& out) const {
        if (!bank_)
            return;
        out << "\nconst struct tonbrix_sound tonbrix_sounds[] = {\n";
        for (std::size_t i = 0; i < arrays_.size(); ++i)
            out << "    {\"" << arrays_[i].first << "\", " << arrays_[i].second << ", "
                << lengths_[i] << "},\n";
        if (arrays_.empty())
            out << "    {0, 0, 0},\n";
        out << "};\nconst unsigned tonbrix_sounds_length = "
            << static_cast<std::int64_t>(arrays_.size()) << ";\n";
    }

private:
    void step(Output& out, int divisor, std::int64_t ms) {
        out << "    {" << divisor << ", " << ms << "},\n";
        ++steps_;
    }

    // A sound's name as a C identifier of its own: the characters a name has beside letters,
    // digits and underscores become underscores, and a name that is then taken gets a number.
    std::string identifier_for(const std::string& name) const {
        std::string base = "tonbrix_" + name;
        std::replace_if(
            base.begin(), base.end(),
            [](char c) { return !std::isalnum(static_cast<unsigned char>(c)) && c != '_'; }, '_');
        std::string identifier = base;
        for (int number = 2; taken(identifier); ++number)
            identifier = base + "_" + std::to_string(number);
        return identifier;
    }
    bool taken(const std::string& identifier) const {
        return std::any_of(arrays_.begin(), arrays_.end(),
                           [&](const auto& array) { return array.second == identifier; }) ||
               identifier == "tonbrix_sounds" || identifier == "tonbrix_sounds_length" ||
               identifier == "tonbrix_step" || identifier == "tonbrix_sound";
    }

    bool bank_;
    std::int64_t steps_ = 0;
    std::vector<std::pair<std::string, std::string>> arrays_; // each sound's name and array
    std::vector<std::int64_t> lengths_;
};

template <typename Format> Status write_in(Format format, std::span<const NamedSound> sounds) {
    Output out;
    format.begin_all(out);
    for (const NamedSound& sound : sounds) {
        format.begin(out, sound);
        for_each_note(sound.line, [&](const ScheduledNote& n) {
            format.note(out, n);
            return out.going();
        });
        format.end(out);
    }
    format.end_all(out);
    return out.flush();
}

// A Standard MIDI File of one track (format 0) whose ticks are milliseconds: each note that
// sounds is the nearest key, bent to the pitch the speaker plays, and the silences are the time
// between notes. The pitch bend's range, set once by its RPN, is two semitones (what a
// synthesizer assumes) unless notes beyond the keys need more.
class MidiFile {
public:
    explicit MidiFile(const NamedSound& sound) : sound_(sound) {}

    // The track's length and the bend's range go first: a pass over the notes finds them.
    Status plan() {
        Counting counting;
        track(counting);
        if (stop_signal())
            return stopped();
        if (counting.bytes > std::numeric_limits<std::uint32_t>::max())
            return fail("the sound is too long for a MIDI file (" + std::to_string(counting.bytes) +
                        " bytes of events, 4294967295 at most)");
        track_bytes_ = static_cast<std::uint32_t>(counting.bytes);
        bend_range_ = static_cast<int>(std::max(2.0, std::ceil(widest_bend_ - 1e-9)));
        return Status::done();
    }

    Status write() {
        Output out;
        Writing writing{out};
        writing.text("MThd");
        writing.u32(6);
        writing.u16(0);                 // one track
        writing.u16(1);                 // of one
        writing.u16(ticks_per_quarter); // at the tempo below, a tick a millisecond
        writing.text("MTrk");
        writing.u32(track_bytes_);
        track(writing);
        return out.flush();
    }

private:
    static constexpr int ticks_per_quarter = 500;
    static constexpr std::uint32_t microseconds_per_quarter = 500000;
    // A delta time holds 28 bits; a longer silence is broken by empty text events.
    static constexpr std::int64_t longest_delta = 0x0FFFFFFF;

    struct Counting {
        std::int64_t bytes = 0;
        void byte(int) { ++bytes; }
        bool going() const { return !stop_signal(); }
    };
    struct Writing {
        Output& out;
        void byte(int b) { out << static_cast<char>(b); }
        bool going() const { return out.going(); }
        void text(std::string_view t) { out << t; }
        void u16(std::uint32_t v) {
            byte(static_cast<int>(v >> 8 & 0xFF));
            byte(static_cast<int>(v & 0xFF));
        }
        void u32(std::uint32_t v) {
            u16(v >> 16);
            u16(v & 0xFFFF);
        }
    };

    template <typename Put> static void delta(Put& put, std::int64_t ticks) {
        for (; ticks > longest_delta; ticks -= longest_delta) {
            variable(put, longest_delta);
            for (const int b : {0xFF, 0x01, 0x00})
                put.byte(b);
        }
        variable(put, ticks);
    }
    template <typename Put> static void variable(Put& put, std::int64_t value) {
        int shift = 21;
        while (shift > 0 && (value >> shift) == 0)
            shift -= 7;
        for (; shift > 0; shift -= 7)
            put.byte(static_cast<int>(((value >> shift) & 0x7F) | 0x80));
        put.byte(static_cast<int>(value & 0x7F));
    }
    template <typename Put> static void event(Put& put, std::initializer_list<int> bytes) {
        put.byte(0); // at once
        for (const int b : bytes)
            put.byte(b);
    }

    template <typename Put> void track(Put& put) {
        const std::string name = sound_.name.empty() ? "TONBRIX sound" : sound_.name;
        event(put, {0xFF, 0x03, static_cast<int>(name.size())});
        for (const char c : name)
            put.byte(static_cast<unsigned char>(c));
        constexpr auto tempo = static_cast<int>(microseconds_per_quarter);
        event(put, {0xFF, 0x51, 0x03, tempo >> 16, (tempo >> 8) & 0xFF, tempo & 0xFF});
        event(put, {0xC0, 80}); // General MIDI's square lead
        // The bend's range in semitones (RPN 0), then no RPN chosen.
        event(put, {0xB0, 101, 0});
        event(put, {0xB0, 100, 0});
        event(put, {0xB0, 6, bend_range_});
        event(put, {0xB0, 38, 0});
        event(put, {0xB0, 101, 127});
        event(put, {0xB0, 100, 127});
        std::int64_t at = 0;
        std::int64_t end = 0;
        for_each_note(sound_.line, [&](const ScheduledNote& n) {
            end = n.start_ms + n.length_ms + n.pause_ms;
            if (!n.sounds())
                return true;
            const double exact_key = 69 + 12 * std::log2(n.played_hz / 440);
            const int key = std::clamp(static_cast<int>(std::lround(exact_key)), 0, 127);
            const double bend = exact_key - key;
            widest_bend_ = std::max(widest_bend_, std::abs(bend));
            const int wheel = std::clamp(
                8192 + static_cast<int>(std::lround(bend / bend_range_ * 8192)), 0, 16383);
            delta(put, n.start_ms - at);
            for (const int b : {0xE0, wheel & 0x7F, wheel >> 7})
                put.byte(b);
            event(put, {0x90, key, 100});
            delta(put, n.length_ms);
            for (const int b : {0x80, key, 64})
                put.byte(b);
            at = n.start_ms + n.length_ms;
            return put.going();
        });
        delta(put, end - at);
        for (const int b : {0xFF, 0x2F, 0x00})
            put.byte(b);
    }

    const NamedSound& sound_;
    std::uint32_t track_bytes_ = 0;
    int bend_range_ = 2;
    double widest_bend_ = 0; // in semitones, from the nearest key
};

} // namespace

Status write_notes(NotesFormat format, std::span<const NamedSound> sounds, bool whole_archive) {
    const bool one_sound_only = format == NotesFormat::beep || format == NotesFormat::midi;
    if (whole_archive && one_sound_only)
        return fail("--notes=" + std::string(name_of(format)) +
                    " writes one sound: name it as ARCHIVE.tna:NAME");
    if (format == NotesFormat::midi && ::isatty(STDOUT_FILENO))
        return fail("cannot write the MIDI file: standard output is a terminal (send it to a file "
                    "or a pipe)");
    interrupt_writes_on_stop(STDOUT_FILENO);
    std::optional<MidiFile> midi;
    if (format == NotesFormat::midi) {
        midi.emplace(sounds.front());
        if (Status planned = midi->plan(); !planned)
            return planned;
    }
    Status written = Status::done();
    switch (format) {
    case NotesFormat::csv:
        written = write_in(CsvNotes(whole_archive), sounds);
        break;
    case NotesFormat::json:
        written = write_in(JsonNotes(whole_archive), sounds);
        break;
    case NotesFormat::beep:
        written = write_in(BeepNotes(), sounds);
        break;
    case NotesFormat::c:
        written = write_in(CNotes(whole_archive), sounds);
        break;
    case NotesFormat::midi:
        written = midi->write();
        break;
    }
    if (!written && !stop_signal())
        return fail("cannot write the notes: standard output: " + written.error());
    return written;
}

} // namespace tonbrix::tonegen
