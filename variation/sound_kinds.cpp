/*
 * Keeps one row of drawing ranges per kind of sound and decides whether a finished sound can be
 * heard as a given kind. The ranges steer what is drawn, while the verdict rests on the notes that
 * the synthesizer's schedule yields, so a sound holding values from outside the ranges can still
 * pass. For a verdict the schedule is walked once into a small summary of counts, length and pitch
 * movement, and each kind then tests a few fields of it. The table's order has to follow the enum,
 * because rows are found by position.
 */
#include "variation/sound_kinds.h"

#include "synth/note_schedule.h"

#include <cstdint>
#include <optional>

namespace tonbrix {

namespace {

// clang-format off
constexpr std::array<KindRanges, sound_kinds.size()> kind_ranges{{
    {.kind = SoundKind::coin, .name = "Coin",
     .description = "two or three quick high notes rising", .motion = Motion::rising,
     .start_frequency = {700, 2000}, .factor = {1.25, 1.6}, .notes = {2, 3}, .delay = {40, 90},
     .pause = {0, 15}, .loop_type = LoopType::normal, .loop_iterations = {0, 0}},
    {.kind = SoundKind::laser, .name = "Laser", .description = "a fast falling sweep",
     .motion = Motion::falling, .start_frequency = {1500, 6000}, .factor = {1.05, 1.2},
     .notes = {8, 20}, .delay = {8, 20}, .pause = {0, 0}, .loop_type = LoopType::normal,
     .loop_iterations = {0, 0}},
    {.kind = SoundKind::jump, .name = "Jump", .description = "a short rising sweep",
     .motion = Motion::rising, .start_frequency = {150, 500}, .factor = {1.04, 1.15},
     .notes = {5, 12}, .delay = {10, 25}, .pause = {0, 0}, .loop_type = LoopType::normal,
     .loop_iterations = {0, 0}},
    // Looped, or staggered upwards from one pass.
    {.kind = SoundKind::power_up, .name = "Power-Up",
     .description = "a rising run, looped or staggered upwards", .motion = Motion::rising,
     .start_frequency = {200, 700}, .factor = {1.06, 1.25}, .notes = {4, 8}, .delay = {20, 45},
     .pause = {0, 5}, .loop_type = LoopType::normal, .loop_iterations = {2, 3},
     .stagger_chance = 0.5, .stagger_iterations = {1, 3}, .stagger_variance = {1.15, 1.5}},
    {.kind = SoundKind::hit, .name = "Hit", .description = "a short low falling burst",
     .motion = Motion::falling, .start_frequency = {150, 450}, .factor = {1.08, 1.3},
     .notes = {5, 10}, .delay = {12, 25}, .pause = {0, 0}, .loop_type = LoopType::normal,
     .loop_iterations = {0, 0}, .low_notes = true},
    {.kind = SoundKind::explosion, .name = "Explosion", .description = "a long low fall, looped",
     .motion = Motion::falling, .start_frequency = {90, 220}, .factor = {1.01, 1.05},
     .notes = {12, 24}, .delay = {25, 45}, .pause = {0, 5}, .loop_type = LoopType::normal,
     .loop_iterations = {2, 4}, .low_notes = true},
    {.kind = SoundKind::blip, .name = "Blip", .description = "one short note",
     .motion = Motion::either, .start_frequency = {400, 2000}, .factor = {1, 1},
     .notes = {1, 1}, .delay = {100, 180}, .pause = {0, 0}, .loop_type = LoopType::normal,
     .loop_iterations = {0, 0}},
    {.kind = SoundKind::alarm, .name = "Alarm", .description = "a wave that rises and falls, looped",
     .motion = Motion::either, .start_frequency = {300, 1200}, .factor = {1.06, 1.3},
     .notes = {3, 6}, .delay = {25, 60}, .pause = {0, 0}, .loop_type = LoopType::wave,
     .loop_iterations = {2, 4}},
}};
// clang-format on
static_assert([] {
    // A row out of place would give one kind another's ranges without any error at run time, so
    // each row's kind is compared with the list here and a wrong order stops the build.
    for (std::size_t i = 0; i < sound_kinds.size(); ++i)
        if (kind_ranges[i].kind != sound_kinds[i])
            return false;
    return true;
}());

// What a person hears of a sound: its notes, its length and how its pitch moves.
struct Heard {
    std::int64_t notes = 0;
    double seconds = 0;
    double first = 0;
    std::int64_t passes = 0;
    // Every note of every pass above (or below) the one before it.
    bool rises = true;
    bool falls = true;
    // No pass starts below the one before it.
    bool passes_climb = true;
    // How often the pitch changes its way, over the whole sound.
    int turns = 0;
};

// Walks the schedule once, comparing each note only with the one before it and with the start of
// the last pass. The flags begin as true and are cleared by the first note that contradicts them.
Heard heard(const SoundLine& sound) {
    synth::NoteSchedule schedule(sound);
    Heard result;
    result.seconds = static_cast<double>(schedule.total_samples()) / synth::sample_rate;
    std::optional<synth::Note> previous;
    double pass_start = 0;
    int way = 0;
    while (const auto note = schedule.next()) {
        ++result.notes;
        const bool new_pass = !previous || note->pass != previous->pass;
        if (new_pass) {
            // The first pass has nothing to be compared with. A later pass that starts at the same
            // pitch, as in a plain loop, still counts as climbing.
            if (previous && note->frequency < pass_start)
                result.passes_climb = false;
            pass_start = note->frequency;
            ++result.passes;
        } else {
            // The comparison is strict, so a repeated pitch within a pass clears both flags. The
            // step from one pass to the next is left out: a looped rising run drops back there and
            // still rises.
            result.rises = result.rises && note->frequency > previous->frequency;
            result.falls = result.falls && note->frequency < previous->frequency;
        }
        // Turns are counted across pass borders too, and equal pitches are skipped without
        // forgetting the way. The pitches 300, 400, 400, 300, 400 go up, down and up, which makes
        // two turns.
        if (previous && note->frequency != previous->frequency) {
            const int now = note->frequency > previous->frequency ? 1 : -1;
            if (way != 0 && now != way)
                ++result.turns;
            way = now;
        }
        if (!previous)
            result.first = note->frequency;
        previous = note;
    }
    // A single note neither rises nor falls.
    if (result.notes < 2)
        result.rises = result.falls = false;
    return result;
}

} // namespace

// Indexes without a bounds check, so the kind must be one of the eight enumerators.
const KindRanges& ranges_of(SoundKind kind) {
    return kind_ranges[static_cast<std::size_t>(kind)];
}

bool is_of_kind(SoundKind kind, const SoundLine& sound) {
    const Heard h = heard(sound);
    switch (kind) {
    case SoundKind::coin:
        // The notes of all passes are counted together, so two notes played in two passes are four
        // and no coin.
        return h.rises && h.notes >= 2 && h.notes <= 3 && h.seconds <= 0.5;
    case SoundKind::laser:
        return h.falls && h.notes >= 4 && h.seconds <= 1;
    case SoundKind::jump:
        return h.rises && h.notes >= 3 && h.seconds < 0.5;
    case SoundKind::power_up:
        // Equal pass starts are enough here, which lets both the looped and the upward staggered
        // form through.
        return h.rises && h.passes >= 2 && h.passes_climb;
    case SoundKind::hit:
        // The limits are wider than the table's: drawn hits start at 450 Hz at most and last up to
        // 10 notes of 25 ms, 0.25 s. The room left over serves kept values.
        return h.falls && h.seconds <= 0.4 && h.first <= 500;
    case SoundKind::explosion:
        return h.falls && h.passes >= 2 && h.seconds >= 0.6 && h.first <= 400;
    case SoundKind::blip:
        return h.notes == 1 && h.seconds <= 0.3;
    case SoundKind::alarm:
        // Only the turns matter, so neither the loop type nor the length is looked at.
        return h.turns >= 2;
    }
    // Reached only by a value that is none of the enumerators, as each case returns.
    return false;
}

} // namespace tonbrix
