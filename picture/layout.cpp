#include "picture/sound_picture.h"

#include "model/number_text.h"
#include "synth/note_schedule.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tonbrix::picture {

namespace {

// A text's width as a share of the font size when the painter gives no measure: an estimate
// for the digits and lower-case letters of a sans-serif face.
constexpr double estimated_char_width = 0.62;

bool drawable(double frequency) {
    return std::isfinite(frequency) && frequency > 0;
}

double right_of(const Box& box) {
    return box.x + box.width;
}

double bottom_of(const Box& box) {
    return box.y + box.height;
}

bool overlap(const Box& a, const Box& b) {
    return a.x < right_of(b) && b.x < right_of(a) && a.y < bottom_of(b) && b.y < bottom_of(a);
}

Box grown(const Box& box, double by) {
    return {box.x - by, box.y - by, box.width + 2 * by, box.height + 2 * by};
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

// The round numbers on the axis, the most telling first: the edges of the speaker's range
// where the axis passes them, the powers of ten, then 5 and 2 times them. An axis of a
// decade or more has three of them at least.
std::vector<double> frequency_candidates(const FrequencyAxis& axis) {
    std::vector<double> candidates;
    for (double edge : {synth::lowest_frequency, synth::highest_frequency})
        if (edge > axis.low && edge < axis.high)
            candidates.push_back(edge);
    for (double m : {1.0, 5.0, 2.0})
        for (double decade = std::pow(10, std::floor(std::log10(axis.low))); decade <= axis.high;
             decade *= 10)
            if (m * decade >= axis.low && m * decade <= axis.high)
                candidates.push_back(m * decade);
    return candidates;
}

// 0 and steps of 1, 2 or 5 times a power of ten up to the duration, about as many as asked
// for, and a step at least where the duration has room for one.
std::vector<double> time_ticks(double duration, std::size_t max_ticks) {
    if (!(duration > 0))
        return {0};
    const double rough = duration / static_cast<double>(std::max<std::size_t>(max_ticks - 1, 1));
    double power = std::pow(10, std::floor(std::log10(rough)));
    double step = 10 * power;
    for (double m : {1.0, 2.0, 5.0})
        if (m * power >= rough) {
            step = m * power;
            break;
        }
    // The largest round step the duration holds.
    if (step > duration * (1 + 1e-9)) {
        power = std::pow(10, std::floor(std::log10(duration)));
        step = power;
        for (double m : {2.0, 5.0})
            if (m * power <= duration * (1 + 1e-9))
                step = m * power;
    }
    std::vector<double> ticks;
    for (int k = 0; k * step <= duration * (1 + 1e-9); ++k)
        ticks.push_back(k * step);
    return ticks;
}

// The colours a bar can have: the two shades of the loop passes, the two of the stagger
// iterations, and silent.
constexpr std::size_t colour_kinds = 5;
constexpr std::size_t silent_kind = 4;

std::size_t kind_of(const Bar& bar) {
    if (bar.silent)
        return silent_kind;
    if (bar.stagger_iteration > 0)
        return 2 + static_cast<std::size_t>(bar.stagger_iteration - 1) % 2;
    return static_cast<std::size_t>(bar.pass) % 2;
}

const std::string& kind_colour(std::size_t kind, const Style& style) {
    if (kind == silent_kind)
        return style.silent_fill;
    return kind < 2 ? style.loop_colours[kind] : style.stagger_colours[kind - 2];
}

// What the bars of one colour cover of a pixel column.
struct ColumnPart {
    double left = std::numeric_limits<double>::infinity();
    double right = -std::numeric_limits<double>::infinity();
    double top = std::numeric_limits<double>::infinity();
    bool empty() const { return right < left; }
};

using Column = std::array<ColumnPart, colour_kinds>;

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
        place_bars();
        place_top_row();
        place_axis_texts();
        if (style_.label_notes)
            place_note_labels();
        if (bars_.bars.empty())
            place_in_plot("no notes");
        draw_silent_bands();
        draw_grid();
        draw_bars();
        draw_axes();
        for (Item& item : legend_swatches_)
            add(std::move(item));
        for (Placed& placed : texts_)
            add(std::move(placed.text));
        return std::move(layout_);
    }

private:
    struct Placed {
        Text text;
        Box box;
        bool in_plot = false;
    };

    // Every measure follows the font size: one of no size would fit everything anywhere.
    double font() const { return std::max(style_.font_size, 1.0); }
    double ascent() const { return style_.ascent * font(); }
    double descent() const { return style_.descent * font(); }
    double text_height() const { return ascent() + descent(); }
    // The room kept between a text and whatever lies near it.
    double gap() const { return std::max(font() * 0.15, 1.5); }
    double tick() const { return font() * 0.35; }
    double bottom() const { return layout_.plot.y + layout_.plot.height; }
    double right() const { return layout_.plot.x + layout_.plot.width; }

    double width_of(std::string_view text) const {
        if (style_.text_width)
            return style_.text_width(text);
        return static_cast<double>(text.size()) * estimated_char_width * font();
    }

    Box box_of(const Text& text) const {
        const double width = width_of(text.text);
        const double left = text.anchor == Anchor::start    ? text.x
                            : text.anchor == Anchor::middle ? text.x - width / 2
                                                            : text.x - width;
        return {left, text.y - ascent(), width, text_height()};
    }

    // The baseline that centres a text on a height.
    double centred_baseline(double y) const { return y + (ascent() - descent()) / 2; }

    bool clear_of_texts(const Box& box) const {
        return std::none_of(texts_.begin(), texts_.end(), [&](const Placed& placed) {
            return overlap(grown(placed.box, gap()), box);
        });
    }

    const Placed& place(Text text, bool in_plot = false) {
        const Box box = box_of(text);
        texts_.push_back({std::move(text), box, in_plot});
        return texts_.back();
    }

    Text ink_text(double x, double y, std::string text, Anchor anchor) const {
        return {x, y, std::move(text), style_.ink, anchor};
    }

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

    // Above the plot, a row for the frequency axis's name, what is shown of a long sound and
    // the legend; the top tick's label fits below it. Below the plot, the tick marks, a row
    // of times and the time axis's name.
    double top_row_baseline() const { return gap() + ascent(); }

    void place_plot() {
        const double top = top_row_baseline() + descent() + gap() + text_height() / 2;
        const double bottom_margin = tick() + 3 * gap() + 2 * text_height();
        layout_.plot.y = top;
        layout_.plot.height = std::max(style_.height - top - bottom_margin, 1.0);
        if (style_.label_notes)
            make_room_for_labels();
        place_frequency_ticks();
        double widest = 0;
        for (double f : frequency_ticks_)
            widest = std::max(widest, width_of(number_text(f)));
        const double left = gap() + widest + gap() + tick();
        layout_.plot.x = left;
        layout_.plot.width = std::max(style_.width - left - font(), 1.0);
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
        const double room = std::min((text_height() + 2 * gap()) / layout_.plot.height, 0.5);
        const double low = std::log(axis_.low);
        axis_.high = std::max(axis_.high, std::exp((std::log(highest) - room * low) / (1 - room)));
    }

    // The most telling round numbers whose labels have room beside the ones taken.
    void place_frequency_ticks() {
        for (double f : frequency_candidates(axis_)) {
            const bool room =
                std::all_of(frequency_ticks_.begin(), frequency_ticks_.end(), [&](double taken) {
                    return std::abs(y_of(taken) - y_of(f)) >= text_height() + gap();
                });
            if (room)
                frequency_ticks_.push_back(f);
        }
        std::sort(frequency_ticks_.begin(), frequency_ticks_.end());
    }

    // As many round steps as have room for their labels; the last label may need the plot
    // to be narrower.
    void place_time_ticks() {
        const auto fits = [&](const std::vector<double>& ticks) {
            double widest = 0;
            for (double t : ticks)
                widest = std::max(widest, width_of(time_text(t)));
            return ticks.size() < 2 || x_of(ticks[1]) - x_of(ticks[0]) >= widest + font();
        };
        for (auto columns = static_cast<std::size_t>(layout_.plot.width / font());; --columns) {
            time_ticks_ = time_ticks(bars_.duration, std::max<std::size_t>(columns, 2));
            if (columns <= 2 || fits(time_ticks_))
                break;
        }
        // Too narrow for a step: the start and the end.
        if (!fits(time_ticks_))
            time_ticks_ = {time_ticks_.front(), time_ticks_.back()};
        if (!fits(time_ticks_))
            time_ticks_ = {time_ticks_.front()};
        const double overhang = width_of(time_text(time_ticks_.back())) / 2 -
                                (right() + font() - gap() - x_of(time_ticks_.back()));
        if (overhang > 0)
            layout_.plot.width = std::max(layout_.plot.width - overhang, 1.0);
    }

    // Bars are boxes from the time line up to each note's frequency: a staircase of the
    // notes. Thin ones are gathered into pixel columns.
    void place_bars() {
        // A note at or below the axis's foot still shows.
        const double least_height = std::max(font() * 0.8, 3.0);
        const double first_column = std::floor(layout_.plot.x);
        layout_.bar_boxes.reserve(bars_.bars.size());
        for (const Bar& bar : bars_.bars) {
            const double x = x_of(bar.start);
            // A note of no length is a hairline where it lies.
            const double width = std::max(x_of(bar.start + bar.length) - x, 1.0);
            // Infinity lies at the top, zero and below at the foot, and not a number too.
            const double top = std::min(std::isnan(bar.frequency) ? bottom() : y_of(bar.frequency),
                                        bottom() - least_height);
            const Box box{x, top, width, bottom() - top};
            layout_.bar_boxes.push_back(box);
            widest_bar_ = std::max(widest_bar_, width);
            if (width >= least_single_bar_width) {
                silent_drawn_singly_ |= bar.silent;
                continue;
            }
            const auto last = static_cast<std::size_t>(std::ceil(right_of(box)) - first_column);
            if (last >= columns_.size())
                columns_.resize(last + 1);
            for (auto c = static_cast<std::size_t>(std::floor(x) - first_column); c < last; ++c) {
                const double column_left = first_column + static_cast<double>(c);
                ColumnPart& part = columns_[c][kind_of(bar)];
                part.left = std::min(part.left, std::max(x, column_left));
                part.right = std::max(part.right, std::min(right_of(box), column_left + 1));
                part.top = std::min(part.top, top);
            }
        }
    }

    // The frequency axis's name, what is shown of a long sound, and the legend, left to
    // right; the legend is left out where it has no room.
    void place_top_row() {
        const double baseline = top_row_baseline();
        // An axis with few labels says how it is divided.
        std::string name = frequency_ticks_.size() < 3 ? "Hz (log)" : "Hz";
        const double name_end = layout_.plot.x - tick() - gap();
        const bool over_the_labels = width_of(name) <= name_end - gap();
        const Box name_box =
            place(over_the_labels ? ink_text(name_end, baseline, std::move(name), Anchor::end)
                                  : ink_text(gap(), baseline, std::move(name), Anchor::start))
                .box;
        double x = over_the_labels ? layout_.plot.x : right_of(name_box) + font();
        if (static_cast<std::int64_t>(bars_.bars.size()) < bars_.note_count) {
            // Said shorter where the picture is narrow.
            const std::string shown = std::to_string(bars_.bars.size());
            const std::string all = std::to_string(bars_.note_count);
            for (const std::string& notice : {"the first " + shown + " of " + all + " notes",
                                              "first " + shown + " of " + all, shown + "/" + all}) {
                if (x + width_of(notice) <= style_.width - gap()) {
                    x = right_of(place(ink_text(x, baseline, notice, Anchor::start)).box) + font();
                    break;
                }
            }
        }
        if (style_.legend)
            place_legend(x, baseline);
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
            entries.push_back({{silent_drawn_singly_ ? &style_.silent_fill : &style_.silent_stroke},
                               silent_drawn_singly_,
                               "silent"});
        return entries;
    }

    // Swatches and their texts in a row that ends at the plot's right edge, when it starts
    // at from or later.
    void place_legend(double from, double baseline) {
        const auto entries = legend_entries();
        const double swatch = font() * 0.8;
        const double swatch_gap = 2;
        const double text_gap = font() * 0.3;
        const auto entry_width = [&](const LegendEntry& entry) {
            return static_cast<double>(entry.fills.size()) * (swatch + swatch_gap) + text_gap +
                   width_of(entry.text);
        };
        double width = 0;
        for (const auto& entry : entries)
            width += entry_width(entry) + (width > 0 ? font() : 0);
        double x = right() - width;
        if (entries.empty() || x < from)
            return;
        for (const auto& entry : entries) {
            for (const std::string* fill : entry.fills) {
                const Box box{x, baseline - swatch, swatch, swatch};
                if (entry.silent)
                    legend_swatches_.push_back(Rect{box, *fill, style_.silent_stroke, true});
                else
                    legend_swatches_.push_back(Rect{box, *fill, {}, false});
                x += swatch + swatch_gap;
            }
            x = right_of(place(ink_text(x + text_gap, baseline, entry.text, Anchor::start)).box) +
                font();
        }
    }

    // The ticks' labels beside the frequency axis and below the time line, and the time
    // axis's name below them.
    void place_axis_texts() {
        for (double f : frequency_ticks_)
            place(ink_text(layout_.plot.x - tick() - gap(), centred_baseline(y_of(f)),
                           number_text(f), Anchor::end));
        const double times = bottom() + tick() + gap() + ascent();
        for (double t : time_ticks_)
            place(ink_text(x_of(t), times, time_text(t), Anchor::middle));
        place(ink_text(
            layout_.plot.x + layout_.plot.width / 2, times + descent() + gap() + ascent(),
            style_.time_unit == TimeUnit::seconds ? "seconds" : "milliseconds", Anchor::middle));
    }

    void place_in_plot(std::string text) {
        place(ink_text(layout_.plot.x + layout_.plot.width / 2,
                       centred_baseline(layout_.plot.y + layout_.plot.height / 2), std::move(text),
                       Anchor::middle),
              true);
    }

    bool clear_of_bars(const Box& box) const {
        const auto& boxes = layout_.bar_boxes;
        // The bars lie left to right.
        auto bar = std::lower_bound(boxes.begin(), boxes.end(), box.x - widest_bar_,
                                    [](const Box& b, double x) { return b.x < x; });
        for (; bar != boxes.end() && bar->x < right_of(box); ++bar)
            if (overlap(*bar, box))
                return false;
        return true;
    }

    // Each frequency over its notes, where it has room: once over a run of notes of one
    // frequency, centred over them or else against either end of them.
    void place_note_labels() {
        const auto& bars = bars_.bars;
        for (std::size_t first = 0, end = 0; first < bars.size(); first = end) {
            for (end = first + 1; end < bars.size() && bars[end].frequency == bars[first].frequency;
                 ++end) {
            }
            const double frequency = bars[first].frequency;
            if (!(frequency >= axis_.low && frequency <= axis_.high))
                continue;
            const Box& first_box = layout_.bar_boxes[first];
            const double left = first_box.x;
            const double run_right = right_of(layout_.bar_boxes[end - 1]);
            std::string label = number_text(std::round(frequency * 10) / 10);
            const double width = width_of(label);
            if (width > run_right - left + font() * 0.5)
                continue;
            const double baseline = first_box.y - gap() - descent();
            // Clear of the frequency axis, and inside the picture.
            const double least_x = layout_.plot.x + gap();
            const double most_x = std::max(style_.width - gap() - width, least_x);
            for (double wanted : {(left + run_right - width) / 2, left, run_right - width}) {
                const double x = std::clamp(wanted, least_x, most_x);
                const Box box{x, baseline - ascent(), width, text_height()};
                if (right_of(box) <= style_.width - gap() && box.y >= layout_.plot.y &&
                    clear_of_texts(box) && clear_of_bars(box)) {
                    place(ink_text(x, baseline, std::move(label), Anchor::start), true);
                    break;
                }
            }
        }
    }

    void add(Item item) { layout_.items.push_back(std::move(item)); }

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

    // A grid line from from to to along x (across at y) or along y (across at x), broken off
    // around the texts in the plot.
    void add_grid_line(bool along_x, double across, double from, double to) {
        std::vector<std::pair<double, double>> cuts;
        for (const Placed& placed : texts_) {
            if (!placed.in_plot)
                continue;
            const Box box = grown(placed.box, gap());
            const double low = along_x ? box.y : box.x;
            const double high = along_x ? bottom_of(box) : right_of(box);
            if (across > low && across < high)
                cuts.push_back(along_x ? std::pair{box.x, right_of(box)}
                                       : std::pair{box.y, bottom_of(box)});
        }
        std::sort(cuts.begin(), cuts.end());
        cuts.emplace_back(to, to);
        double at = from;
        for (const auto& [cut_from, cut_to] : cuts) {
            const double end = std::min(cut_from, to);
            if (end > at)
                add(along_x ? Line{at, across, end, across, style_.grid, 1}
                            : Line{across, at, across, end, style_.grid, 1});
            at = std::max(at, cut_to);
        }
    }

    void draw_grid() {
        for (double f : frequency_ticks_)
            add_grid_line(true, y_of(f), layout_.plot.x, right());
        for (double t : time_ticks_)
            add_grid_line(false, x_of(t), layout_.plot.y, bottom());
    }

    // Wide bars one by one, silent ones outlined; then the columns of the thin ones, the
    // higher parts of a column first so that the lower ones stay in sight.
    void draw_bars() {
        for (std::size_t i = 0; i < bars_.bars.size(); ++i) {
            const Box& box = layout_.bar_boxes[i];
            if (box.width < least_single_bar_width)
                continue;
            const Bar& bar = bars_.bars[i];
            if (bar.silent)
                add(Rect{box, style_.silent_fill, style_.silent_stroke, true});
            else
                add(Rect{box, bar_fill(bar, style_), {}, false});
        }
        std::vector<std::size_t> kinds;
        for (const Column& column : columns_) {
            kinds.clear();
            for (std::size_t kind = 0; kind < colour_kinds; ++kind)
                if (!column[kind].empty())
                    kinds.push_back(kind);
            std::sort(kinds.begin(), kinds.end(),
                      [&](std::size_t a, std::size_t b) { return column[a].top < column[b].top; });
            for (std::size_t kind : kinds) {
                const ColumnPart& part = column[kind];
                add(Rect{{part.left, part.top, part.right - part.left, bottom() - part.top},
                         kind == silent_kind ? style_.silent_stroke : kind_colour(kind, style_),
                         {},
                         false});
            }
        }
    }

    void draw_axes() {
        const Box& plot = layout_.plot;
        add(Line{plot.x, plot.y, plot.x, bottom(), style_.ink, 1});
        add(Line{plot.x, bottom(), right(), bottom(), style_.ink, 1});
        for (double f : frequency_ticks_)
            add(Line{plot.x - tick(), y_of(f), plot.x, y_of(f), style_.ink, 1});
        for (double t : time_ticks_)
            add(Line{x_of(t), bottom(), x_of(t), bottom() + tick(), style_.ink, 1});
    }

    const Bars& bars_;
    const Style& style_;
    FrequencyAxis axis_;
    Layout layout_;
    std::vector<double> frequency_ticks_;
    std::vector<double> time_ticks_;
    std::vector<Column> columns_; // the thin bars, a pixel column each from the plot's left
    double widest_bar_ = 0;
    bool silent_drawn_singly_ = false;
    std::vector<Placed> texts_;
    std::vector<Item> legend_swatches_;
};

} // namespace

Layout layout_of(const Bars& bars, const Style& style) {
    return Painter(bars, style).layout();
}

const std::string& bar_fill(const Bar& bar, const Style& style) {
    return kind_colour(kind_of(bar), style);
}

} // namespace tonbrix::picture
