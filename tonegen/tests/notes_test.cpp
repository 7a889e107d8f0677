// tonegen --notes as a Standard MIDI File, and the notes of a whole archive.

#include "tonegen/tests/tonegen_run.h"

#include "archive/archive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>

using namespace tonbrix;
using namespace tonbrix::tonegen_test;

namespace {

// A row of --notes=csv.
struct Row {
    std::string name; // a whole archive's rows only
    long long start_ms = 0, length_ms = 0;
    std::string divisor;
    double played_hz = 0;
};

std::vector<Row> rows_of(const std::string& csv, bool named = false) {
    std::vector<Row> rows;
    std::istringstream lines(csv);
    std::string line;
    std::getline(lines, line); // the head
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, ',');)
            fields.push_back(cell);
        if (named) {
            rows.push_back({fields.front(), 0, 0, {}, 0});
            fields.erase(fields.begin());
        } else {
            rows.emplace_back();
        }
        Row& row = rows.back();
        row.start_ms = std::stoll(fields.at(0));
        row.length_ms = std::stoll(fields.at(1));
        row.divisor = fields.at(3);
        row.played_hz = row.divisor.empty() ? 0 : std::stod(fields.at(4));
    }
    return rows;
}

// Debian's own Python, which has Debian's mido.
constexpr const char* python = "/usr/bin/python3";

// Each note of a MIDI file as mido reads it, "START LENGTH HZ" in milliseconds and hertz, as
// the file's tempo and bend range give them; then "end MS", its length.
constexpr const char* read_midi = R"(
import mido, sys
song = mido.MidiFile(sys.argv[1])
assert song.type == 0 and len(song.tracks) == 1, (song.type, len(song.tracks))
tempo, chosen, bend_range, bend, at, sounding = 500000, [None, None], 2, 0, 0, None
ms = lambda ticks: ticks * tempo / song.ticks_per_beat / 1000
for message in song.tracks[0]:
    at += message.time
    if message.type == 'set_tempo':
        tempo = message.tempo
    elif message.type == 'control_change' and message.control in (101, 100):
        chosen[message.control - 100] = message.value
    elif message.type == 'control_change' and message.control == 6 and chosen == [0, 0]:
        bend_range = message.value
    elif message.type == 'pitchwheel':
        bend = message.pitch
    elif message.type == 'note_on' and message.velocity > 0:
        sounding = (at, message.note + bend / 8192 * bend_range)
    elif message.type in ('note_on', 'note_off'):
        start, key = sounding
        print('%.3f %.3f %.9f' % (ms(start), ms(at - start), 440 * 2 ** ((key - 69) / 12)))
print('end %.3f' % ms(at))
)";

bool have_mido() {
    return std::system((std::string(python) + " -c 'import mido' 2>/dev/null").c_str()) == 0;
}

SoundLine notes_from(double frequency, double factor, Integer notes, Integer pause) {
    SoundLine line;
    line.num_notes = notes;
    line.delay = 23;
    line.pause = pause;
    line.loop_type = LoopType::wave;
    line.direction = Direction::ascend;
    line.start_frequency = frequency;
    line.variance = factor;
    return line;
}

} // namespace

// Each note that sounds, at its pitch within a cent and its times within a millisecond of the
// CSV's; what does not sound is silence, the last pause included.
TEST_F(Tonegen, WritesTheNotesAsAStandardMidiFile) {
    if (!have_mido())
        FAIL() << "Python's mido is not installed (scripts/setup test: python3-mido)";
    const std::vector<std::pair<const char*, SoundLine>> sounds{
        // 4 kHz, then above the highest key, then beyond the speaker's range
        {"high", notes_from(4000, 4, 3, 7)},
        // from 20 Hz, below the lowest key but one, up to 14.6 kHz and one beyond the range
        {"low", notes_from(20, 3, 8, 0)},
        {"empty", notes_from(440, 1, 0, 0)},
    };
    for (const auto& [name, line] : sounds) {
        SCOPED_TRACE(name);
        write_sound(std::string(name) + ".tnf", line);
        const Ended midi = run({"--notes=midi", std::string(name) + ".tnf"});
        ASSERT_EQ(midi.exit_code, 0) << midi.err;
        write_whole_file(folder / "notes.mid", midi.out);
        write_whole_file(folder / "read_midi.py", read_midi);
        std::istringstream heard(shell_output(std::string(python) + " " +
                                              (folder / "read_midi.py").string() + " " +
                                              (folder / "notes.mid").string()));
        std::vector<Row> sounding;
        long long total_ms = 0;
        for (const Row& row : rows_of(run({"--notes=csv", std::string(name) + ".tnf"}).out)) {
            if (!row.divisor.empty() && row.length_ms > 0)
                sounding.push_back(row);
            total_ms = row.start_ms + row.length_ms + line.pause;
        }
        for (const Row& row : sounding) {
            double start = -1, length = -1, hz = 0;
            heard >> start >> length >> hz;
            EXPECT_NEAR(start, static_cast<double>(row.start_ms), 1);
            EXPECT_NEAR(length, static_cast<double>(row.length_ms), 1);
            EXPECT_LT(std::abs(1200 * std::log2(hz / row.played_hz)), 1)
                << hz << " Hz for " << row.played_hz;
        }
        std::string end;
        double end_ms = -1;
        heard >> end >> end_ms;
        EXPECT_EQ(end, "end") << "more notes than the CSV's " << sounding.size();
        EXPECT_NEAR(end_ms, static_cast<double>(total_ms), 1);
    }
    EXPECT_GE(rows_of(run({"--notes=csv", "high.tnf"}).out).size(), 5u);

    // Bytes are not for a terminal.
    const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(::grantpt(terminal), 0);
    ASSERT_EQ(::unlockpt(terminal), 0);
    const int screen = ::open(::ptsname(terminal), O_RDWR | O_NOCTTY);
    ASSERT_GE(screen, 0);
    const Ended refused = finish(start({"--notes=midi", "high.tnf"}, {}, screen));
    ::close(screen);
    ::close(terminal);
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_EQ(refused.err, "tonegen: cannot write the MIDI file: standard output is a terminal "
                           "(send it to a file or a pipe)\n");
}

// Every sound of an archive under its name: as CSV rows, JSON keys, and C arrays in a table.
TEST_F(Tonegen, WritesTheNotesOfAWholeArchive) {
    // Two names that are one C identifier, and a sound of no notes.
    const std::vector<ArchiveSound> sounds{{"coin", notes_from(900, 1.5, 2, 10)},
                                           {"a-b", notes_from(300, 2, 3, 0)},
                                           {"a_b", notes_from(5000, 5, 2, 4)},
                                           {"none", notes_from(440, 1, 0, 0)}};
    const Result<std::string, ArchiveFailure> archive = make_archive(sounds);
    ASSERT_TRUE(archive) << archive.error();
    write_whole_file(folder / "bank.tna", *archive);

    // CSV: each sound's rows as alone, after its name.
    std::string csv = "name,start_ms,length_ms,asked_hz,divisor,played_hz,silent\n";
    for (const ArchiveSound& sound : sounds) {
        const std::string alone = run({"--notes=csv", "bank.tna:" + sound.name}).out;
        std::istringstream lines(alone.substr(alone.find('\n') + 1));
        for (std::string line; std::getline(lines, line);)
            csv += sound.name + "," + line + "\n";
    }
    const Ended bank_csv = run({"--notes=csv", "bank.tna"});
    ASSERT_EQ(bank_csv.exit_code, 0) << bank_csv.err;
    EXPECT_EQ(bank_csv.out, csv);
    EXPECT_EQ(rows_of(bank_csv.out, true).front().name, "coin");

    // JSON: the sounds' names in order, each holding what the sound gives alone.
    if (!have("python3"))
        FAIL() << "python3 is not installed (scripts/setup test): JSON is unread";
    write_whole_file(folder / "bank.json", run({"--notes=json", "bank.tna"}).out);
    std::string check = "import json, sys\n"
                        "bank = json.load(open(sys.argv[1]))\n"
                        "print(' '.join(bank))\n";
    for (const ArchiveSound& sound : sounds) {
        write_whole_file(folder / (sound.name + ".json"),
                         run({"--notes=json", "bank.tna:" + sound.name}).out);
        check += "print(bank['" + sound.name + "'] == json.load(open('" +
                 (folder / (sound.name + ".json")).string() + "')))\n";
    }
    write_whole_file(folder / "check.py", check);
    EXPECT_EQ(shell_output("python3 " + (folder / "check.py").string() + " " +
                           (folder / "bank.json").string()),
              "coin a-b a_b none\nTrue\nTrue\nTrue\nTrue\n");

    // C: a table of every sound, by name, with its steps; it builds as C99 without a warning.
    if (!have("cc"))
        FAIL() << "no C compiler (cc) to build the notes with";
    std::string names, steps, lengths;
    for (const ArchiveSound& sound : sounds) {
        std::int64_t count = 0;
        synth::NoteSchedule schedule(sound.line, 1000);
        while (const auto note = schedule.next())
            count += (note->sound_samples > 0) + (note->pause_samples > 0);
        names += "\"" + sound.name + "\", ";
        steps += std::to_string(count) + ", ";
        lengths += std::to_string(synth::NoteSchedule(sound.line, 1000).total_samples()) + ", ";
    }
    const Ended c = run({"--notes=c", "bank.tna"});
    ASSERT_EQ(c.exit_code, 0) << c.err;
    write_whole_file(folder / "bank.c",
                     c.out +
                         "#include <string.h>\n"
                         "int main(void) {\n"
                         "    static const char *names[] = {" +
                         names +
                         "0};\n"
                         "    static const unsigned steps[] = {" +
                         steps +
                         "0};\n"
                         "    static const unsigned long ms[] = {" +
                         lengths +
                         "0};\n"
                         "    unsigned i, k;\n"
                         "    if (tonbrix_sounds_length != 4) return 1;\n"
                         "    for (i = 0; i < 4; ++i) {\n"
                         "        unsigned long total = 0;\n"
                         "        if (strcmp(tonbrix_sounds[i].name, names[i]) != 0) return 2;\n"
                         "        if (tonbrix_sounds[i].steps_length != steps[i]) return 3;\n"
                         "        for (k = 0; k < tonbrix_sounds[i].steps_length; ++k)\n"
                         "            total += tonbrix_sounds[i].steps[k].ms;\n"
                         "        if (total != ms[i]) return 4;\n"
                         "    }\n"
                         "    return 0;\n"
                         "}\n");
    const std::string built = (folder / "bank").string();
    EXPECT_EQ(
        std::system(
            ("cc -std=c99 -Wall -Werror -o " + built + " " + built + ".c && " + built).c_str()),
        0)
        << c.out;

    // One sound at a time only.
    for (const char* format : {"midi", "beep"}) {
        const Ended refused = run({std::string("--notes=") + format, "bank.tna"});
        EXPECT_EQ(refused.exit_code, 1);
        EXPECT_EQ(refused.err, std::string("tonegen: --notes=") + format +
                                   " writes one sound: name it as ARCHIVE.tna:NAME\n");
    }
}
