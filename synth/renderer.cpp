#include "synth/renderer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <numbers>
#include <vector>

namespace tonbrix::synth {

namespace {

// One period of a square wave made of its first odd harmonics only, so that nothing lies
// above the Nyquist frequency and nothing aliases. Normalised to a peak of exactly 1, and long
// enough that reading it with linear interpolation adds nothing audible.
struct Wavetable {
    std::vector<float> samples; // one period, plus the first sample again at the end
    int index_shift = 0;        // a 32-bit phase's top bits index the period
};

// Odd harmonics below the Nyquist frequency for a pitch below it.
int harmonics_below_nyquist(double pitch, double nyquist) {
    const int count = static_cast<int>(std::floor((nyquist / pitch + 1) / 2));
    // A harmonic exactly at the Nyquist frequency does not count.
    const int highest = 2 * count - 1;
    return std::max(highest * pitch >= nyquist ? count - 1 : count, 1);
}

// Pitches share tables, so that a sound sweeping the whole range needs about half a MiB: a
// count keeps its top four bits, dropping at most an eighth of the harmonics, all of them
// above 19 kHz.
int table_level(int harmonics) {
    const int bits = std::bit_width(static_cast<unsigned>(harmonics));
    const int dropped = std::max(bits - 4, 0);
    return (harmonics >> dropped) << dropped;
}

// The length of the period for a count of harmonics.
std::size_t table_size(int harmonics) {
    return std::max<std::size_t>(512, std::bit_ceil(16u * static_cast<unsigned>(harmonics)));
}

// The sums of the first odd harmonics at each point of a period of one length, kept between
// tables: the tables of that length differ only in how many harmonics they sum, so each builds
// on the last one's sums instead of starting again.
class HarmonicSums {
public:
    // A sum of odd sines is symmetric about a quarter period and negated in the second half,
    // so only the first quarter is summed.
    explicit HarmonicSums(std::size_t size)
        : size_(size), twice_cos_(size / 4 + 1), previous_(size / 4 + 1), current_(size / 4 + 1),
          sum_(size / 4 + 1) {
        for (std::size_t j = 0; j < sum_.size(); ++j) {
            const double x =
                2 * std::numbers::pi * static_cast<double>(j) / static_cast<double>(size);
            twice_cos_[j] = 2 * std::cos(2 * x);
            previous_[j] = -std::sin(x); // sin(-x)
            current_[j] = std::sin(x);
        }
    }

    int harmonics() const { return harmonics_; }

    // Adds the next harmonic at every point; the points' sums run side by side.
    void add_harmonic() {
        ++harmonics_;
        const double divisor = 2 * harmonics_ - 1;
        for (std::size_t j = 0; j < sum_.size(); ++j) {
            // sin((2h+1)x) = 2 cos(2x) sin((2h-1)x) - sin((2h-3)x)
            sum_[j] += current_[j] / divisor;
            const double following = twice_cos_[j] * current_[j] - previous_[j];
            previous_[j] = current_[j];
            current_[j] = following;
        }
    }

    // The table of the harmonics summed so far, normalised to a peak of exactly 1.
    Wavetable table() const {
        std::vector<double> period(size_);
        for (std::size_t j = 0; j < sum_.size(); ++j) {
            period[j] = sum_[j];
            period[size_ / 2 - j] = sum_[j];
        }
        for (std::size_t j = 0; j < size_ / 2; ++j)
            period[size_ / 2 + j] = -period[j];
        double largest = 0;
        for (double v : period)
            largest = std::max(largest, std::abs(v));
        Wavetable table;
        table.samples.resize(size_ + 1);
        for (std::size_t j = 0; j < size_; ++j)
            table.samples[j] = static_cast<float>(period[j] / largest);
        table.samples[size_] = table.samples[0];
        table.index_shift = 32 - std::countr_zero(size_);
        return table;
    }

private:
    std::size_t size_;
    int harmonics_ = 0;
    std::vector<double> twice_cos_, previous_, current_, sum_;
};

// Rounded half away from zero; full scale itself is one step short of the top.
std::int16_t to_sample(float value) {
    return static_cast<std::int16_t>(std::min(value + (value >= 0 ? 0.5f : -0.5f), 32767.0f));
}

struct Whole16 {
    static std::int16_t of(float value) { return to_sample(value); }
};
struct Fraction {
    static float of(float value) { return value; }
};

} // namespace

struct Renderer::State {
    State(const SoundLine& sound, RenderSettings settings)
        : schedule(sound, settings.rate), rate(settings.rate), nyquist(settings.rate / 2.0),
          whole_scale(static_cast<float>(32768 * settings.peak)),
          unit_scale(static_cast<float>(settings.peak)), max_ramp(ramp_samples_at(settings.rate)),
          // The lowest pitch the speaker sounds has the most harmonics.
          tables(static_cast<std::size_t>(harmonics_below_nyquist(lowest_frequency, nyquist)) + 1),
          ramps(static_cast<std::size_t>(max_ramp) + 1) {
        // Every note has the same length: when that is nothing, the sound has no samples.
        if (schedule.total_samples() > 0)
            start_next_note();
    }

    NoteSchedule schedule;
    int rate;
    double nyquist;
    float whole_scale; // of a 16-bit sample's full scale
    float unit_scale;  // of full scale as 1
    std::int64_t max_ramp;
    std::optional<Note> note;
    std::int64_t position = 0; // within the note and its pause
    std::int64_t ramp = 0;
    const Wavetable* table = nullptr; // null while the note is silent
    const float* rise = nullptr;      // the envelope at each sample of the ramp up
    const float* fall = nullptr;      // and of the ramp down
    std::uint32_t phase = 0;
    std::uint32_t increment = 0;
    // Built when first needed, indexed by table level; a bounded set whatever the sound.
    std::vector<std::unique_ptr<Wavetable>> tables;
    // Indexed by the tables' length, a power of two, as its exponent.
    std::array<std::unique_ptr<HarmonicSums>, 32> sums;
    // Built when first needed, indexed by ramp length: the ramp up, then the same reversed,
    // so that both ramps are read forward and their loops vectorize.
    std::vector<std::vector<float>> ramps;

    void start_next_note() {
        note = schedule.next();
        position = 0;
        phase = 0;
        table = nullptr;
        // A pitch the rate cannot sample is as silent as one the speaker cannot play.
        if (!note || !note->pitch || note->sound_samples == 0 || *note->pitch >= nyquist)
            return;
        ramp = std::min(max_ramp, note->sound_samples / 2);
        table = &table_of_level(table_level(harmonics_below_nyquist(*note->pitch, nyquist)));
        rise = ramp_of(ramp);
        fall = rise + ramp;
        increment = static_cast<std::uint32_t>(std::llround(*note->pitch / rate * 4294967296.0));
    }

    // Summing up to a level passes the lower levels of the same length: their tables are made
    // on the way, since a sound that needs one table often needs its neighbours.
    const Wavetable& table_of_level(int level) {
        if (!tables[level]) {
            const std::size_t size = table_size(level);
            auto& summed = sums[static_cast<std::size_t>(std::countr_zero(size))];
            if (!summed)
                summed = std::make_unique<HarmonicSums>(size);
            while (summed->harmonics() < level) {
                summed->add_harmonic();
                const int h = summed->harmonics();
                if (table_level(h) == h && table_size(h) == size && !tables[h])
                    tables[h] = std::make_unique<Wavetable>(summed->table());
            }
        }
        return *tables[level];
    }

    const float* ramp_of(std::int64_t length) {
        std::vector<float>& values = ramps[static_cast<std::size_t>(length)];
        if (values.empty()) {
            const auto size = static_cast<std::size_t>(length);
            values.resize(2 * size);
            // A raised cosine that starts and ends just off zero.
            for (std::size_t at = 0; at < size; ++at) {
                const double x = (static_cast<double>(at) + 0.5) / static_cast<double>(length);
                values[at] = static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * x));
            }
            std::reverse_copy(values.begin(), values.begin() + length, values.begin() + length);
        }
        return values.data();
    }

    // The note's samples from its position on: the ramp up, the level part, the ramp down.
    // Built twice, with the wider vectors taken where the processor has them; neither fuses a
    // multiply with an add, so both give the same samples.
    template <typename Kind, typename Sample>
    [[gnu::always_inline]] inline void oscillate(Sample* out, std::size_t count, float scale) {
        const float* samples = table->samples.data();
        const int shift = table->index_shift;
        const std::uint32_t fraction_mask = (std::uint32_t{1} << shift) - 1;
        const float fraction_scale = 1.0f / static_cast<float>(std::uint32_t{1} << shift);
        std::uint32_t at_phase = phase;
        const auto wave = [&] {
            const std::uint32_t index = at_phase >> shift;
            const float fraction = static_cast<float>(at_phase & fraction_mask) * fraction_scale;
            at_phase += increment;
            return samples[index] + (samples[index + 1] - samples[index]) * fraction;
        };
        const std::int64_t sound_end = note->sound_samples;
        const std::int64_t end = position + static_cast<std::int64_t>(count);
        std::int64_t at = position;
        for (; at < std::min(end, ramp); ++at)
            *out++ = Kind::of(wave() * rise[at] * scale);
        for (; at < std::min(end, sound_end - ramp); ++at)
            *out++ = Kind::of(wave() * scale);
        for (const std::int64_t fall_start = sound_end - ramp; at < end; ++at)
            *out++ = Kind::of(wave() * fall[at - fall_start] * scale);
        phase = at_phase;
    }
    [[gnu::target_clones("avx2", "default")]] void oscillate(std::int16_t* out, std::size_t count) {
        oscillate<Whole16>(out, count, whole_scale);
    }
    [[gnu::target_clones("avx2", "default")]] void oscillate(float* out, std::size_t count) {
        oscillate<Fraction>(out, count, unit_scale);
    }

    template <typename Sample> std::size_t render(std::span<Sample> block) {
        std::size_t filled = 0;
        while (filled < block.size() && note) {
            const std::int64_t sound_end = note->sound_samples;
            const std::int64_t note_end = sound_end + note->pause_samples;
            const bool sounding = position < sound_end;
            const std::int64_t part_end = sounding ? sound_end : note_end;
            const std::size_t count = static_cast<std::size_t>(std::min<std::int64_t>(
                part_end - position, static_cast<std::int64_t>(block.size() - filled)));
            Sample* out = block.data() + filled;
            if (sounding && table)
                oscillate(out, count);
            else
                std::fill_n(out, count, Sample{0});
            filled += count;
            position += static_cast<std::int64_t>(count);
            if (position == note_end)
                start_next_note();
        }
        return filled;
    }
};

Renderer::Renderer(const SoundLine& sound, RenderSettings settings)
    : state_(std::make_unique<State>(sound, settings)) {
}
Renderer::~Renderer() = default;
Renderer::Renderer(Renderer&&) noexcept = default;
Renderer& Renderer::operator=(Renderer&&) noexcept = default;

bool Renderer::finished() const {
    return !state_->note;
}

std::int64_t Renderer::total_samples() const {
    return state_->schedule.total_samples();
}

std::size_t Renderer::render(std::span<std::int16_t> block) {
    return state_->render(block);
}

std::size_t Renderer::render(std::span<float> block) {
    return state_->render(block);
}

void Renderer::skip(std::int64_t samples) {
    State& s = *state_;
    while (samples > 0 && s.note) {
        const std::int64_t sound_end = s.note->sound_samples;
        const std::int64_t note_end = sound_end + s.note->pause_samples;
        const std::int64_t step = std::min(samples, note_end - s.position);
        // The phase moves on only while the note sounds; a 32-bit phase wraps the same
        // whether its steps are added one at a time or all at once.
        if (s.table && s.position < sound_end) {
            const auto sounding =
                static_cast<std::uint64_t>(std::min(step, sound_end - s.position));
            s.phase += static_cast<std::uint32_t>(sounding * s.increment);
        }
        s.position += step;
        samples -= step;
        if (s.position == note_end)
            s.start_next_note();
    }
}

} // namespace tonbrix::synth
