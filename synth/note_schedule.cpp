/*
 * Works out a sound's notes on demand from a few counters instead of a stored list. The
 * constructor fixes the note lengths and the number of passes, then each call of next() moves one
 * position on and, at the end of a pass, sets the starting frequency of the following one. The
 * totals do not depend on how far next() has gone. A sound without notes keeps zero passes, so it
 * ends at once and its totals are 0.
 */
#include "synth/note_schedule.h"

#include <algorithm>
#include <cmath>

namespace tonbrix::synth {

std::optional<int> timer_divisor(double frequency) {
    // Written so that NaN fails too.
    if (!(frequency >= lowest_frequency && frequency <= highest_frequency))
        return std::nullopt;
    // The range check keeps the divisor between 60 (at 20000 Hz) and 59659 (at 20 Hz), so
    // timer_pitch never divides by zero.
    return static_cast<int>(std::round(timer_clock / frequency));
}

std::optional<double> timer_pitch(double frequency) {
    const std::optional<int> divisor = timer_divisor(frequency);
    if (!divisor)
        return std::nullopt;
    // For 440 Hz the divisor is 2712, which gives about 439.96 Hz.
    return double{timer_clock} / *divisor;
}

std::int64_t samples_of(std::int64_t milliseconds, int rate) {
    // 5 ms at 44100 Hz is 220.5 samples: (220500 + 500) / 1000 gives 221.
    return milliseconds <= 0 ? 0 : (milliseconds * rate + 500) / 1000;
}

NoteSchedule::NoteSchedule(const SoundLine& sound, int rate)
    : sound_(sound), sound_samples_(samples_of(sound.delay, rate)),
      pause_samples_(samples_of(sound.pause, rate)) {
    if (sound.num_notes <= 0)
        return;
    notes_per_pass_ = sound.num_notes * (sound.loop_type == LoopType::wave ? 2 : 1);
    passes_ = loop_passes();
    if (sound.loop_type == LoopType::stagger)
        passes_ += std::max<std::int64_t>(sound.stagger_iterations, 0);
    pass_frequency_ = pass_start_frequency();
}

std::int64_t NoteSchedule::loop_passes() const {
    // A loop count of zero or less still plays the sound once.
    return std::max<std::int64_t>(sound_.loop_iterations, 1);
}

double NoteSchedule::pass_start_frequency() const {
    if (pass_ < loop_passes())
        return sound_.start_frequency;
    // Stagger iteration k = 1, 2, ... follows the loops.
    const double k = static_cast<double>(pass_ - loop_passes() + 1);
    // With 2 loops, pass 2 has k = 1 and pass 3 has k = 2: a start of 100 Hz and a stagger
    // variance of 2 give 200, then 400 Hz.
    return sound_.start_frequency * std::pow(sound_.stagger_variance, k);
}

std::optional<Note> NoteSchedule::next() {
    if (pass_ >= passes_)
        return std::nullopt;
    // A Wave pass plays its notes forwards, then backwards.
    const std::int64_t n = sound_.num_notes;
    // With 3 notes, positions 0 to 5 give 0, 1, 2, 2, 1, 0, so the turning note plays twice.
    const std::int64_t index = position_ < n ? position_ : 2 * n - 1 - position_;
    const double step = std::pow(sound_.variance, static_cast<double>(index));
    const double frequency =
        sound_.direction == Direction::ascend ? pass_frequency_ * step : pass_frequency_ / step;
    const Note note{frequency,      timer_pitch(frequency),
                    sound_samples_, pause_samples_,
                    pass_,          std::max<std::int64_t>(pass_ - loop_passes() + 1, 0)};

    if (++position_ == notes_per_pass_) {
        position_ = 0;
        ++pass_;
        if (pass_ < passes_)
            pass_frequency_ = pass_start_frequency();
    }
    return note;
}

std::int64_t NoteSchedule::note_count() const {
    return notes_per_pass_ * passes_;
}

std::int64_t NoteSchedule::total_samples() const {
    return note_count() * (sound_samples_ + pause_samples_);
}

} // namespace tonbrix::synth
