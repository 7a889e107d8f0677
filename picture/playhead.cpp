/*
 * Builds the items painted over a finished layout while its sound plays. The time picks a bar by
 * binary search, the bar's index picks its box, and the time's share of the duration places the
 * line, so the layout must have been made from these same bars. The line comes last, over the lit
 * note.
 */
#include "picture/sound_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tonbrix::picture {

namespace {

// The colour lit: each channel half as strong again, at most full.
std::string brighter(const std::string& colour) {
    unsigned red = 0;
    unsigned green = 0;
    unsigned blue = 0;
    if (std::sscanf(colour.c_str(), "#%2x%2x%2x", &red, &green, &blue) != 3)
        return colour;
    // In whole numbers: 36 becomes 54, while 180 would become 270 and stops at 255.
    const auto lit = [](unsigned channel) { return std::min(255u, channel * 3 / 2); };
    char lit_colour[8];
    std::snprintf(lit_colour, sizeof lit_colour, "#%02x%02x%02x", lit(red), lit(green), lit(blue));
    return lit_colour;
}

} // namespace

std::vector<Item> playhead_of(const Layout& layout, const Bars& bars, double seconds,
                              const Style& style) {
    // Written as negations so that NaN is turned away too, and a zero duration before it divides.
    if (!(seconds >= 0) || !(bars.duration > 0) || seconds > bars.duration ||
        layout.bar_boxes.size() != bars.bars.size())
        return {};
    std::vector<Item> items;
    // The last note begun by then; it sounds unless its pause has come.
    const auto after =
        std::upper_bound(bars.bars.begin(), bars.bars.end(), seconds,
                         [](double time, const Bar& bar) { return time < bar.start; });
    if (after != bars.bars.begin()) {
        const Bar& bar = *(after - 1);
        if (!bar.silent && seconds < bar.start + bar.length)
            items.emplace_back(
                Rect{layout.bar_boxes[static_cast<std::size_t>(after - 1 - bars.bars.begin())],
                     brighter(bar_fill(bar, style)),
                     {},
                     false});
    }
    const Box& plot = layout.plot;
    const double x = plot.x + seconds / bars.duration * plot.width;
    items.emplace_back(Line{x, plot.y, x, plot.y + plot.height, style.playhead, 2});
    return items;
}

} // namespace tonbrix::picture
