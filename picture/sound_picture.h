#pragma once

// A picture of a sound as it will play: its notes as bars on a time line, higher for a higher
// pitch on a logarithmic frequency axis. The bars come from the note schedule the synthesizer
// plays, so the picture and the sound cannot disagree. No Qt: the same layout is written as
// SVG here and painted by the editor's window.

#include "model/sound_line.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tonbrix::picture {

// One note as drawn.
struct Bar {
    double start = 0;  // seconds from the start of the sound
    double length = 0; // seconds the note sounds; its pause follows
    double pause = 0;  // seconds of silence after it
    // As the schedule asks for it; what sounds is the nearest pitch of the speaker's timer,
    // too close to it to tell apart in a picture.
    double frequency = 0;
    // Outside the speaker's 20-20000 Hz, or not a finite number.
    bool silent = false;
    // Loop pass 0, 1, ... then the stagger iterations; and which stagger iteration (1, 2, ...;
    // 0 for a loop pass).
    std::int64_t pass = 0;
    std::int64_t stagger_iteration = 0;
};

// A long sound is drawn from its first notes only: all the notes of one pass at the most.
inline constexpr std::size_t default_max_bars = 32767;

struct Bars {
    std::vector<Bar> bars;       // the first notes of the sound, at most the number asked for
    std::int64_t note_count = 0; // the notes of the whole sound
    double duration = 0;         // seconds that the bars take, their pauses included
};

Bars bars_of(const SoundLine& sound, std::size_t max_bars = default_max_bars);

enum class TimeUnit { seconds, milliseconds };

// Sizes are in pixels; colours are "#rrggbb".
struct Style {
    int width = 640;
    int height = 320;
    double font_size = 12;
    std::string font_family = "DejaVu Sans, sans-serif";
    // The width in pixels of a text in the font at its size, as the painter will draw it;
    // when empty, an estimate for a sans-serif face.
    std::function<double(std::string_view)> text_width;
    // How far the font reaches above and below the baseline, as shares of its size.
    double ascent = 0.93;
    double descent = 0.24;
    TimeUnit time_unit = TimeUnit::seconds;
    bool legend = true;
    bool label_notes = false; // each bar's frequency above it, where there is room
    std::string background = "#ffffff";
    std::string ink = "#1c1c28"; // axes and texts
    std::string grid = "#e4e4ec";
    // Loop passes alternate between two shades, and so do stagger iterations.
    std::array<std::string, 2> loop_colours = {"#2456b4", "#7ea3e6"};
    std::array<std::string, 2> stagger_colours = {"#c85a12", "#f0a25a"};
    std::string silent_fill = "#eeeef2";
    std::string silent_stroke = "#8c8c9a";
    std::string silent_band = "#f4f4f7"; // the frequencies the speaker cannot play
    std::string playhead = "#d01c30";    // where a sound that plays has come to
};

// What a picture is drawn from: boxes, lines and texts in drawing order, in pixels from the
// top left corner.
struct Box {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

struct Rect {
    Box box;
    std::string fill;
    std::string stroke; // none when empty
    bool dashed = false;
};

struct Line {
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
    std::string colour;
    double width = 1;
};

enum class Anchor { start, middle, end };

struct Text {
    double x = 0;
    double y = 0; // the baseline
    std::string text;
    std::string colour;
    Anchor anchor = Anchor::start;
};

using Item = std::variant<Rect, Line, Text>;

struct Layout {
    int width = 0;
    int height = 0;
    double font_size = 0;
    std::string font_family;
    std::string background;
    Box plot; // the area inside the axes
    std::vector<Item> items;
    std::vector<Box> bar_boxes; // the box of each bar, in the order of the bars
};

// Bars narrower than this, in pixels, are drawn merged a pixel column at a time: in each
// column, one box for the bars of each colour there, from the column's first bar to its
// last and as high as the highest; silent ones filled in the silent notes' outline colour.
// Thousands of notes then cost no more to paint than the columns they cover.
inline constexpr double least_single_bar_width = 2;

// Texts are placed by their boxes (the text's width by style.text_width, and the font's
// ascent and descent): no two overlap, and none touches an axis or a grid line, which
// breaks off around a text in the plot.
Layout layout_of(const Bars& bars, const Style& style = {});

// The colour a bar is filled with when it is drawn alone.
const std::string& bar_fill(const Bar& bar, const Style& style);

// Drawn over the layout of the bars while the sound plays, the time in seconds from its start:
// the note that sounds then, brighter, and a line across the plot where the time lies. Nothing
// beyond the bars drawn, or before their start.
std::vector<Item> playhead_of(const Layout& layout, const Bars& bars, double seconds,
                              const Style& style = {});

// A standalone SVG document of the layout.
std::string svg_of(const Layout& layout);

} // namespace tonbrix::picture
