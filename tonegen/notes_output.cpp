#include "tonegen/tonegen.h"

#include "model/number_text.h"
#include "synth/note_schedule.h"

#include <cmath>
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

// A frequency, which may be no number at all when a variance runs away.
std::string hertz_text(double hertz, const char* not_finite) {
    if (std::isfinite(hertz))
        return number_text(hertz);
    return not_finite ? not_finite : std::isnan(hertz) ? "nan" : hertz > 0 ? "inf" : "-inf";
}

// Text made a piece at a time and written in large pieces.
class Output {
public:
    Status add(std::string_view text) {
        buffer_ += text;
        return buffer_.size() < (1u << 16) ? Status::done() : flush();
    }
    Status flush() {
        Status written = write_all(STDOUT_FILENO, buffer_);
        buffer_.clear();
        return written;
    }

private:
    std::string buffer_;
};

class CsvNotes {
public:
    std::string begin(const NamedSound&) const {
        return "start_ms,length_ms,asked_hz,divisor,played_hz,silent\n";
    }
    std::string note(const ScheduledNote& n) const {
        return std::to_string(n.start_ms) + ',' + std::to_string(n.length_ms) + ',' +
               hertz_text(n.asked_hz, nullptr) + ',' +
               (n.divisor ? std::to_string(*n.divisor) + ',' + number_text(n.played_hz) : ",") +
               ',' + (n.divisor ? '0' : '1') + "\n";
    }
    std::string end() const { return {}; }
};

class JsonNotes {
public:
    std::string begin(const NamedSound&) const { return "{\"notes\": ["; }
    std::string note(const ScheduledNote& n) {
        const char* separator = first_ ? "\n" : ",\n";
        first_ = false;
        return separator + std::string("  {\"start_ms\": ") + std::to_string(n.start_ms) +
               ", \"length_ms\": " + std::to_string(n.length_ms) +
               ", \"asked_hz\": " + hertz_text(n.asked_hz, "null") +
               ", \"divisor\": " + (n.divisor ? std::to_string(*n.divisor) : "null") +
               ", \"played_hz\": " + (n.divisor ? number_text(n.played_hz) : "null") +
               ", \"silent\": " + (n.divisor ? "false" : "true") + "}";
    }
    std::string end() const { return first_ ? "]}\n" : "\n]}\n"; }

private:
    bool first_ = true;
};

// One beep command: each note that sounds is a beep of its whole hertz, and the silence after
// it (its pause, and the notes that do not sound) its delay. A silence before the first is a
// beep of no length. Every value is given, as beep's defaults are not nothing.
class BeepNotes {
public:
    std::string begin(const NamedSound&) const { return {}; }
    std::string note(const ScheduledNote& n) {
        std::string text;
        if (n.sounds()) {
            text = close_beep() + (started_ ? " -n" : "beep") + " -f " +
                   std::to_string(std::lround(n.played_hz)) + " -l " + std::to_string(n.length_ms);
            started_ = open_ = true;
            silence_ = n.pause_ms;
        } else {
            silence_ += n.length_ms + n.pause_ms;
        }
        return text;
    }
    std::string end() {
        if (!started_ && silence_ > 0)
            return "beep -f " + std::to_string(static_cast<int>(synth::lowest_frequency)) +
                   " -l 0 -D " + std::to_string(silence_) + "\n";
        return started_ ? close_beep() + "\n" : std::string();
    }

private:
    std::string close_beep() {
        if (!open_)
            return {};
        open_ = false;
        return " -D " + std::to_string(std::exchange(silence_, 0));
    }

    bool started_ = false;
    bool open_ = false;
    std::int64_t silence_ = 0; // before the first beep, or after the open one
};

// A C array of steps, each the speaker timer's divisor (0 for silence) and its milliseconds,
// for a tone() routine or a PC speaker of one's own.
class CNotes {
public:
    std::string begin(const NamedSound& sound) const {
        const synth::NoteSchedule schedule(sound.line, milliseconds);
        return "/* " + (sound.name.empty() ? std::string("A TONBRIX sound") : sound.name) + ": " +
               std::to_string(schedule.total_samples()) +
               " ms. Each step: the divisor of the PC speaker's " +
               std::to_string(synth::timer_clock) +
               " Hz timer (0 is silence), and its milliseconds. */\n"
               "static const struct { unsigned short divisor, ms; } tonbrix_notes[] = {\n";
    }
    std::string note(const ScheduledNote& n) const {
        std::string text;
        if (n.length_ms > 0)
            text = step(n.sounds() ? *n.divisor : 0, n.length_ms);
        if (n.pause_ms > 0)
            text += step(0, n.pause_ms);
        return text;
    }
    std::string end() const { return "};\n"; }

private:
    static std::string step(int divisor, std::int64_t ms) {
        return "    {" + std::to_string(divisor) + ", " + std::to_string(ms) + "},\n";
    }
};

template <typename Format> Status write_in(Format format, const NamedSound& sound) {
    Output out;
    if (Status added = out.add(format.begin(sound)); !added)
        return added;
    synth::NoteSchedule schedule(sound.line, milliseconds);
    std::int64_t start = 0;
    while (const std::optional<synth::Note> note = schedule.next()) {
        const ScheduledNote scheduled{start,
                                      note->sound_samples,
                                      note->pause_samples,
                                      note->frequency,
                                      synth::timer_divisor(note->frequency),
                                      note->pitch.value_or(0)};
        if (Status added = out.add(format.note(scheduled)); !added)
            return added;
        start += note->sound_samples + note->pause_samples;
    }
    if (Status added = out.add(format.end()); !added)
        return added;
    return out.flush();
}

} // namespace

Status write_notes(NotesFormat format, const NamedSound& sound) {
    interrupt_writes_on_stop(STDOUT_FILENO);
    Status written = Status::done();
    switch (format) {
    case NotesFormat::csv:
        written = write_in(CsvNotes(), sound);
        break;
    case NotesFormat::json:
        written = write_in(JsonNotes(), sound);
        break;
    case NotesFormat::beep:
        written = write_in(BeepNotes(), sound);
        break;
    case NotesFormat::c:
        written = write_in(CNotes(), sound);
        break;
    }
    if (!written && !stop_signal())
        return fail("cannot write the notes: standard output: " + written.error());
    return written;
}

} // namespace tonbrix::tonegen
