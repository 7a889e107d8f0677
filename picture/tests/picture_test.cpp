/*
 * Follows a sound through each step of its picture: a SoundLine is turned into bars, the bars into
 * a layout, and the layout into SVG text or, with a time, into the items of a playhead. The layout
 * tests read the result back from the item list, telling rectangles, lines and texts apart by
 * variant type and matching them to bars by position and colour, since an item holds no reference
 * to its bar. Two tables of expected bars and a few style helpers are shared; each test builds its
 * own layouts, so the tests can run in any order.
 */
#include "picture/sound_picture.h"

#include "synth/note_schedule.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QSvgRenderer>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <set>
#include <tuple>

using namespace tonbrix;
using namespace tonbrix::picture;

namespace {

// As a factor it gives a second note of 100 times infinity, the one frequency in these tests that
// is not finite.
constexpr double infinite = std::numeric_limits<double>::infinity();

// The defaults give one ascending pass without stagger: with 0 loops the notes still play once.
// Loop type and direction are plain integers cast to their enums; direction 1 multiplies by the
// factor from note to note and 0 divides by it.
SoundLine sound(Integer notes, double start, double factor, Integer delay = 30, Integer pause = 10,
                Integer loop_type = 0, Integer loops = 0, Integer stagger_iterations = 0,
                double stagger_variance = 0, Integer direction = 1) {
    SoundLine line;
    line.num_notes = notes;
    line.delay = delay;
    line.pause = pause;
    line.loop_type = static_cast<LoopType>(loop_type);
    line.direction = static_cast<Direction>(direction);
    line.loop_iterations = loops;
    line.stagger_iterations = stagger_iterations;
    line.stagger_variance = stagger_variance;
    line.start_frequency = start;
    line.variance = factor;
    return line;
}

// The help's stagger example: 3 notes from 500 by 3, 2 loops, then 2 iterations by 2.
SoundLine stagger_example() {
    // Makes 3 * 2 loop notes and 3 * 2 stagger notes, 12 in all. Each stagger iteration starts at
    // twice the frequency of the pass before: 1000, then 2000.
    return sound(3, 500, 3, 30, 10, 2, 2, 2, 2);
}

// The vectors run in parallel, one entry for each expected bar, so all four must have the same
// length; the tests index them with the bar's index.
struct BarsCase {
    const char* name;
    SoundLine line;
    std::vector<double> frequencies;
    std::vector<bool> silent;
    std::vector<std::int64_t> passes;
    std::vector<std::int64_t> stagger_iterations;
};

// Every sound has notes of 30 ms and pauses of 10 ms.
const std::vector<BarsCase>& bars_cases() {
    // Built once, at the first call, and handed out by reference to more than one test. The wave
    // case shows that the turning note is played twice: 1000, 250, 250, 1000. The range cases show
    // that exactly 20 and exactly 20000 still sound, while 2 and 30000 do not.
    static const std::vector<BarsCase> cases = {
        {"five notes by 2",
         sound(5, 100, 2),
         {100, 200, 400, 800, 1600},
         std::vector<bool>(5, false),
         {0, 0, 0, 0, 0},
         {0, 0, 0, 0, 0}},
        {"stagger",
         stagger_example(),
         {500, 1500, 4500, 500, 1500, 4500, 1000, 3000, 9000, 2000, 6000, 18000},
         std::vector<bool>(12, false),
         {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3},
         {0, 0, 0, 0, 0, 0, 1, 1, 1, 2, 2, 2}},
        {"wave, descending",
         sound(2, 1000, 4, 30, 10, 1, 0, 0, 0, 0),
         {1000, 250, 250, 1000},
         std::vector<bool>(4, false),
         {0, 0, 0, 0},
         {0, 0, 0, 0}},
        {"below the speaker's range",
         sound(5, 2, 10),
         {2, 20, 200, 2000, 20000},
         {true, false, false, false, false},
         {0, 0, 0, 0, 0},
         {0, 0, 0, 0, 0}},
        {"above it, and no number",
         sound(3, 15000, 2, 30, 10, 0, 0, 0, 0, 1),
         {15000, 30000, 60000},
         {false, true, true},
         {0, 0, 0},
         {0, 0, 0}},
        {"not a number", sound(2, 100, infinite), {100, infinite}, {false, true}, {0, 0}, {0, 0}},
        {"no notes", sound(0, 100, 2), {}, {}, {}, {}},
    };
    return cases;
}

} // namespace

// Compares each bar with the table, field by field. Lengths are counted in samples because a bar
// lasts as long as the note that is played, not the milliseconds asked for.
TEST(SoundPictureBars, FollowTheSchedule) {
    // 30 ms and 10 ms in whole samples, as they are played.
    const double length = 1323.0 / synth::sample_rate;
    const double pause = 441.0 / synth::sample_rate;
    for (const auto& c : bars_cases()) {
        // Names the case in each failure reported inside this turn of the loop.
        SCOPED_TRACE(c.name);
        const Bars bars = bars_of(c.line);
        // Asserted rather than expected, because the loop below reads the case's vectors at the
        // bars' indices and would run past their ends if there were more bars.
        ASSERT_EQ(bars.bars.size(), c.frequencies.size());
        EXPECT_EQ(bars.note_count, static_cast<std::int64_t>(c.frequencies.size()));
        for (std::size_t i = 0; i < bars.bars.size(); ++i) {
            const Bar& bar = bars.bars[i];
            SCOPED_TRACE(i);
            // Infinity equals itself in this comparison, so the case with an infinite frequency
            // needs no branch of its own.
            EXPECT_DOUBLE_EQ(bar.frequency, c.frequencies[i]);
            EXPECT_EQ(bar.silent, c.silent[i]);
            EXPECT_EQ(bar.pass, c.passes[i]);
            EXPECT_EQ(bar.stagger_iteration, c.stagger_iterations[i]);
            EXPECT_DOUBLE_EQ(bar.length, length);
            EXPECT_DOUBLE_EQ(bar.pause, pause);
            // Starts may be summed up note by note, so a small rounding error is allowed. Bar 2
            // starts at 2 * (1323 + 441) samples, which is 80 ms.
            EXPECT_NEAR(bar.start, static_cast<double>(i) * (length + pause), 1e-12);
        }
        // The last pause counts as well: five notes of 30 ms and 10 ms take 200 ms, not 190.
        EXPECT_NEAR(bars.duration, static_cast<double>(bars.bars.size()) * (length + pause), 1e-12);
    }
}

TEST(SoundPictureBars, ALongSoundShowsItsFirstNotes) {
    // 32767 notes, 20 loops: 655340 notes.
    const Bars bars = bars_of(sound(32767, 100, 1.0001, 5, 0, 0, 20), 1000);
    ASSERT_EQ(bars.bars.size(), 1000u);
    // The count is that of the whole sound, 32767 * 20, although only 1000 bars were made.
    EXPECT_EQ(bars.note_count, 655340);
    // The duration covers the 1000 bars alone. At 44.1 samples a millisecond, 5 ms would be 220.5
    // samples; a note takes 221 whole ones.
    EXPECT_NEAR(bars.duration, 1000 * 221.0 / synth::sample_rate, 1e-9);
    // The first bar has the start frequency itself, so the thousandth has been multiplied 999
    // times.
    EXPECT_NEAR(bars.bars.back().frequency, 100 * std::pow(1.0001, 999), 1e-6);
}

// Checks the geometry in relation to the neighbouring bar, so it holds for any plot size and any
// choice of axis ends.
TEST(SoundPictureLayout, BarsAreDrawnAsTheyPlay) {
    for (const auto& c : bars_cases()) {
        SCOPED_TRACE(c.name);
        const Bars bars = bars_of(c.line);
        const Layout layout = layout_of(bars);
        // The boxes pair with the bars by index alone, and everything below depends on it.
        ASSERT_EQ(layout.bar_boxes.size(), bars.bars.size());
        const Box& plot = layout.plot;
        for (std::size_t i = 0; i < layout.bar_boxes.size(); ++i) {
            SCOPED_TRACE(i);
            const Box& box = layout.bar_boxes[i];
            // Inside the plot, standing on the time line.
            EXPECT_GE(box.x, plot.x - 1e-9);
            EXPECT_LE(box.x + box.width, plot.x + plot.width + 1e-9);
            EXPECT_GE(box.y, plot.y - 1e-9);
            EXPECT_NEAR(box.y + box.height, plot.y + plot.height, 1e-9);
            // The lowest note must show too, so the axis has to begin below it.
            EXPECT_GT(box.height, 0);
            if (i == 0)
                continue;
            // In order, all as long, with a gap for each pause a third of a note.
            const Box& before = layout.bar_boxes[i - 1];
            // Time is drawn to scale: 30 ms of note to 10 ms of pause makes a bar three times as
            // wide as the gap after it.
            EXPECT_NEAR(before.width, 3 * (box.x - (before.x + before.width)), 1e-6);
            EXPECT_NEAR(box.width, before.width, 1e-6);
            // Higher for a higher note, as high for the same note.
            const double f = bars.bars[i].frequency;
            // Silent notes are held to the order as well: 15000, 30000 and 60000 must climb
            // although the last two are not heard, and an infinite frequency must stand above 100.
            // A bar's y is its top edge, so higher means smaller.
            const double f_before = bars.bars[i - 1].frequency;
            if (f > f_before)
                EXPECT_LT(box.y, before.y);
            else if (f == f_before)
                EXPECT_DOUBLE_EQ(box.y, before.y);
            else
                EXPECT_GT(box.y, before.y);
        }
    }
}

TEST(SoundPictureLayout, PassesStaggerIterationsAndSilentNotesAreToldApart) {
    const Style style;
    // The rectangles drawn for the bars, in the bars' order.
    const auto bar_rects = [&](const SoundLine& line) {
        // The default 640 pixels leave a dozen bars wide enough to be drawn one by one. Merged
        // bars would have no rectangle equal to their own box.
        const Layout layout = layout_of(bars_of(line), style);
        std::vector<Rect> rects;
        for (const Box& box : layout.bar_boxes)
            for (const Item& item : layout.items)
                if (const auto* rect = std::get_if<Rect>(&item);
                    rect && rect->box.x == box.x && rect->box.y == box.y &&
                    rect->box.width == box.width && rect->box.height == box.height) {
                    rects.push_back(*rect);
                    // Takes the first rectangle with the bar's box, so that each bar adds one
                    // entry at most and the index in the result stays the bar's index.
                    break;
                }
        // ASSERT returns without a value and cannot be used in a lambda that returns one. The
        // callers therefore assert the size themselves before they index.
        EXPECT_EQ(rects.size(), layout.bar_boxes.size());
        return rects;
    };
    const auto stagger = bar_rects(stagger_example());
    ASSERT_EQ(stagger.size(), 12u);
    // Two loop passes, then two stagger iterations, three notes each.
    const std::vector<std::string> fills = {style.loop_colours[0], style.loop_colours[1],
                                            style.stagger_colours[0], style.stagger_colours[1]};
    // If two of these colours were equal, the comparisons below could pass without telling the
    // groups apart.
    EXPECT_EQ(std::set<std::string>(fills.begin(), fills.end()).size(), 4u);
    for (std::size_t i = 0; i < stagger.size(); ++i) {
        // Three bars share a fill: bar 7 gives 7 / 3 = 2, the first stagger iteration.
        EXPECT_EQ(stagger[i].fill, fills[i / 3]) << i;
        EXPECT_TRUE(stagger[i].stroke.empty()) << i;
    }

    // Of 2, 20, 200, 2000 and 20000 Hz only the first is out of range, so it alone gets the dashed
    // outline and the rest keep the colour of loop pass 0.
    const auto range = bar_rects(sound(5, 2, 10));
    ASSERT_EQ(range.size(), 5u);
    EXPECT_EQ(range[0].fill, style.silent_fill);
    EXPECT_EQ(range[0].stroke, style.silent_stroke);
    EXPECT_TRUE(range[0].dashed);
    for (std::size_t i = 1; i < range.size(); ++i)
        EXPECT_EQ(range[i].fill, style.loop_colours[0]) << i;
}

TEST(SoundPictureLayout, AxesAreLabelled) {
    // A set, because these checks ask only whether a text appears, not where or how often.
    const auto texts = [](const Layout& layout) {
        std::set<std::string> out;
        for (const Item& item : layout.items)
            if (const auto* text = std::get_if<Text>(&item))
                out.insert(text->text);
        return out;
    };
    // 5 notes of 100 ms with pauses of 100 ms: a second.
    const Bars bars = bars_of(sound(5, 100, 2, 100, 100));
    const auto seconds = texts(layout_of(bars));
    for (const char* label : {"Hz", "seconds", "100", "1000", "0", "0.5", "1"})
        EXPECT_TRUE(seconds.contains(label)) << label;
    // The last note's pitch, 100 * 2 * 2 * 2 * 2, which is no round number for the axis; it can
    // only come from a note's label.
    EXPECT_FALSE(seconds.contains("1600")) << "notes are labelled only when asked";

    Style style;
    style.time_unit = TimeUnit::milliseconds;
    style.label_notes = true;
    const auto milliseconds = texts(layout_of(bars, style));
    for (const char* label : {"milliseconds", "500", "1000", "200", "400", "800", "1600"})
        EXPECT_TRUE(milliseconds.contains(label)) << label;

    // Beyond the speaker's range the axis marks its edges and shades what lies beyond.
    const Style plain;
    // The notes are 2, 200, 20000 and 2000000 Hz, so the axis runs past both ends of the range and
    // a band is due at each.
    const Layout beyond = layout_of(bars_of(sound(4, 2, 100)), plain);
    EXPECT_TRUE(texts(beyond).contains("20"));
    EXPECT_TRUE(texts(beyond).contains("20000"));
    EXPECT_TRUE(texts(beyond).contains("silent"));
    std::size_t bands = 0;
    // Adds 1 for each rectangle in the band's colour; the style must give that colour to nothing
    // else.
    for (const Item& item : beyond.items)
        if (const auto* rect = std::get_if<Rect>(&item))
            bands += rect->fill == plain.silent_band;
    EXPECT_EQ(bands, 2u);
    // A long sound says what it shows.
    EXPECT_TRUE(
        texts(layout_of(bars_of(sound(30, 100, 1.1), 10))).contains("the first 10 of 30 notes"));
    // An empty sound still yields a layout, with a text in place of the bars.
    EXPECT_TRUE(texts(layout_of(bars_of(sound(0, 100, 2)))).contains("no notes"));
}

// The style has no text_width here, so the layout works with its own estimate; only the height of
// the texts is checked, as their real width is not known.
TEST(SoundPictureLayout, FitsTheSizeAskedFor) {
    for (const auto& [width, height, font] :
         {std::tuple{640, 320, 12.0}, std::tuple{240, 120, 9.0}, std::tuple{1600, 900, 20.0}}) {
        SCOPED_TRACE(width);
        Style style;
        style.width = width;
        style.height = height;
        style.font_size = font;
        const Layout layout = layout_of(bars_of(stagger_example()), style);
        EXPECT_EQ(layout.width, width);
        EXPECT_EQ(layout.height, height);
        EXPECT_EQ(layout.font_size, font);
        EXPECT_GT(layout.plot.x, 0);
        EXPECT_GT(layout.plot.y, 0);
        EXPECT_LT(layout.plot.x + layout.plot.width, width);
        EXPECT_LT(layout.plot.y + layout.plot.height, height);
        for (const Item& item : layout.items)
            if (const auto* text = std::get_if<Text>(&item)) {
                // y is the baseline. A whole font size above it is more than the ascent of 0.93,
                // so this asks for a little more room than the text takes.
                EXPECT_GE(text->y - font, 0) << text->text;
                EXPECT_LE(text->y, height) << text->text;
            }
    }
}

namespace {

// A measure wider than the layout's own estimate: a layout that placed its texts by the
// estimate would crowd them.
constexpr double wide_char = 0.75;

Style measured(int width, int height, bool label_notes) {
    Style style;
    style.width = width;
    style.height = height;
    style.label_notes = label_notes;
    // The size is copied when the style is made, so a font_size changed afterwards would not reach
    // the measure. At size 12 a character takes 9 pixels and \"1000\" takes 36. Bytes are counted
    // as characters.
    style.text_width = [size = style.font_size](std::string_view text) {
        return static_cast<double>(text.size()) * wide_char * size;
    };
    return style;
}

// The box a text takes, by the style's measure.
Box box_of(const Text& text, const Style& style) {
    // The measure must be set: calling an empty std::function throws. Styles made by measured()
    // have one.
    const double width = style.text_width(text.text);
    // x is the point the anchor names, so it has to be turned into a left edge: a text 36 wide
    // that ends at 50 starts at 14, and one centred on 50 starts at 32.
    const double left = text.anchor == Anchor::start    ? text.x
                        : text.anchor == Anchor::middle ? text.x - width / 2
                                                        : text.x - width;
    // From the baseline up by the ascent to the top: at size 12 the box begins 11.16 above y and
    // is 14.04 high.
    return {left, text.y - style.ascent * style.font_size, width,
            (style.ascent + style.descent) * style.font_size};
}

// The comparisons are strict, so two texts may share an edge without overlapping.
bool overlap(const Box& a, const Box& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

// Lines are level or upright; a line touches a box that its stroke reaches or borders.
bool touches(const Line& line, const Box& box) {
    // A stroke lies half on each side of its line. Unlike overlap(), this counts a shared edge as
    // a touch, and it takes the smaller and the larger end because a line may be given in either
    // direction.
    const double half = line.width / 2;
    return std::min(line.x1, line.x2) - half <= box.x + box.width &&
           std::max(line.x1, line.x2) + half >= box.x &&
           std::min(line.y1, line.y2) - half <= box.y + box.height &&
           std::max(line.y1, line.y2) + half >= box.y;
}

std::string shown(const Box& box) {
    return std::to_string(box.x) + "," + std::to_string(box.y) + " " + std::to_string(box.width) +
           "x" + std::to_string(box.height);
}

} // namespace

// Every text has a place of its own: clear of the others, of the axes and the grid, and
// inside the picture; and the frequency axis says it is logarithmic unless it has labels
// enough to show it.
TEST(SoundPictureLayout, TextsKeepClearOfEachOtherAndOfTheLines) {
    const std::vector<std::pair<const char*, SoundLine>> sounds = {
        {"five notes by 2", sound(5, 100, 2, 100, 0)},
        {"descending from 1600", sound(4, 1600, 2, 100, 0, 0, 0, 0, 0, 0)},
        {"a wave, twice", sound(3, 100, 2, 100, 0, 1, 2)},
        {"stagger", stagger_example()},
        {"beyond the speaker's range", sound(5, 2, 10)},
        {"one pitch", sound(6, 440, 1, 50, 50)},
        {"no notes", sound(0, 100, 2)},
        {"a long sound, looped", sound(32767, 100, 1.0001, 1, 0, 0, 3)},
    };
    // From roomy to cramped: with little width or height the layout has to drop or move texts, and
    // the rules below must hold all the same. Eight sounds, four sizes and labels on or off make
    // 64 layouts.
    const std::tuple<int, int> sizes[] = {{640, 320}, {240, 120}, {356, 110}, {169, 125}};
    for (const auto& [name, line] : sounds)
        for (const auto& [width, height] : sizes)
            for (bool label_notes : {false, true}) {
                SCOPED_TRACE(std::string(name) + " at " + std::to_string(width) + "x" +
                             std::to_string(height) + (label_notes ? ", notes labelled" : ""));
                const Style style = measured(width, height, label_notes);
                const Layout layout = layout_of(bars_of(line), style);
                // The pointers lead into layout.items, which is const and outlives both vectors.
                std::vector<std::pair<const Text*, Box>> texts;
                std::vector<const Line*> lines;
                for (const Item& item : layout.items) {
                    // Rectangles are passed over: a text may lie on a bar or a band, but not on a
                    // line.
                    if (const auto* text = std::get_if<Text>(&item))
                        texts.emplace_back(text, box_of(*text, style));
                    else if (const auto* drawn = std::get_if<Line>(&item))
                        lines.push_back(drawn);
                }
                std::size_t frequency_labels = 0;
                std::size_t in_the_plot = 0;
                bool says_logarithmic = false;
                for (std::size_t i = 0; i < texts.size(); ++i) {
                    const auto& [text, box] = texts[i];
                    SCOPED_TRACE(text->text + " at " + shown(box));
                    EXPECT_GE(box.x, 0);
                    EXPECT_GE(box.y, 0);
                    EXPECT_LE(box.x + box.width, width);
                    EXPECT_LE(box.y + box.height, height);
                    // Starts after i, so each pair is tested once and no text against itself.
                    for (std::size_t j = i + 1; j < texts.size(); ++j)
                        EXPECT_FALSE(overlap(box, texts[j].second)) << texts[j].first->text;
                    for (const Line* drawn : lines)
                        EXPECT_FALSE(touches(*drawn, box))
                            << "line " << drawn->x1 << "," << drawn->y1 << " " << drawn->x2 << ","
                            << drawn->y2;
                    // A frequency label is known by its place: it ends at its anchor and begins
                    // left of the plot. The comparison adds 0 or 1.
                    frequency_labels += text->anchor == Anchor::end && box.x < layout.plot.x;
                    in_the_plot += box.x > layout.plot.x && box.y > layout.plot.y &&
                                   box.y + box.height < layout.plot.y + layout.plot.height;
                    says_logarithmic |= text->text == "Hz (log)";
                }
                // With three labels the uneven steps can be seen; with fewer the unit itself has
                // to say it.
                EXPECT_TRUE(frequency_labels >= 3 || says_logarithmic) << frequency_labels;
                // A few wide notes of several pitches have room for their labels; one pitch is
                // labelled once.
                if (label_notes && width == 640 && line.num_notes > 0 && line.num_notes < 10) {
                    EXPECT_GE(in_the_plot, line.variance == 1 ? 1u : 2u)
                        << "the notes are labelled";
                }
            }
}

// With room, the axis shows several round numbers and needs no note that it is logarithmic.
TEST(SoundPictureLayout, ATallFrequencyAxisHasSeveralLabels) {
    // Notes are not labelled here, so 500, 1000 and 2000 must come from the axis although they are
    // pitches of the sound. 200 lies below the lowest note, 250.
    const Style style = measured(640, 320, false);
    std::set<std::string> texts;
    // The loop runs over a data member of a temporary, which keeps the whole Layout alive until
    // the loop ends. A function returning a reference to the items would not do so before C++23.
    for (const Item& item : layout_of(bars_of(sound(4, 250, 2)), style).items)
        if (const auto* text = std::get_if<Text>(&item))
            texts.insert(text->text);
    for (const char* label : {"Hz", "200", "500", "1000", "2000"})
        EXPECT_TRUE(texts.contains(label)) << label;
    EXPECT_FALSE(texts.contains("Hz (log)"));
}

// Bars thinner than a couple of pixels are gathered into pixel columns: each column holds,
// for each colour, one box from its first bar's left to its last bar's right and as high as
// its highest bar, drawn highest first and never outlined; together they cover exactly what
// the bars cover.
TEST(SoundPictureLayout, ThinBarsAreGatheredIntoPixelColumns) {
    // The first sound passes 20000 Hz at its thirtieth note, as 15000 * 1.01^29 is just above it,
    // and is silent from there on. In the third, 300 notes share less than 640 pixels and sound a
    // fifth of the time, so a bar is under half a pixel wide and columns between bars can stay
    // empty.
    const std::vector<std::pair<const char*, SoundLine>> sounds = {
        {"2000 notes, mostly silent", sound(2000, 15000, 1.01, 1, 0)},
        {"a wave of 900 notes, twice, out of range in the middle",
         sound(900, 8000, 1.01, 3, 1, 1, 2)},
        {"silences wider than the notes", sound(300, 200, 1.005, 1, 4)},
        {"stagger", sound(400, 100, 1.002, 1, 1, 2, 2, 2, 1.5)},
    };
    const Style style;
    for (const auto& [name, line] : sounds) {
        SCOPED_TRACE(name);
        const Bars bars = bars_of(line);
        const Layout layout = layout_of(bars, style);
        const double foot = layout.plot.y + layout.plot.height;
        // The colour a bar has when merged. A silent one takes the outline colour, since its pale
        // fill is meant for a box with an outline. Iterations count from 1, hence the subtraction:
        // 1 and 3 take the first shade, 2 the second.
        const auto colour_of = [&](const Bar& bar) {
            if (bar.silent)
                return style.silent_stroke;
            if (bar.stagger_iteration > 0)
                return style
                    .stagger_colours[static_cast<std::size_t>(bar.stagger_iteration - 1) % 2];
            return style.loop_colours[static_cast<std::size_t>(bar.pass) % 2];
        };
        // The columns: the boxes on the time line, in drawing order.
        std::vector<Rect> columns;
        for (const Item& item : layout.items)
            if (const auto* rect = std::get_if<Rect>(&item)) {
                EXPECT_FALSE(rect->dashed) << "no bar is outlined";
                // The bars' boxes are picked out by standing on the time line. The lower silent
                // band may stand there too, so it is excluded by its colour.
                if (rect->fill != style.silent_band &&
                    std::abs(rect->box.y + rect->box.height - foot) < 1e-9)
                    columns.push_back(*rect);
            }
        ASSERT_EQ(layout.bar_boxes.size(), bars.bars.size());
        // A box from 100.3 to 100.9 belongs to column 100.
        const auto column_of = [](const Box& box) { return std::floor(box.x); };
        // One box a colour in a column, and the columns no more than the plot is wide.
        std::set<std::pair<double, std::string>> parts;
        std::set<double> columns_drawn;
        for (const Rect& rect : columns) {
            // emplace reports false when the pair is already there, which would mean a second box
            // of one colour in the column.
            EXPECT_TRUE(parts.emplace(column_of(rect.box), rect.fill).second);
            columns_drawn.insert(column_of(rect.box));
        }
        // The plot need not begin or end on a whole pixel: one 10.2 wide from 0.9 reaches into the
        // 12 columns 0 to 11, so the bound is its width plus 2.
        EXPECT_LE(static_cast<double>(columns_drawn.size()), layout.plot.width + 2);
        const auto in_column = [](double column, const Box& bar) {
            // A bar that only borders on the column is not in it: one from 3.4 to 4.0 is in column
            // 3 and not in column 4.
            return bar.x < column + 1 && bar.x + bar.width > column;
        };
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const Box& box = columns[i].box;
            const double column = column_of(box);
            SCOPED_TRACE("column " + std::to_string(column));
            EXPECT_TRUE(columns[i].stroke.empty());
            EXPECT_LE(box.x + box.width, column + 1);
            if (i > 0 && column_of(columns[i - 1].box) == column) {
                // Drawn in this order, a lower box of another colour stays visible in front of the
                // higher one.
                EXPECT_LE(columns[i - 1].box.y, box.y) << "the higher first";
            }
            // Each edge is one of a bar's of its colour in the column.
            bool left = false, right = false, top = false;
            // Looks for bars that account for the box's three free edges, which may be three
            // different bars. This shows that the box is no larger than its bars; the loop after
            // this one shows that it is no smaller.
            for (std::size_t b = 0; b < bars.bars.size(); ++b) {
                const Box& bar = layout.bar_boxes[b];
                if (!in_column(column, bar) || colour_of(bars.bars[b]) != columns[i].fill)
                    continue;
                EXPECT_LT(bar.width, least_single_bar_width);
                // Edges are cut at the column's borders: a bar from 99.7 to 100.2 gives 99.7 to
                // 100 in column 99 and 100 to 100.2 in column 100. They are compared exactly,
                // without tolerance.
                left |= std::max(bar.x, column) == box.x;
                right |= std::min(bar.x + bar.width, column + 1) == box.x + box.width;
                top |= bar.y == box.y;
            }
            EXPECT_TRUE(left && right && top) << left << right << top;
        }
        // Each bar is covered in each column it reaches, in its colour.
        for (std::size_t b = 0; b < bars.bars.size(); ++b) {
            const Box& bar = layout.bar_boxes[b];
            // Visits each column the bar reaches, two for a bar that crosses a border.
            for (double column = std::floor(bar.x); column < bar.x + bar.width; ++column) {
                const bool covered =
                    std::any_of(columns.begin(), columns.end(), [&](const Rect& r) {
                        return r.fill == colour_of(bars.bars[b]) && column_of(r.box) == column &&
                               r.box.x <= std::max(bar.x, column) &&
                               r.box.x + r.box.width >= std::min(bar.x + bar.width, column + 1) &&
                               r.box.y <= bar.y;
                    });
                EXPECT_TRUE(covered) << "bar " << b << " in column " << column;
            }
        }
    }
}

// Where a playing sound has come to: a line across the plot at the time, over the note that
// sounds then, drawn again brighter; in a pause or on a silent note the line alone; nothing
// outside the bars.
TEST(SoundPicturePlayhead, MarksTheTimeAndTheSoundingNote) {
    // Notes of 30 ms and pauses of 10 ms: the first note is below the speaker's range.
    const Bars bars = bars_of(sound(3, 5, 10));
    // The pitches are 5, 50 and 500 Hz, and only the first is below 20. The cases below count on
    // that.
    ASSERT_EQ(bars.bars.size(), 3u);
    ASSERT_TRUE(bars.bars[0].silent);
    const Style style;
    const Layout layout = layout_of(bars, style);
    struct Case {
        double seconds;
        int note; // lit, or -1 for none
    };
    // In milliseconds the notes run from 0 to 30, 40 to 70 and 80 to 110. So 0 and 15 fall on the
    // silent note, 35 in a pause, 50 and 85 on notes 1 and 2, and 120 is the very end, where the
    // line still shows.
    for (const auto [seconds, note] : {Case{0, -1}, Case{0.015, -1}, Case{0.035, -1}, Case{0.05, 1},
                                       Case{0.085, 2}, Case{0.12, -1}}) {
        SCOPED_TRACE(seconds);
        const std::vector<Item> items = playhead_of(layout, bars, seconds, style);
        ASSERT_EQ(items.size(), note < 0 ? 1u : 2u);
        // The line is the last item, so that it is painted over the lit note.
        const auto* line = std::get_if<Line>(&items.back());
        ASSERT_NE(line, nullptr);
        const double x = layout.plot.x + seconds / bars.duration * layout.plot.width;
        EXPECT_DOUBLE_EQ(line->x1, x);
        EXPECT_DOUBLE_EQ(line->x2, x);
        EXPECT_EQ(std::make_pair(line->y1, line->y2),
                  std::make_pair(layout.plot.y, layout.plot.y + layout.plot.height));
        EXPECT_EQ(line->colour, style.playhead);
        if (note < 0)
            continue;
        const auto* lit = std::get_if<Rect>(&items.front());
        ASSERT_NE(lit, nullptr);
        const Box& box = layout.bar_boxes[static_cast<std::size_t>(note)];
        EXPECT_EQ(std::make_tuple(lit->box.x, lit->box.y, lit->box.width, lit->box.height),
                  std::make_tuple(box.x, box.y, box.width, box.height));
        // Brighter than its colour: no channel darker, and one at least lighter.
        const auto channels = [](const std::string& colour) {
            unsigned r = 0, g = 0, b = 0;
            std::sscanf(colour.c_str(), "#%2x%2x%2x", &r, &g, &b);
            return std::array<unsigned, 3>{r, g, b};
        };
        const auto drawn = channels(bar_fill(bars.bars[static_cast<std::size_t>(note)], style));
        const auto brighter = channels(lit->fill);
        // Both lit notes belong to loop pass 0, whose #2456b4 is 36, 86, 180 and becomes 54, 129,
        // 255. A colour with every channel at 0 or 255 would not change.
        EXPECT_NE(drawn, brighter);
        for (std::size_t c = 0; c < 3; ++c)
            EXPECT_GE(brighter[c], drawn[c]);
    }
    // NaN fails every ordered comparison, so it has to be refused explicitly and not slip through
    // as neither too early nor too late.
    for (const double outside : {-0.001, bars.duration + 0.001, std::nan("")})
        EXPECT_TRUE(playhead_of(layout, bars, outside, style).empty()) << outside;
}

TEST(SoundPictureSvg, IsADocumentQtDraws) {
    Style style;
    // The ampersand would break the XML if it were written as it is, so this name tests the
    // escaping as well.
    style.font_family = "Liberation Sans & co";
    const Layout layout = layout_of(bars_of(stagger_example()), style);
    const std::string svg = svg_of(layout);
    QSvgRenderer renderer(QByteArray::fromStdString(svg));
    ASSERT_TRUE(renderer.isValid()) << svg;
    // The size comes from the style's default width and height, read back by Qt from the document.
    EXPECT_EQ(renderer.defaultSize(), QSize(640, 320));
    EXPECT_NE(svg.find("font-family=\"Liberation Sans &amp; co\""), std::string::npos);
    // Every item and the background.
    std::size_t elements = 0;
    // Counts opening tags, going on one character after each hit. One element for each item and
    // one rectangle for the background make the sum.
    for (const char* tag : {"<rect", "<line", "<text"})
        for (auto at = svg.find(tag); at != std::string::npos; at = svg.find(tag, at + 1))
            ++elements;
    EXPECT_EQ(elements, layout.items.size() + 1);
}
