/*
 * Walks a sound's note schedule and turns up to max_bars notes into bars timed in seconds, keeping
 * the schedule's full note count beside them so that a cut-off sound can be recognised.
 */
#include "picture/sound_picture.h"

#include "synth/note_schedule.h"

#include <algorithm>

namespace tonbrix::picture {

Bars bars_of(const SoundLine& sound, std::size_t max_bars) {
    synth::NoteSchedule schedule(sound);
    Bars result;
    result.note_count = schedule.note_count();
    result.bars.reserve(static_cast<std::size_t>(
        std::min<std::int64_t>(result.note_count, static_cast<std::int64_t>(max_bars))));
    // Times are counted in samples, as they are played, and only then made seconds.
    std::int64_t at = 0;
    const auto seconds = [](std::int64_t samples) {
        return static_cast<double>(samples) / synth::sample_rate;
    };
    while (result.bars.size() < max_bars) {
        const auto note = schedule.next();
        if (!note)
            break;
        result.bars.push_back({seconds(at), seconds(note->sound_samples),
                               seconds(note->pause_samples), note->frequency, !note->pitch,
                               note->pass, note->stagger_iteration});
        // Adding whole samples keeps rounding errors from piling up over many notes.
        at += note->sound_samples + note->pause_samples;
    }
    // Covers just the bars gathered, the last one's pause included.
    result.duration = seconds(at);
    return result;
}

} // namespace tonbrix::picture
