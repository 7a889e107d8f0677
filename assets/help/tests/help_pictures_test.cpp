// The help pictures as a person sees them: one type size for the pages' body text and one for
// their headings, every line inside its page and above the lower edge of the page area, each
// diagram clear of the text, drawing the notes its example sound plays, its texts clear of
// each other and of its lines, and each sidebar label under the hotspot that takes its clicks.
#include "model/number_text.h"
#include "model/sound_file.h"
#include "picture/sound_picture.h"
#include "qtpath/qt_path.h"
#include "synth/note_schedule.h"

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTest>
#include <QXmlStreamReader>

#include <algorithm>
#include <limits>
#include <set>
#include <vector>

using namespace tonbrix;

namespace {

const QString sources = QStringLiteral(TONBRIX_HELP_SOURCES);
const QString made_pages = QStringLiteral(TONBRIX_HELP_PAGES);

// The page area is 406 pixels high and shows a page from 9 pixels down: below that, a page's
// ink is never seen.
constexpr int visible_page_height = 406 - 9;

struct Text {
    QString id, content, family, fill, style, anchor;
    double x = 0, y = 0, size = 0;
    bool bold = false;
    bool in_diagram = false;
};

struct Rect {
    QRectF box;
    QString fill;
};

struct Line {
    QLineF line;
    double width = 1;
};

// The texts and the diagram's rectangles and lines of an SVG picture, with what they inherit
// from the groups around them (the type, and the diagram's translation).
struct Picture {
    std::vector<Text> texts;
    std::vector<Rect> diagram_rects;
    std::vector<Line> diagram_lines;
};

Picture picture_of(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    struct Inherited {
        QString family, size, weight;
        QPointF offset;
        bool in_diagram = false;
    };
    std::vector<Inherited> stack{{}};
    Picture picture;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            stack.pop_back();
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        Inherited here = stack.back();
        for (auto [name, field] : {std::pair{"font-family", &here.family},
                                   {"font-size", &here.size},
                                   {"font-weight", &here.weight}})
            if (a.hasAttribute(name))
                *field = a.value(name).toString();
        const QRegularExpressionMatch translate =
            QRegularExpression(QStringLiteral("translate\\(([-0-9.]+),([-0-9.]+)\\)"))
                .match(a.value("transform"));
        if (translate.hasMatch())
            here.offset +=
                QPointF(translate.captured(1).toDouble(), translate.captured(2).toDouble());
        here.in_diagram |= a.value("id") == QLatin1String("diagram");
        const auto number = [&](const char* name) { return a.value(name).toDouble(); };
        if (xml.name() == QLatin1String("text")) {
            picture.texts.push_back(
                {a.value("id").toString(), QString(), here.family, a.value("fill").toString(),
                 a.value("font-style").toString(), a.value("text-anchor").toString(),
                 number("x") + here.offset.x(), number("y") + here.offset.y(), here.size.toDouble(),
                 here.weight == QLatin1String("bold"), here.in_diagram});
            picture.texts.back().content = xml.readElementText();
            continue; // its end element is read
        }
        if (xml.name() == QLatin1String("rect") && here.in_diagram)
            picture.diagram_rects.push_back(
                {QRectF(number("x"), number("y"), number("width"), number("height"))
                     .translated(here.offset),
                 a.value("fill").toString()});
        if (xml.name() == QLatin1String("line") && here.in_diagram)
            picture.diagram_lines.push_back(
                {QLineF(number("x1"), number("y1"), number("x2"), number("y2"))
                     .translated(here.offset),
                 a.hasAttribute("stroke-width") ? number("stroke-width") : 1.0});
        stack.push_back(here);
    }
    if (xml.hasError())
        qFatal("%s: %s", qPrintable(path), qPrintable(xml.errorString()));
    return picture;
}

QImage rendered(QSvgRenderer& svg, QSize size) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    svg.render(&painter);
    return image;
}

// Each store page and the example sound its diagram shows, if it has one.
struct Page {
    QString name, example;
};

std::vector<Page> pages() {
    std::vector<Page> pages;
    for (const QString& entry : QStringLiteral(TONBRIX_HELP_PAGE_EXAMPLES).split(',')) {
        const QStringList parts = entry.split(':');
        pages.push_back({parts[0], parts[1]});
    }
    return pages;
}

QString page_path(const Page& page) {
    return made_pages + QStringLiteral("/page_%1.svg").arg(page.name);
}

QString template_path(const Page& page) {
    return sources + QStringLiteral("/pages/page_%1.svg").arg(page.name);
}

QString example_path(const Page& page) {
    return sources + QStringLiteral("/examples/%1.tnf").arg(page.example);
}

void add_diagram_pages() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("template_file");
    QTest::addColumn<QString>("example");
    for (const Page& page : pages())
        if (!page.example.isEmpty())
            QTest::newRow(qPrintable(page.name))
                << page_path(page) << template_path(page) << example_path(page);
}

// The bars of a diagram: the rectangles in the colours of the notes that stand on the time
// line (the legend's swatches, in the same colours, stand higher).
std::vector<Rect> bars_of(const Picture& page) {
    const picture::Style style;
    std::set<QString> note_colours;
    for (const auto& colours : {style.loop_colours, style.stagger_colours})
        for (const std::string& colour : colours)
            note_colours.insert(QString::fromStdString(colour));
    note_colours.insert(QString::fromStdString(style.silent_fill));
    std::vector<Rect> coloured;
    double foot = 0;
    for (const Rect& rect : page.diagram_rects)
        if (note_colours.count(rect.fill)) {
            coloured.push_back(rect);
            foot = std::max(foot, rect.box.bottom());
        }
    std::erase_if(coloured, [&](const Rect& r) { return std::abs(r.box.bottom() - foot) > 0.01; });
    return coloured;
}

std::vector<synth::Note> notes_of(const QString& example) {
    const Result<SoundLine> sound = read_sound(std_path(example));
    if (!sound)
        qFatal("%s: %s", qPrintable(example), sound.error().c_str());
    synth::NoteSchedule schedule(*sound);
    std::vector<synth::Note> notes;
    while (const auto note = schedule.next())
        notes.push_back(*note);
    return notes;
}

// The box a text takes as Qt's SVG renderer draws it: in a font of 100 pixels, scaled to the
// text's size; from the font's ascent above the baseline to its descent below it.
QRectF box_of(const Text& text) {
    QFont font;
    QStringList families;
    for (const QString& family : text.family.split(QLatin1Char(',')))
        families << family.trimmed();
    font.setFamilies(families);
    font.setPixelSize(100);
    const QFontMetricsF metrics(font);
    const double scale = text.size / 100;
    const double width = metrics.horizontalAdvance(text.content) * scale;
    const double left = text.anchor == QLatin1String("middle") ? text.x - width / 2
                        : text.anchor == QLatin1String("end")  ? text.x - width
                                                               : text.x;
    return QRectF(left, text.y - metrics.ascent() * scale, width,
                  (metrics.ascent() + metrics.descent()) * scale);
}

// A line's stroke, as a box: the lines of a diagram are level or upright.
QRectF stroke_of(const Line& line) {
    const double half = line.width / 2;
    return QRectF(line.line.p1(), line.line.p2()).normalized().adjusted(-half, -half, half, half);
}

// Whether two boxes share any point, their edges included.
bool meet(const QRectF& a, const QRectF& b) {
    return a.left() <= b.right() && b.left() <= a.right() && a.top() <= b.bottom() &&
           b.top() <= a.bottom();
}

QString shown(const Text& text, const QRectF& box) {
    return QStringLiteral("\"%1\" at %2,%3 %4x%5")
        .arg(text.content)
        .arg(box.x())
        .arg(box.y())
        .arg(box.width())
        .arg(box.height());
}

bool is_number(const QString& text) {
    return QRegularExpression(QStringLiteral("^[0-9.]+$")).match(text).hasMatch();
}

// The hotspots over the sidebar (in twips, in the frame) and the labels they lie over.
struct Spot {
    const char* label;
    QRect twips;
};
const Spot hotspots[] = {
    {"title", {465, 105, 3240, 540}},
    {"tonbrix", {0, 1065, 1095, 495}},
    {"archive_wizard", {60, 1785, 2115, 300}},
    {"starting_frequency", {375, 3555, 1935, 210}},
    {"number_of_notes", {360, 3855, 1935, 210}},
    {"variance_factor", {375, 4110, 1815, 240}},
    {"delay", {375, 4410, 975, 210}},
    {"pause", {360, 4695, 975, 225}},
    {"ascend", {420, 4980, 840, 225}},
    {"descend", {405, 5265, 900, 255}},
    {"number_of_iterations", {390, 6390, 2115, 225}},
    {"wave", {390, 6645, 675, 255}},
    {"stagger", {405, 6945, 810, 270}},
    {"normal", {390, 7260, 870, 240}},
};

} // namespace

class HelpPicturesTest : public QObject {
    Q_OBJECT

private slots:
    // Headings are bold, body text, the diagrams' included, is not; each has one size and one
    // face on every page.
    void pagesUseOneSizeForBodyTextAndOneForHeadings() {
        std::set<double> heading_sizes, body_sizes;
        std::set<QString> families;
        QCOMPARE(pages().size(), std::size_t{10});
        for (const Page& page : pages()) {
            const std::vector<Text> texts = picture_of(page_path(page)).texts;
            QVERIFY2(!texts.empty() && texts.front().bold, qPrintable(page.name)); // its heading
            for (const Text& text : texts) {
                (text.bold ? heading_sizes : body_sizes).insert(text.size);
                families.insert(text.family);
            }
        }
        QCOMPARE(heading_sizes.size(), std::size_t{1});
        QCOMPARE(body_sizes.size(), std::size_t{1});
        QCOMPARE(families.size(), std::size_t{1});
        QVERIFY(*heading_sizes.begin() > *body_sizes.begin());
    }

    // Drawn with room around it, a page shows no ink beyond its right edge (less a margin)
    // nor below what the page area shows of it.
    void pageTextFitsWhereItIsSeen_data() {
        QTest::addColumn<QString>("path");
        for (const Page& page : pages())
            QTest::newRow(qPrintable(page.name)) << page_path(page);
    }
    void pageTextFitsWhereItIsSeen() {
        QFETCH(QString, path);
        QSvgRenderer page(path);
        QVERIFY(page.isValid());
        const QSize size = page.defaultSize();
        const QSize room = size + QSize(200, 200);
        page.setViewBox(QRect(QPoint(0, 0), room));
        const QImage image = rendered(page, room);
        const int right = size.width() - 3, bottom = std::min(size.height(), visible_page_height);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 0 && (x >= right || y >= bottom))
                    QFAIL(qPrintable(QStringLiteral("ink at %1,%2 beyond %3,%4")
                                         .arg(x)
                                         .arg(y)
                                         .arg(right)
                                         .arg(bottom)));
    }

    // The page's own text leaves the place of its diagram empty.
    void diagramsLieClearOfTheText_data() { add_diagram_pages(); }
    void diagramsLieClearOfTheText() {
        QFETCH(QString, template_file);
        QSvgRenderer page(template_file);
        QVERIFY(page.elementExists(QStringLiteral("diagram")));
        const QRect place = page.boundsOnElement(QStringLiteral("diagram")).toAlignedRect();
        const QImage image = rendered(page, page.defaultSize());
        for (int y = place.top(); y <= place.bottom(); ++y)
            for (int x = place.left(); x <= place.right(); ++x)
                if (image.valid(x, y) && qAlpha(image.pixel(x, y)) > 0)
                    QFAIL(qPrintable(QStringLiteral("text at %1,%2").arg(x).arg(y)));
    }

    // The diagram's bars are the notes the example plays: as many, in order, as long as each
    // note and as far apart as its pause, higher for a higher note, one colour a pass; and
    // each shows on the drawn page in its colour.
    void diagramsShowTheirExamples_data() { add_diagram_pages(); }
    void diagramsShowTheirExamples() {
        QFETCH(QString, page);
        QFETCH(QString, example);
        const std::vector<synth::Note> notes = notes_of(example);
        std::vector<Rect> bars = bars_of(picture_of(page));
        QCOMPARE(bars.size(), notes.size());
        QVERIFY(notes.size() >= 3);
        QVERIFY(std::is_sorted(bars.begin(), bars.end(), [](const Rect& a, const Rect& b) {
            return a.box.left() < b.box.left();
        }));
        // Pixels per sample, from the whole: each bar and gap follows it to a pixel.
        const auto samples = [](const synth::Note& n) { return n.sound_samples + n.pause_samples; };
        std::int64_t total = 0;
        for (const synth::Note& note : notes)
            total += samples(note);
        const double scale = (bars.back().box.left() - bars.front().box.left()) /
                             static_cast<double>(total - samples(notes.back()));
        for (std::size_t i = 0; i < notes.size(); ++i) {
            QVERIFY(std::abs(bars[i].box.width() -
                             static_cast<double>(notes[i].sound_samples) * scale) < 1);
            if (i + 1 < notes.size())
                QVERIFY(std::abs(bars[i + 1].box.left() - bars[i].box.left() -
                                 static_cast<double>(samples(notes[i])) * scale) < 1);
            for (std::size_t j = 0; j < notes.size(); ++j) {
                const double higher = notes[i].frequency - notes[j].frequency;
                const double taller = bars[i].box.height() - bars[j].box.height();
                QVERIFY2(higher > 0   ? taller > 0.5
                         : higher < 0 ? taller < -0.5
                                      : taller == 0,
                         qPrintable(QStringLiteral("notes %1 and %2").arg(i).arg(j)));
                // One colour a pass; the next pass is told apart from it.
                if (notes[i].pass == notes[j].pass || notes[i].pass + 1 == notes[j].pass)
                    QCOMPARE(bars[i].fill == bars[j].fill, notes[i].pass == notes[j].pass);
            }
        }
        QSvgRenderer svg(page);
        const QImage image = rendered(svg, svg.defaultSize());
        for (const Rect& bar : bars)
            QCOMPARE(image.pixelColor(bar.box.center().toPoint()), QColor(bar.fill));
    }

    // The numbers the diagram writes over its notes are the ones the page's text quotes, and
    // a diagram with labels labels several notes.
    void pageTextQuotesTheDiagramsNotes_data() { add_diagram_pages(); }
    void pageTextQuotesTheDiagramsNotes() {
        QFETCH(QString, page);
        QFETCH(QString, template_file);
        const Picture picture = picture_of(page);
        const std::vector<Rect> bars = bars_of(picture);
        QString page_text;
        for (const Text& text : picture.texts)
            if (!text.in_diagram)
                page_text += text.content + QLatin1Char(' ');
        const QStringList quoted =
            page_text.replace(QChar(0xa0), QLatin1Char(' ')).split(QRegularExpression("[^0-9.]+"));
        int labels = 0;
        for (const Text& label : picture.texts) {
            const QRectF box = box_of(label);
            const bool over_a_bar = std::any_of(bars.begin(), bars.end(), [&](const Rect& bar) {
                return box.bottom() <= bar.box.top() && box.left() < bar.box.right() &&
                       bar.box.left() < box.right();
            });
            if (label.in_diagram && over_a_bar && is_number(label.content)) {
                QVERIFY2(quoted.contains(label.content), qPrintable(label.content));
                ++labels;
            }
        }
        QFile marker(template_file);
        QVERIFY(marker.open(QIODevice::ReadOnly));
        if (!marker.readAll().contains("labels=\"none\""))
            QVERIFY2(labels >= 2, qPrintable(QString::number(labels)));
    }

    // Each text of a diagram can be read: no two overlap, none touches an axis, a tick or a
    // grid line, and the frequency axis either shows several labelled round numbers or says
    // that it is logarithmic.
    void diagramTextsKeepClear_data() { add_diagram_pages(); }
    void diagramTextsKeepClear() {
        QFETCH(QString, page);
        const Picture picture = picture_of(page);
        std::vector<std::pair<const Text*, QRectF>> texts;
        for (const Text& text : picture.texts)
            if (text.in_diagram)
                texts.emplace_back(&text, box_of(text));
        QVERIFY(texts.size() >= 5);
        QVERIFY(picture.diagram_lines.size() >= 4);
        // The frequency axis: the upright line furthest left.
        double axis = std::numeric_limits<double>::infinity();
        for (const Line& line : picture.diagram_lines)
            if (line.line.dx() == 0)
                axis = std::min(axis, line.line.x1());
        int frequency_labels = 0;
        bool says_logarithmic = false;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const auto& [text, box] = texts[i];
            for (std::size_t j = i + 1; j < texts.size(); ++j)
                QVERIFY2(!box.intersects(texts[j].second),
                         qPrintable(shown(*text, box) + " and " +
                                    shown(*texts[j].first, texts[j].second)));
            for (const Line& line : picture.diagram_lines)
                QVERIFY2(!meet(box, stroke_of(line)),
                         qPrintable(shown(*text, box) + QStringLiteral(" and the line %1,%2 %3,%4")
                                                            .arg(line.line.x1())
                                                            .arg(line.line.y1())
                                                            .arg(line.line.x2())
                                                            .arg(line.line.y2())));
            frequency_labels += is_number(text->content) && box.right() < axis;
            says_logarithmic |= text->content.contains(QLatin1String("log"));
        }
        QVERIFY2(frequency_labels >= 3 || says_logarithmic,
                 qPrintable(QString::number(frequency_labels)));
    }

    // Each label lies wholly under its hotspot, so a click anywhere on the label reaches it.
    void sidebarLabelsLieUnderTheirHotspots() {
        QSvgRenderer sidebar(sources + QStringLiteral("/sidebar.svg"));
        // The sidebar picture lies 60 twips down in the frame.
        const QPointF sidebar_in_frame(0, 4);
        for (const auto& [label, twips] : hotspots) {
            const QRectF hotspot = QRectF(twips.x() / 15.0, twips.y() / 15.0, twips.width() / 15.0,
                                          twips.height() / 15.0)
                                       .translated(-sidebar_in_frame);
            QVERIFY2(sidebar.elementExists(QLatin1String(label)), label);
            const QRectF bounds = sidebar.boundsOnElement(QLatin1String(label));
            QVERIFY2(hotspot.adjusted(-0.05, -0.05, 0.05, 0.05).contains(bounds),
                     qPrintable(QStringLiteral("%1 at %2,%3 %4x%5")
                                    .arg(QLatin1String(label))
                                    .arg(bounds.x())
                                    .arg(bounds.y())
                                    .arg(bounds.width())
                                    .arg(bounds.height())));
        }
    }

    // The labels a click leads from look alike, the headings that lead nowhere look otherwise,
    // and the headings and the top-level entries start at one left edge.
    void sidebarHeadingsLookUnlikeEntries() {
        const std::vector<Text> texts = picture_of(sources + QStringLiteral("/sidebar.svg")).texts;
        std::set<std::pair<QString, QString>> entry_looks, heading_looks;
        std::set<double> left_edges;
        for (const Text& text : texts) {
            const auto spot = std::find_if(std::begin(hotspots), std::end(hotspots),
                                           [&](const Spot& s) { return text.id == s.label; });
            if (text.id == QLatin1String("title"))
                continue;
            if (spot != std::end(hotspots)) {
                entry_looks.insert({text.fill, text.style});
                if (text.bold) // TONBRIX and ARCHIVE WIZARD, not the bulleted items
                    left_edges.insert(text.x);
            } else if (text.bold) {
                heading_looks.insert({text.fill, text.style});
                left_edges.insert(text.x);
            }
        }
        QCOMPARE(entry_looks.size(), std::size_t{1});
        QVERIFY(!heading_looks.empty());
        QVERIFY(!heading_looks.count(*entry_looks.begin()));
        QCOMPARE(left_edges.size(), std::size_t{1});
    }
};

QTEST_MAIN(HelpPicturesTest)
#include "help_pictures_test.moc"
