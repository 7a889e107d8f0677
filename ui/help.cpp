/*
 * Builds the help window and the store its pages come from. The store renders the SVG pages when
 * it is constructed and keeps each page's heading and text as the accessible name and description
 * of its image. A click, Return or Space on a hotspot ends in clicked, and from there in
 * show_page, which fetches a page from the store by name, or in show_cover. Cover and page share
 * one area, so showing one hides the other. Sibling controls rely on creation order: a later one
 * lies above an earlier one and gets the mouse first.
 */
#include "ui/help.h"

#include "ui/dialogs.h"
#include "ui/editor.h"
#include "ui/geometry.h"
#include "ui/texts.h"

#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QShortcut>
#include <QSvgRenderer>
#include <QTimer>
#include <QXmlStreamReader>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace tonbrix {

namespace {

// A picture of the resources at its natural size, sharp on the screen it is shown on.
QPixmap svg_picture(const QString& path) {
    QSvgRenderer renderer(path);
    // A picture that cannot be read is logged and nothing more; the pixmap then comes out null,
    // and Picture paints just its background.
    if (!renderer.isValid())
        qWarning("help: cannot draw the picture %s", qUtf8Printable(path));
    // The pixmap holds ratio times the pixels but is still painted in logical units: at ratio 2 a
    // 100 by 50 picture gets 200 by 100 pixels, while the render rectangle stays 100 by 50.
    const qreal ratio = qApp->devicePixelRatio();
    QPixmap picture(renderer.defaultSize() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    renderer.render(&painter, QRectF(QPointF(0, 0), renderer.defaultSize()));
    return picture;
}

// The key-shaped pointer of a hotspot, in the flat colours of a 16-colour cursor. Qt Svg
// always smooths edges, so each pixel is put back to transparent or to the nearest of the
// colours the picture is drawn in.
QCursor key_pointer() {
    const QString path = QStringLiteral(":/assets/help/cursor_key_32.svg");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("help: cannot read the pointer %s", qUtf8Printable(path));
        // A default QCursor is the ordinary arrow, so the hotspots still work without the key.
        return {};
    }
    std::vector<QColor> colours;
    const QString source = QString::fromUtf8(file.readAll());
    // Finds colours written as # and six hex digits; a name such as red or a three-digit form
    // would not enter the palette. Repeats do no harm to the search below.
    const QRegularExpression colour_name(QStringLiteral("#[0-9a-fA-F]{6}"));
    for (const auto& match : colour_name.globalMatch(source))
        colours.emplace_back(match.captured());
    // The nearest-colour search dereferences its result, so the palette must hold at least one
    // colour.
    if (colours.empty()) {
        qWarning("help: no colours in the pointer %s", qUtf8Printable(path));
        return {};
    }

    QSvgRenderer renderer(path);
    QImage image(renderer.defaultSize(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    // Painting has to be finished before the image's pixels are read and rewritten.
    painter.end();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor smooth = image.pixelColor(x, y);
            // Alpha 127 and below becomes fully transparent; 128 and above takes a palette colour,
            // which is opaque, so no half-transparent edge is left.
            if (smooth.alpha() < 128) {
                image.setPixelColor(x, y, Qt::transparent);
                continue;
            }
            // Squared distance orders the colours as the true distance would, without a root. For
            // a smoothed 200, 190, 20, black is at 40000 + 36100 + 400 = 76500 and yellow (255,
            // 255, 0) at 3025 + 4225 + 400 = 7650, so yellow is taken. On a tie the colour that
            // comes first in the file wins.
            const auto distance = [&](const QColor& flat) {
                const int r = flat.red() - smooth.red(), g = flat.green() - smooth.green(),
                          b = flat.blue() - smooth.blue();
                return r * r + g * g + b * b;
            };
            image.setPixelColor(x, y, *std::ranges::min_element(colours, {}, distance));
        }
    }
    // The key's tip.
    return QCursor(QPixmap::fromImage(image), 2, 2);
}

// Places are relative to the frame picture, the hotspots' parent. A store_page must be one of the
// names in store_pages, or the click ends in a warning.
struct HotspotPlace {
    const char* name;
    Twips place;
    const char* store_page; // none: the title, which brings the cover back
    const char* topic;      // the sidebar's label under it
};

// Each lies over the sidebar's label of its topic.
constexpr std::array<HotspotPlace, 14> hotspot_places{{
    {"Image3", {465, 105, 3240, 540}, nullptr, "TONBRIX HELP"},
    {"Image7", {0, 1065, 1095, 495}, "Image1", "TONBRIX"},
    {"Image4", {60, 1785, 2115, 300}, "Image7", "ARCHIVE WIZARD"},
    {"Image2", {375, 3555, 1935, 210}, "Image5", "Starting frequency"},
    {"Image8", {360, 3855, 1935, 210}, "Image3", "Number of notes"},
    {"Image10", {375, 4110, 1815, 240}, "Image2", "Variance Factor"},
    {"Image9", {375, 4410, 975, 210}, "Image11", "Delay"},
    {"Image13", {360, 4695, 975, 225}, "Image12", "Pause"},
    {"Image14", {420, 4980, 840, 225}, "Image23", "Ascend"},
    {"Image15", {405, 5265, 900, 255}, "Image23", "Descend"},
    {"Image16", {390, 6390, 2115, 225}, "Image22", "Number of iterations"},
    {"Image17", {390, 6645, 675, 255}, "Image22", "Wave"},
    {"Image18", {405, 6945, 810, 270}, "Image6", "Stagger"},
    {"Image19", {390, 7260, 870, 240}, "Image22", "Normal"},
}};

// The lines of a page's text in their order, its example's diagram left out.
QStringList page_lines(const QString& path) {
    QFile file(path);
    QStringList lines;
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("help: cannot read the page %s", qUtf8Printable(path));
        return lines;
    }
    QXmlStreamReader page(&file);
    // Counts open elements from the diagram's group inward, so that its own end tag is told from
    // those nested in it: a group in the diagram holding a text goes 1, 2, 3 and back to 0, and
    // reading resumes after it.
    int diagram_depth = 0; // inside the diagram's group, how deep
    while (!page.atEnd()) {
        page.readNext();
        if (page.isStartElement()) {
            if (diagram_depth > 0 ||
                page.attributes().value(QLatin1String("id")) == QLatin1String("diagram"))
                ++diagram_depth;
            else if (page.name() == QLatin1String("text"))
                lines << page.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
        } else if (page.isEndElement() && diagram_depth > 0) {
            --diagram_depth;
        }
    }
    // The loop also ends at a parse error, so a malformed page gives the lines read up to that
    // point.
    return lines;
}

// A name here serves twice: it picks the resource page_<name>.svg and becomes the object name
// page() searches for. A new page needs its name here and its SVG in the resources.
constexpr std::array<const char*, 10> store_pages{"Image1",  "Image7",  "Image5",  "Image3",
                                                  "Image2",  "Image11", "Image12", "Image23",
                                                  "Image22", "Image6"};

} // namespace

void Picture::set_background(const QColor& colour) {
    background_ = colour;
    update();
}

void Picture::set_picture(const QPixmap& picture, Fit fit) {
    picture_ = picture;
    fit_ = fit;
    // The size is taken in logical units, so 200 pixels at ratio 2 make the control 100 wide.
    if (fit == Fit::auto_size)
        resize(picture.deviceIndependentSize().toSize());
    update();
}

void Picture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Painted first, so that it shows through the transparent parts of the picture.
    if (background_)
        painter.fillRect(rect(), *background_);
    if (picture_.isNull())
        return;
    if (fit_ == Fit::stretch) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(rect(), picture_);
    } else {
        painter.drawPixmap(0, 0, picture_);
    }
}

Hotspot::Hotspot(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::TabFocus);
}

void Hotspot::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // A key held down presses once; its repeats go on to QWidget like any other key.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) &&
        !event->isAutoRepeat()) {
        press();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Hotspot::focusInEvent(QFocusEvent* event) {
    const Qt::FocusReason reason = event->reason();
    // Focus that arrives for a reason other than Tab or Backtab draws no outline.
    marked_ = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
    update();
    QWidget::focusInEvent(event);
}

void Hotspot::focusOutEvent(QFocusEvent* event) {
    marked_ = false;
    update();
    QWidget::focusOutEvent(event);
}

void Hotspot::paintEvent(QPaintEvent*) {
    if (!marked_ || !hasFocus())
        return;
    QPainter painter(this);
    QPen dots(palette().color(QPalette::Highlight), 1, Qt::DotLine);
    painter.setPen(dots);
    // A one-pixel outline covers one pixel more than its rectangle each way: on a hotspot 73 wide
    // it would reach column 73, past the last one, 72, and lose its right and bottom edges.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void Hotspot::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        pressed_ = true;
}

void Hotspot::mouseReleaseEvent(QMouseEvent* event) {
    // A click needs a left press and a left release on the same hotspot. The exchange clears the
    // press even when the release falls outside, so dragging off cancels it and leaves nothing for
    // the next release.
    if (event->button() != Qt::LeftButton || !std::exchange(pressed_, false))
        return;
    if (rect().contains(event->position().toPoint()))
        emit clicked();
}

HelpWindow::HelpWindow() : Window(WindowId::Form7) {
    auto* frame_picture = add_control<Picture>(area(), "Picture1", {135, 120, 8775, 7815});
    frame_picture->set_background(Qt::white);
    frame_picture->set_picture(svg_picture(QStringLiteral(":/assets/help/frame.svg")));

    // A child of the frame picture, so it goes when the window's controls go.
    auto* editor_watch_timer = new QTimer(frame_picture);
    editor_watch_timer->setObjectName(QStringLiteral("Timer1"));
    editor_watch_timer->setInterval(50);
    // Help belongs to the editor: once the editor is gone, so is help, shown or hidden.
    connect(editor_watch_timer, &QTimer::timeout, this, [] {
        if (!windows().is_visible<EditorWindow>())
            windows().unload<HelpWindow>();
    });
    editor_watch_timer->start();

    // Made before the hotspots, which therefore lie above it and receive the clicks.
    auto* sidebar_picture = add_control<Picture>(frame_picture, "Image6", {0, 60, 3825, 8835});
    sidebar_picture->set_picture(svg_picture(QStringLiteral(":/assets/help/sidebar.svg")));

    // Rendered once and shared by all the hotspots.
    const QCursor key = key_pointer();
    QWidget* previous = nullptr;
    for (const HotspotPlace& hotspot_place : hotspot_places) {
        auto* hotspot =
            add_control<Hotspot>(frame_picture, hotspot_place.name, hotspot_place.place);
        hotspot->setCursor(key);
        hotspot->setAccessibleName(QString::fromLatin1(hotspot_place.topic));
        hotspot->setAccessibleDescription(hotspot_place.store_page
                                              ? QStringLiteral("shows its page")
                                              : QStringLiteral("shows the cover"));
        // Down the sidebar.
        if (previous)
            setTabOrder(previous, hotspot);
        previous = hotspot;
        // The captured pointer is to a string literal of the table, so it stays valid as long as
        // the connection.
        connect(hotspot, &Hotspot::clicked, this, [this, store_page = hotspot_place.store_page] {
            if (store_page)
                show_page(QString::fromLatin1(store_page));
            else
                show_cover();
        });
    }

    // Above the sidebar picture, as a picture box lies above an image.
    auto* page_area = add_control<Picture>(frame_picture, "Picture2", {2610, 1545, 5955, 6090});
    page_area->set_background(Qt::white);
    // Has no size until show_page gives it a picture, whose size it then takes. Made before the
    // cover, so the cover lies above it.
    page_picture_ = add_control<Picture>(page_area, "Image1", {165, 135, 0, 0});
    // Negative places round away from zero like positive ones: -45 twips give -52 / 15 = -3 pixels
    // and -15 give -1, so the cover starts slightly outside the page area, which clips it.
    cover_picture_ = add_control<Picture>(page_area, "Picture3", {-45, -15, 5955, 6495});
    cover_picture_->set_background(Qt::black);
    cover_picture_->set_picture(svg_picture(QStringLiteral(":/assets/help/cover.svg")));
    cover_picture_->setAccessibleName(QStringLiteral("TONBRIX HELP"));
    cover_picture_->setAccessibleDescription(
        QStringLiteral("the cover; each topic beside it shows its page"));
    auto* cover_art_picture =
        add_control<Picture>(cover_picture_, "Image21", {960, 3000, 4320, 3030});
    cover_art_picture->set_picture(svg_picture(QStringLiteral(":/assets/help/cover_art.svg")),
                                   Picture::Fit::stretch);

    set_up_window(QStringLiteral("TONBRIX HELP"), {.close_box = true}, {1005, 405, 9030, 8070});
    // As the close box does.
    auto* close_keys = new QShortcut(QKeySequence::Close, this);
    connect(close_keys, &QShortcut::activated, this, &QWidget::close);
    // Touches both the page and the cover picture, so it must come after both are made.
    show_cover();
}

void HelpWindow::show_cover() {
    cover_picture_->show();
    // Unseen under the cover, and so not read either.
    page_picture_->hide();
}

void HelpWindow::show_page(const QString& store_page) {
    cover_picture_->hide();
    const Result<HelpPageStore::Page> page = windows().get<HelpPageStore>().page(store_page);
    if (!page) {
        // The page picture is left untouched here, with whatever picture and description it had.
        warn(this, qt_text(page.error()));
        return;
    }
    // The page area cuts off what a long page has below its edge.
    page_picture_->set_picture(page->picture, Picture::Fit::auto_size);
    // The picture is all a screen reader would get of the page, so its heading and text must
    // change along with it.
    page_picture_->setAccessibleName(page->heading);
    page_picture_->setAccessibleDescription(page->text);
    page_picture_->show();
}

HelpPageStore::HelpPageStore() : Window(WindowId::Form8) {
    for (const char* name : store_pages) {
        auto* image = add_control<Picture>(area(), name, {0, 0, 0, 0});
        // The same file is read twice, once drawn as a picture and once parsed for its words.
        const QString path = QStringLiteral(":/assets/help/page_%1.svg").arg(QLatin1String(name));
        image->set_picture(svg_picture(path), Picture::Fit::auto_size);
        QStringList lines = page_lines(path);
        // takeFirst removes the heading, so the description holds just the rest: the lines
        // "Delay", "a" and "b" give the name "Delay" and the description "a b". A page without
        // text gets both empty.
        image->setAccessibleName(lines.isEmpty() ? QString() : lines.takeFirst());
        image->setAccessibleDescription(lines.join(QLatin1Char(' ')));
    }
}

// Each kept with its heading and text as the store image's own name and description.
Result<HelpPageStore::Page> HelpPageStore::page(const QString& name) const {
    // The constructor puts the images directly in area(), so deeper controls need not be searched.
    const auto* image = area()->findChild<Picture*>(name, Qt::FindDirectChildrenOnly);
    if (!image)
        return fail("Help has no page " + name.toStdString() + ".");
    // Returned by value, so the caller keeps the page without holding on to the store's image;
    // copying a QPixmap shares its pixels.
    return Page{image->picture(), image->accessibleName(), image->accessibleDescription()};
}

} // namespace tonbrix
