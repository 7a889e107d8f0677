#include "picture/sound_picture.h"

#include "model/number_text.h"
#include "synth/note_schedule.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tonbrix::picture {

namespace {

// A text's width as a share of the font size: an estimate for a sans-serif face, which is
// all the margins need.
constexpr double char_width = 0.6;

double text_width(const std::string& text, double font_size) {
    return static_cast<double>(text.size()) * char_width * font_size;
}

bool drawable(double frequency) {
    return std::isfinite(frequency) && frequency > 0;
}

// The frequency axis: the sound's notes with room around them, at least a decade, and never
// far beyond the speaker's range, where the notes are silent whatever their frequency.
struct FrequencyAxis {
    double low = synth::lowest_frequency;
    double high = synth::highest_frequency;
};

FrequencyAxis frequency_axis(const Bars& bars) {
    double low = std::numeric_limits<double>::infinity();
    double high = 0;
    for (const Bar& bar : bars.bars) {
        if (drawable(bar.frequency)) {
            low = std::min(low, bar.frequency);
            high = std::max(high, bar.frequency);
        }
    }
    if (high == 0)
        return {};
    // The lowest note keeps a column of some height.
    low /= 1.6;
    high *= 1.25;
    constexpr double decade = 10;
    if (high / low < decade) {
        const double middle = std::sqrt(low * high);
        low = middle / std::sqrt(decade);
        high = middle * std::sqrt(decade);
    }
    low = std::clamp(low, synth::lowest_frequency / 10, synth::highest_frequency);
    high = std::clamp(high, synth::lowest_frequency, synth::highest_frequency * 10);
    return {std::min(low, high / decade), std::max(high, low * decade)};
}

// Round numbers on the axis: 1, 2 and 5 times the powers of ten; every step of a decade
// when those are too few, the decades alone when they are too many.
std::vector<double> frequency_ticks(const FrequencyAxis& axis, std::size_t max_ticks) {
    const auto in_range = [&](std::initializer_list<double> mantissas) {
        std::vector<double> ticks;
        for (double decade = std::pow(10, std::floor(std::log10(axis.low))); decade <= axis.high;
             decade *= 10)
            for (double m : mantissas)
                if (m * decade >= axis.low && m * decade <= axis.high)
                    ticks.push_back(m * decade);
        return ticks;
    };
    auto ticks = in_range({1, 2, 5});
    if (ticks.size() < 3) {
        auto dense = in_range({1, 2, 3, 4, 5, 6, 7, 8, 9});
        if (dense.size() <= max_ticks)
            return dense;
    }
    if (ticks.size() <= max_ticks)
        return ticks;
    ticks = in_range({1});
    // Even the decades are too many: every other one, or fewer.
    const std::size_t stride = (ticks.size() + max_ticks - 1) / max_ticks;
    std::vector<double> thinned;
    for (std::size_t i = 0; i < ticks.size(); i += stride)
        thinned.push_back(ticks[i]);
    return thinned;
}

// 0 and steps of 1, 2 or 5 times a power of ten up to the duration, as many as fit.
std::vector<double> time_ticks(double duration, std::size_t max_ticks) {
    if (!(duration > 0))
        return {0};
    const double rough = duration / static_cast<double>(std::max<std::size_t>(max_ticks - 1, 1));
    const double power = std::pow(10, std::floor(std::log10(rough)));
    double step = 10 * power;
    for (double m : {1.0, 2.0, 5.0})
        if (m * power >= rough) {
            step = m * power;
            break;
        }
    std::vector<double> ticks;
    for (int k = 0; k * step <= duration * (1 + 1e-9); ++k)
        ticks.push_back(k * step);
    return ticks;
}

class Painter {
public:
    Painter(const Bars& bars, const Style& style)
        : bars_(bars), style_(style), axis_(frequency_axis(bars)) {}

    Layout layout() {
        layout_.width = style_.width;
        layout_.height = style_.height;
        layout_.font_size = style_.font_size;
        layout_.font_family = style_.font_family;
        layout_.background = style_.background;
        place_plot();
        draw_silent_bands();
        draw_grid();
        draw_bars();
        draw_axes();
        draw_notes_and_legend();
        return std::move(layout_);
    }

private:
    // Every measure follows the font size: one of no size would fit everything anywhere.
    double font() const { return std::max(style_.font_size, 1.0); }
    double bottom() const { return layout_.plot.y + layout_.plot.height; }
    double right() const { return layout_.plot.x + layout_.plot.width; }

    double time_scale() const { return style_.time_unit == TimeUnit::seconds ? 1 : 1000; }

    std::string time_text(double seconds) const { return number_text(seconds * time_scale()); }

    double x_of(double seconds) const {
        if (!(bars_.duration > 0))
            return layout_.plot.x;
        return layout_.plot.x + seconds / bars_.duration * layout_.plot.width;
    }

    // Frequencies beyond the axis lie on its edge.
    double y_of(double frequency) const {
        const double share =
            (std::log(std::clamp(frequency, axis_.low, axis_.high)) - std::log(axis_.low)) /
            (std::log(axis_.high) - std::log(axis_.low));
        return bottom() - share * layout_.plot.height;
    }

    void place_plot() {
        // The longest tick label on each axis decides the margins.
        double widest = text_width("Hz", font());
        for (double f : frequency_ticks(axis_, 12))
            widest = std::max(widest, text_width(number_text(f), font()));
        const double left = widest + font() * 1.0;
        const double top = font() * 2.2;
        const double bottom_margin = font() * 3.2;
        layout_.plot = {left, top, std::max(style_.width - left - font(), 1.0),
                        std::max(style_.height - top - bottom_margin, 1.0)};
        if (style_.label_notes)
            make_room_for_labels();
        place_frequency_ticks();
        place_time_ticks();
    }

    // The highest note's label fits above it.
    void make_room_for_labels() {
        double highest = 0;
        for (const Bar& bar : bars_.bars)
            if (drawable(bar.frequency))
                highest = std::max(highest, bar.frequency);
        if (!(highest > 0 && highest <= axis_.high))
            return;
        const double room = std::min(font() * 1.4 / layout_.plot.height, 0.5);
        const double low = std::log(axis_.low);
        axis_.high = std::max(axis_.high, std::exp((std::log(highest) - room * low) / (1 - room)));
    }

    void place_frequency_ticks() {
        const auto rows = static_cast<std::size_t>(layout_.plot.height / (font() * 1.6));
        frequency_ticks_ = frequency_ticks(axis_, std::max<std::size_t>(rows, 2));
        // The edges of the speaker's range are marked where the axis passes them.
        for (double edge : {synth::lowest_frequency, synth::highest_frequency}) {
            if (edge <= axis_.low || edge >= axis_.high)
                continue;
            std::erase_if(frequency_ticks_,
                          [&](double f) { return std::abs(y_of(f) - y_of(edge)) < font() * 1.5; });
            frequency_ticks_.push_back(edge);
        }
    }

    // As many round steps as have room for their labels; the last label may need the plot
    // to be narrower.
    void place_time_ticks() {
        for (auto columns = static_cast<std::size_t>(layout_.plot.width / font());; --columns) {
            time_ticks_ = time_ticks(bars_.duration, std::max<std::size_t>(columns, 2));
            double widest = 0;
            for (double t : time_ticks_)
                widest = std::max(widest, text_width(time_text(t), font()));
            const double spacing = time_ticks_.size() > 1 ? x_of(time_ticks_[1]) - x_of(0) : 0;
            if (columns <= 2 || spacing >= widest + font())
                break;
        }
        const double overhang = text_width(time_text(time_ticks_.back()), font()) / 2 -
                                (right() + font() - x_of(time_ticks_.back()));
        if (overhang > 0)
            layout_.plot.width = std::max(layout_.plot.width - overhang - 2, 1.0);
    }

    void add(Item item) { layout_.items.push_back(std::move(item)); }

    void add_text(double x, double y, std::string text, Anchor anchor) {
        add(Text{x, y, std::move(text), style_.ink, anchor});
    }

    // The frequencies the speaker cannot play are shaded.
    void draw_silent_bands() {
        const Box& plot = layout_.plot;
        if (axis_.high > synth::highest_frequency) {
            const double edge = y_of(synth::highest_frequency);
            add(Rect{{plot.x, plot.y, plot.width, edge - plot.y}, style_.silent_band, {}, false});
        }
        if (axis_.low < synth::lowest_frequency) {
            const double edge = y_of(synth::lowest_frequency);
            add(Rect{{plot.x, edge, plot.width, bottom() - edge}, style_.silent_band, {}, false});
        }
    }

    void draw_grid() {
        for (double f : frequency_ticks_)
            add(Line{layout_.plot.x, y_of(f), right(), y_of(f), style_.grid, 1});
        for (double t : time_ticks_)
            add(Line{x_of(t), layout_.plot.y, x_of(t), bottom(), style_.grid, 1});
    }

    const std::string& colour_of(const Bar& bar) const {
        if (bar.stagger_iteration > 0)
            return style_.stagger_colours[static_cast<std::size_t>(bar.stagger_iteration - 1) % 2];
        return style_.loop_colours[static_cast<std::size_t>(bar.pass) % 2];
    }

    // Columns from the time line up to each note's frequency: a staircase of the notes.
    void draw_bars() {
        // A note at or below the axis's foot still shows.
        const double least_height = std::max(font() * 0.8, 3.0);
        for (const Bar& bar : bars_.bars) {
            const double x = x_of(bar.start);
            // A note of no length is a hairline where it lies.
            const double width = std::max(x_of(bar.start + bar.length) - x, 1.0);
            // Infinity lies at the top, zero and below at the foot, and not a number too.
            const double top = std::min(std::isnan(bar.frequency) ? bottom() : y_of(bar.frequency),
                                        bottom() - least_height);
            const Box box{x, top, width, bottom() - top};
            layout_.bar_boxes.push_back(box);
            if (bar.silent)
                add(Rect{box, style_.silent_fill, style_.silent_stroke, true});
            else
                add(Rect{box, colour_of(bar), {}, false});
            if (style_.label_notes && bar.frequency >= axis_.low && bar.frequency <= axis_.high) {
                std::string label = number_text(std::round(bar.frequency * 10) / 10);
                if (text_width(label, font()) <= width + font() * 0.5 &&
                    top - font() * 1.2 >= layout_.plot.y)
                    add_text(x + width / 2, top - font() * 0.35, std::move(label), Anchor::middle);
            }
        }
    }

    void draw_axes() {
        const Box& plot = layout_.plot;
        const double tick = font() * 0.35;
        add(Line{plot.x, plot.y, plot.x, bottom(), style_.ink, 1});
        add(Line{plot.x, bottom(), right(), bottom(), style_.ink, 1});
        for (double f : frequency_ticks_) {
            add(Line{plot.x - tick, y_of(f), plot.x, y_of(f), style_.ink, 1});
            add_text(plot.x - tick - 2, y_of(f) + font() * 0.35, number_text(f), Anchor::end);
        }
        for (double t : time_ticks_) {
            add(Line{x_of(t), bottom(), x_of(t), bottom() + tick, style_.ink, 1});
            add_text(x_of(t), bottom() + tick + font() * 1.0, time_text(t), Anchor::middle);
        }
        add_text(plot.x - tick - 2, plot.y - font() * 0.8, "Hz", Anchor::end);
        add_text(plot.x + plot.width / 2, bottom() + tick + font() * 2.35,
                 style_.time_unit == TimeUnit::seconds ? "seconds" : "milliseconds",
                 Anchor::middle);
    }

    void draw_notes_and_legend() {
        const Box& plot = layout_.plot;
        const double baseline = plot.y - font() * 0.8;
        if (bars_.bars.empty())
            add_text(plot.x + plot.width / 2, plot.y + plot.height / 2, "no notes", Anchor::middle);
        else if (static_cast<std::int64_t>(bars_.bars.size()) < bars_.note_count)
            add_text(plot.x, baseline,
                     "the first " + std::to_string(bars_.bars.size()) + " of " +
                         std::to_string(bars_.note_count) + " notes",
                     Anchor::start);
        if (style_.legend)
            draw_legend(baseline);
    }

    struct LegendEntry {
        std::vector<const std::string*> fills;
        bool silent = false;
        std::string text;
    };

    std::vector<LegendEntry> legend_entries() const {
        bool second_pass = false;
        bool stagger = false;
        bool second_stagger = false;
        bool silent = false;
        for (const Bar& bar : bars_.bars) {
            second_pass |= bar.stagger_iteration == 0 && bar.pass > 0;
            stagger |= bar.stagger_iteration > 0;
            second_stagger |= bar.stagger_iteration > 1;
            silent |= bar.silent;
        }
        std::vector<LegendEntry> entries;
        // One pass of notes that all sound needs no legend.
        if (!second_pass && !stagger && !silent)
            return entries;
        if (second_pass)
            entries.push_back(
                {{&style_.loop_colours[0], &style_.loop_colours[1]}, false, "loop passes"});
        else
            entries.push_back({{&style_.loop_colours[0]}, false, stagger ? "loop pass" : "notes"});
        if (second_stagger)
            entries.push_back({{&style_.stagger_colours[0], &style_.stagger_colours[1]},
                               false,
                               "stagger iterations"});
        else if (stagger)
            entries.push_back({{&style_.stagger_colours[0]}, false, "stagger iteration"});
        if (silent)
            entries.push_back({{&style_.silent_fill}, true, "silent"});
        return entries;
    }

    // Swatches and their texts in a row that ends at the plot's right edge.
    void draw_legend(double baseline) {
        const auto entries = legend_entries();
        const double swatch = font() * 0.8;
        const double gap = font() * 0.4;
        double width = 0;
        for (const auto& entry : entries)
            width += static_cast<double>(entry.fills.size()) * (swatch + 2) + gap +
                     text_width(entry.text, font()) + font();
        double x = right() - width + font();
        for (const auto& entry : entries) {
            for (const std::string* fill : entry.fills) {
                const Box box{x, baseline - swatch, swatch, swatch};
                if (entry.silent)
                    add(Rect{box, *fill, style_.silent_stroke, true});
                else
                    add(Rect{box, *fill, {}, false});
                x += swatch + 2;
            }
            add_text(x + gap - 2, baseline, entry.text, Anchor::start);
            x += gap + text_width(entry.text, font()) + font();
        }
    }

    const Bars& bars_;
    const Style& style_;
    FrequencyAxis axis_;
    Layout layout_;
    std::vector<double> frequency_ticks_;
    std::vector<double> time_ticks_;
};

} // namespace

Layout layout_of(const Bars& bars, const Style& style) {
    return Painter(bars, style).layout();
}

} // namespace tonbrix::picture
