#include "ui/sound_picture.h"

#include "model/sound_line.h"
#include "ui/editor.h"

#include <QPainter>
#include <QVBoxLayout>

namespace tonbrix {

namespace {

QColor colour(const std::string& name) {
    return QColor(QString::fromStdString(name));
}

QFont font_of(const picture::Layout& layout) {
    QFont font;
    QStringList families;
    for (const QString& family : QString::fromStdString(layout.font_family).split(QLatin1Char(',')))
        families << family.trimmed();
    font.setFamilies(families);
    font.setPixelSize(std::max(1, qRound(layout.font_size)));
    return font;
}

// Paints each item as the SVG writer writes it.
struct Painter {
    QPainter& painter;

    void operator()(const picture::Rect& rect) const {
        if (rect.stroke.empty()) {
            painter.setPen(Qt::NoPen);
        } else {
            QPen pen(colour(rect.stroke), 1);
            if (rect.dashed)
                pen.setDashPattern({3, 2});
            painter.setPen(pen);
        }
        painter.setBrush(colour(rect.fill));
        painter.drawRect(QRectF(rect.box.x, rect.box.y, rect.box.width, rect.box.height));
    }

    void operator()(const picture::Line& line) const {
        painter.setPen(QPen(colour(line.colour), line.width));
        painter.drawLine(QLineF(line.x1, line.y1, line.x2, line.y2));
    }

    void operator()(const picture::Text& text) const {
        const QString shown = QString::fromStdString(text.text);
        const double width = painter.fontMetrics().horizontalAdvance(shown);
        const double shift = text.anchor == picture::Anchor::start    ? 0
                             : text.anchor == picture::Anchor::middle ? width / 2
                                                                      : width;
        painter.setPen(colour(text.colour));
        painter.drawText(QPointF(text.x - shift, text.y), shown);
    }
};

} // namespace

SoundPictureView::SoundPictureView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("picture"));
    setMinimumSize(240, 120);
}

void SoundPictureView::show_bars(picture::Bars bars) {
    bars_ = std::move(bars);
    greyed_ = false;
    update();
}

void SoundPictureView::set_greyed(bool greyed) {
    greyed_ = greyed;
    update();
}

picture::Layout SoundPictureView::layout() const {
    picture::Style style;
    style.width = width();
    style.height = height();
    return picture::layout_of(bars_, style);
}

void SoundPictureView::paintEvent(QPaintEvent*) {
    const picture::Layout drawn = layout();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), colour(drawn.background));
    painter.setFont(font_of(drawn));
    const Painter item_painter{painter};
    for (const picture::Item& item : drawn.items)
        std::visit(item_painter, item);
    if (greyed_)
        painter.fillRect(rect(), QColor(255, 255, 255, 170));
}

SoundPictureWindow::SoundPictureWindow(EditorWindow& editor)
    : QWidget(&editor, Qt::Tool), view_(new SoundPictureView(this)), editor_(editor) {
    setObjectName(QStringLiteral("SoundPicture"));
    setWindowTitle(QStringLiteral("Sound Picture"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    connect(&editor, &EditorWindow::sound_changed, this, &SoundPictureWindow::follow_editor);
}

void SoundPictureWindow::showEvent(QShowEvent* event) {
    follow_editor();
    QWidget::showEvent(event);
}

void SoundPictureWindow::follow_editor() {
    if (!isVisible())
        return;
    std::string line = editor_.sound_line();
    if (line == drawn_line_)
        return;
    // Read as the synthesizer reads the play file, so the picture is of what it plays.
    const Result<SoundLine> read = parse_sound_line(line);
    if (read)
        view_->show_bars(picture::bars_of(*read));
    else
        view_->set_greyed(true);
    drawn_line_ = std::move(line);
}

} // namespace tonbrix
