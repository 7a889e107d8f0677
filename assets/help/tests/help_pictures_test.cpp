// The help pictures as a person sees them: one type size for the pages' body text and one for
// their headings, every line inside its page and above the lower edge of the page area, and
// each sidebar label under the hotspot that takes its clicks.
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTest>
#include <QXmlStreamReader>

#include <algorithm>
#include <set>
#include <vector>

namespace {

const QString folder = QStringLiteral(TONBRIX_HELP_PICTURES);

struct Text {
    QString id, family, fill, style;
    double x = 0, size = 0;
    bool bold = false;
};

std::vector<Text> texts_of(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    std::vector<Text> texts;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("text"))
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        Text text{a.value("id").toString(),
                  a.value("font-family").toString(),
                  a.value("fill").toString(),
                  a.value("font-style").toString(),
                  a.value("x").toDouble(),
                  a.value("font-size").toDouble(),
                  a.value("font-weight") == QLatin1String("bold")};
        texts.push_back(text);
    }
    if (xml.hasError())
        qFatal("%s: %s", qPrintable(path), qPrintable(xml.errorString()));
    return texts;
}

// The page area is 406 pixels high and shows a page from 9 pixels down: below that, a page's
// ink is never seen.
constexpr int visible_page_height = 406 - 9;

const char* const pages[] = {"Image1",  "Image7",  "Image5",  "Image3",  "Image2",
                             "Image11", "Image12", "Image23", "Image22", "Image6"};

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

QString page_path(const char* page) {
    return folder + QStringLiteral("/page_%1.svg").arg(QLatin1String(page));
}

} // namespace

class HelpPicturesTest : public QObject {
    Q_OBJECT

private slots:
    // Headings are bold, body text is not; each has one size on every page.
    void pagesUseOneSizeForBodyTextAndOneForHeadings() {
        std::set<double> heading_sizes, body_sizes;
        std::set<QString> families;
        for (const char* page : pages) {
            const std::vector<Text> texts = texts_of(page_path(page));
            QVERIFY2(!texts.empty() && texts.front().bold, page); // opens with its heading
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
        for (const char* page : pages)
            QTest::newRow(page) << page_path(page);
    }
    void pageTextFitsWhereItIsSeen() {
        QFETCH(QString, path);
        QSvgRenderer page(path);
        QVERIFY(page.isValid());
        const QSize size = page.defaultSize();
        const QSize room = size + QSize(200, 200);
        page.setViewBox(QRect(QPoint(0, 0), room));
        QImage image(room, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        page.render(&painter);
        painter.end();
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

    // Each label lies wholly under its hotspot, so a click anywhere on the label reaches it.
    void sidebarLabelsLieUnderTheirHotspots() {
        QSvgRenderer sidebar(folder + QStringLiteral("/sidebar.svg"));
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
        const std::vector<Text> texts = texts_of(folder + QStringLiteral("/sidebar.svg"));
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
