// Writes a help page from its template: where the template marks a diagram with
// <rect id="diagram" x=".." y=".." width=".." height=".."/>, the picture of the example sound
// is drawn in, in the page's type, each note labelled with its frequency where there is room
// (labels="none" on the marker leaves them out). A page without an example is copied as it is.
// Its texts are measured in the type as the help window will draw it, by Qt's fonts.
//
//   make_help_page TEMPLATE.svg OUT.svg [EXAMPLE.tnf]
#include "files/read_file.h"
#include "files/replace_file.h"
#include "model/sound_file.h"
#include "picture/sound_picture.h"
#include "toolfolder/tool_program.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QStringList>

#include <charconv>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

using namespace tonbrix;

namespace {

constexpr std::string_view program = "make_help_page";

// Written the same in every locale.
std::string number(double value) {
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

struct Place {
    std::size_t begin = 0, end = 0; // the marker's text in the template
    double x = 0, y = 0;
    int width = 0, height = 0;
    bool note_labels = true;
};

std::optional<double> attribute(std::string_view element, const std::string& name) {
    const std::string opening = " " + name + "=\"";
    const std::size_t start = element.find(opening);
    if (start == std::string_view::npos)
        return std::nullopt;
    const std::size_t begin = start + opening.size();
    const std::size_t end = element.find('"', begin);
    if (end == std::string_view::npos)
        return std::nullopt;
    double value = 0;
    const auto [stop, error] = std::from_chars(element.data() + begin, element.data() + end, value);
    if (error != std::errc() || stop != element.data() + end)
        return std::nullopt;
    return value;
}

std::optional<Place> diagram_place(const std::string& page) {
    const std::size_t id = page.find(" id=\"diagram\"");
    if (id == std::string::npos)
        return std::nullopt;
    const std::size_t begin = page.rfind('<', id);
    const std::size_t end = page.find("/>", id);
    if (begin == std::string::npos || end == std::string::npos ||
        page.compare(begin, 5, "<rect") != 0)
        return std::nullopt;
    const std::string_view element(page.data() + begin, end + 2 - begin);
    const auto x = attribute(element, "x"), y = attribute(element, "y");
    const auto width = attribute(element, "width"), height = attribute(element, "height");
    if (!x || !y || !width || !height)
        return std::nullopt;
    return Place{begin,
                 end + 2,
                 *x,
                 *y,
                 static_cast<int>(*width),
                 static_cast<int>(*height),
                 element.find(" labels=\"none\"") == std::string_view::npos};
}

// Qt's SVG renderer draws a text in a font of 100 pixels, scaled to its size: measured so,
// the widths are the ones drawn, free of the rounding of small sizes.
constexpr double measured_size = 100;

void measure_as_drawn(picture::Style& style) {
    QFont font;
    QStringList families;
    for (const QString& family : QString::fromStdString(style.font_family).split(QLatin1Char(',')))
        families << family.trimmed();
    font.setFamilies(families);
    font.setPixelSize(static_cast<int>(measured_size));
    const QFontMetricsF metrics(font);
    const double scale = style.font_size / measured_size;
    style.text_width = [metrics, scale](std::string_view text) {
        return metrics.horizontalAdvance(
                   QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))) *
               scale;
    };
    style.ascent = metrics.ascent() / measured_size;
    style.descent = metrics.descent() / measured_size;
}

// The picture's content without its document element, moved to its place on the page. It
// is drawn without a background, so the page stays transparent.
std::string diagram(const SoundLine& sound, const Place& place) {
    picture::Style style;
    style.width = place.width;
    style.height = place.height;
    style.font_size = 12; // the pages' body text
    style.font_family = "DejaVu Sans, sans-serif";
    measure_as_drawn(style);
    style.time_unit = picture::TimeUnit::milliseconds;
    style.label_notes = place.note_labels;
    style.background = "none";
    const std::string svg = picture::svg_of(picture::layout_of(picture::bars_of(sound), style));
    const std::size_t root = svg.find("<svg");
    const std::size_t body = svg.find('>', root) + 1;
    const std::size_t end = svg.rfind("</svg>");
    return "<g id=\"diagram\" transform=\"translate(" + number(place.x) + "," + number(place.y) +
           ")\">" + svg.substr(body, end - body) + "</g>";
}

// Qt's notes on its set-up (a runtime folder missing, say) are not failures of the page.
void quiet_qt(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        report_failure(program, message.toStdString());
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 3 && argc != 4)
        return report_failure(program, "usage: make_help_page TEMPLATE.svg OUT.svg [EXAMPLE.tnf]");
    // Fonts without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quiet_qt);
    const QGuiApplication fonts(argc, argv);
    const std::string template_path = argv[1], out = argv[2];
    const Result<std::string> page = read_small_file(template_path, 1024 * 1024);
    if (!page)
        return report_failure(program, "cannot read the page: " + page.error());
    std::string text = *page;
    if (argc == 4) {
        const Result<SoundLine> sound = read_sound(argv[3]);
        if (!sound)
            return report_failure(program, "cannot read the example " + std::string(argv[3]) +
                                               ": " + sound.error());
        const std::optional<Place> place = diagram_place(text);
        if (!place)
            return report_failure(program,
                                  "the page " + template_path + " marks no place for its diagram");
        text.replace(place->begin, place->end - place->begin, diagram(*sound, *place));
    }
    if (const Status written = write_file_atomically(out, text, Durability::unsynced); !written)
        return report_failure(program, "cannot write the page: " + written.error());
    return 0;
}
