/*
 * Turns a finished layout into the text of one SVG document, appended piece by piece to a single
 * string. The root element, a background rectangle and a group that carries the font for the texts
 * come first; then a visitor writes one element for each item in the layout's order, so that later
 * items paint over earlier ones. Texts and attribute values are escaped and numbers are rounded to
 * two decimals on the way out.
 */
#include "picture/sound_picture.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace tonbrix::picture {

namespace {

// Two decimals are finer than any screen; to_chars writes them the same in every locale.
std::string number(double value) {
    // Room for a sign, 28 digits, the point and two decimals. The error code of to_chars is not
    // read, so values must stay within that.
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
    std::string_view written(text, static_cast<std::size_t>(end.ptr - text));
    // 12.50 as 12.5, 3.00 as 3.
    while (written.ends_with('0'))
        written.remove_suffix(1);
    // A finite value was written with its point, so the zeros removed above are decimals: 100
    // becomes 100.00, then "100.", then 100.
    if (written.ends_with('.'))
        written.remove_suffix(1);
    // -0.004 is written as -0.00 and stripped to "-0".
    return written == "-0" ? "0" : std::string(written);
}

// A single quote needs no escape because attributes are written in double quotes. Bytes beyond
// ASCII pass unchanged, which keeps UTF-8 text whole.
std::string escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Appended: GCC 12 at -O3 warns falsely (-Wrestrict) on " " + text.
std::string attribute(std::string_view name, const std::string& value) {
    std::string text = " ";
    text.append(name).append("=\"").append(escaped(value)).append("\"");
    return text;
}

std::string attribute(std::string_view name, double value) {
    return attribute(name, number(value));
}

// As written: boxes that share an edge keep sharing it.
double written(double value) {
    return std::round(value * 100) / 100;
}

// The operators are const and still append, because out is a reference; the string must outlive
// the writer.
struct Writer {
    std::string& out;

    void operator()(const Rect& rect) const {
        const Box& box = rect.box;
        const double x = written(box.x);
        const double y = written(box.y);
        // Sizes are differences of rounded edges. A box from 0.004 to 1.006 ends at 1.01, where
        // its neighbour starts; its own width rounded to 1.00 would leave a gap.
        out += "  <rect" + attribute("x", x) + attribute("y", y) +
               attribute("width", written(box.x + box.width) - x) +
               attribute("height", written(box.y + box.height) - y) + attribute("fill", rect.fill);
        // Without a stroke, dashed has no effect.
        if (!rect.stroke.empty()) {
            out += attribute("stroke", rect.stroke) + attribute("stroke-width", 1.0);
            if (rect.dashed)
                out += attribute("stroke-dasharray", std::string("3 2"));
        }
        out += "/>\n";
    }

    void operator()(const Line& line) const {
        out += "  <line" + attribute("x1", line.x1) + attribute("y1", line.y1) +
               attribute("x2", line.x2) + attribute("y2", line.y2) +
               attribute("stroke", line.colour) + attribute("stroke-width", line.width) + "/>\n";
    }

    void operator()(const Text& text) const {
        // Indexed by the enumerator's value, so the names must keep the order of Anchor.
        static constexpr const char* anchors[] = {"start", "middle", "end"};
        out += "  <text" + attribute("x", text.x) + attribute("y", text.y) +
               attribute("fill", text.colour) +
               attribute("text-anchor", std::string(anchors[static_cast<int>(text.anchor)])) + ">" +
               escaped(text.text) + "</text>\n";
    }
};

} // namespace

std::string svg_of(const Layout& layout) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.2\" baseProfile=\"tiny\"" +
           attribute("width", layout.width) + attribute("height", layout.height) +
           attribute("viewBox", "0 0 " + number(layout.width) + " " + number(layout.height)) +
           ">\n";
    out += "  <rect" + attribute("width", layout.width) + attribute("height", layout.height) +
           attribute("fill", layout.background) + "/>\n";
    out += "  <g" + attribute("font-family", layout.font_family) +
           attribute("font-size", layout.font_size) + ">\n";
    const Writer writer{out};
    for (const Item& item : layout.items)
        std::visit(writer, item);
    out += "  </g>\n</svg>\n";
    return out;
}

} // namespace tonbrix::picture
