/*
 * Draws the editor's sound as bars and moves a playhead over them while it plays. The window
 * listens to the editor: a changed sound is parsed into bars or a problem text for the view, and
 * reports of samples heard set a position that a timer carries on between reports. The view keeps
 * its last layout, so a moving playhead repaints without laying out again; new bars or a new size
 * replace it. The line last drawn links the two paths: it spares reading the same sound twice, and
 * the playhead shows only while the line playing equals it.
 */
#include "ui/sound_picture.h"

#include "model/number_text.h"
#include "model/sound_line.h"
#include "synth/note_schedule.h"
#include "ui/editor.h"
#include "ui/texts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tonbrix {

namespace {

QColor colour(const std::string& name) {
    return QColor(QString::fromStdString(name));
}

QFont font_of(const picture::Style& style) {
    QFont font;
    QStringList families;
    // The style gives one comma-separated list; Qt takes the families as separate names and tries
    // them in order.
    for (const QString& family : QString::fromStdString(style.font_family).split(QLatin1Char(',')))
        families << family.trimmed();
    font.setFamilies(families);
    // Qt refuses a pixel size of zero or less, hence the lower bound of 1.
    font.setPixelSize(std::max(1, qRound(style.font_size)));
    return font;
}

// Paints each item as the SVG writer writes it.
struct Painter {
    QPainter& painter;

    void operator()(const picture::Rect& rect) const {
        // No stroke means no outline at all. Otherwise the outline is 1 wide, and a dashed one
        // runs 3 on and 2 off, counted in pen widths.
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
        const double width = QFontMetricsF(painter.font()).horizontalAdvance(shown);
        // drawText starts at the left end of the baseline, while text.x is the anchor point. A
        // text 40 wide at x 100 therefore starts at 100, 80 or 60 for start, middle and end. The
        // width comes from the painter's current font, which must be set before items are painted.
        const double shift = text.anchor == picture::Anchor::start    ? 0
                             : text.anchor == picture::Anchor::middle ? width / 2
                                                                      : width;
        painter.setPen(colour(text.colour));
        painter.drawText(QPointF(text.x - shift, text.y), shown);
    }
};

} // namespace

// Each candidate place is pushed into the area and then scored by how many pixels of the owner it
// covers. With an area 1000 wide, an owner across x 0 to 799 and a window 300 wide, the right
// place moves from 800 to 700 and covers 100 columns, while the left one moves from -300 to 0 and
// covers 300.
QRect frame_beside(const QRect& owner, QSize size, const QRect& available) {
    // Needed before the clamping below: a size larger than the area would put the upper bound
    // under the lower one, which std::clamp does not allow.
    size = size.boundedTo(available.size());
    // Moved inside the area as little as it needs.
    const auto inside = [&](int x, int y) {
        // QRect::right() is the last column inside, so the far edge is right() + 1: in an area of
        // columns 0 to 1919, a window 640 wide may start at 1280 at most.
        return QRect(QPoint(std::clamp(x, available.left(), available.right() + 1 - size.width()),
                            std::clamp(y, available.top(), available.bottom() + 1 - size.height())),
                     size);
    };
    // Never above: the editor's menu and fields lie at its top.
    const QRect places[] = {inside(owner.right() + 1, owner.top()),
                            inside(owner.left() - size.width(), owner.top()),
                            inside(owner.left(), owner.bottom() + 1)};
    const auto covered = [&](const QRect& place) {
        const QRect common = place & owner;
        return common.isEmpty() ? 0 : qint64(common.width()) * common.height();
    };
    // The first of them that covers least.
    return *std::min_element(
        std::begin(places), std::end(places),
        [&](const QRect& a, const QRect& b) { return covered(a) < covered(b); });
}

SoundPictureView::SoundPictureView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("picture"));
    setMinimumSize(240, 120);
    setAccessibleName(QStringLiteral("Sound Picture"));
}

void SoundPictureView::show_bars(picture::Bars bars) {
    bars_ = std::move(bars);
    drawn_ = true;
    problem_.clear();
    // What the picture shows, for a screen reader: to the millisecond, as the fields give it.
    const auto notes = bars_.note_count;
    // A duration of 1.23456 is read out as 1.235.
    const QString seconds =
        QString::fromStdString(number_text(std::round(bars_.duration * 1000) / 1000));
    const QString counted = QStringLiteral("%1 %2").arg(notes).arg(
        notes == 1 ? QStringLiteral("note") : QStringLiteral("notes"));
    // There can be fewer bars than notes; the description then says that the seconds are those of
    // the bars shown, not of all the notes.
    setAccessibleDescription(std::cmp_less(bars_.bars.size(), notes)
                                 ? QStringLiteral("%1; the first %2 shown take %3 seconds")
                                       .arg(counted)
                                       .arg(bars_.bars.size())
                                       .arg(seconds)
                                 : QStringLiteral("%1, %2 seconds long").arg(counted, seconds));
    // paintEvent compares only the size, so it would go on painting the old sound's layout if this
    // were kept.
    painted_.reset();
    update();
}

void SoundPictureView::show_playhead(std::optional<double> seconds) {
    // The timer asks for this many times a second; an unmoved playhead costs no repaint.
    if (seconds == playhead_)
        return;
    playhead_ = seconds;
    update();
}

void SoundPictureView::show_problem(const QString& problem) {
    // The bars and their layout are left alone, as paintEvent still draws them under the message.
    problem_ = problem;
    setAccessibleDescription(problem);
    update();
}

picture::Style SoundPictureView::style() const {
    picture::Style style;
    style.width = width();
    style.height = height();
    // Measured as the texts are painted.
    const QFontMetricsF metrics(font_of(style));
    // The metrics are captured by value because the style, and this function with it, outlives the
    // call.
    style.text_width = [metrics](std::string_view text) {
        return metrics.horizontalAdvance(qt_text(text));
    };
    // Both are given as shares of the font size: an ascent of 9 at size 12 is 0.75.
    style.ascent = metrics.ascent() / style.font_size;
    style.descent = metrics.descent() / style.font_size;
    return style;
}

picture::Layout SoundPictureView::layout() const {
    // Laid out anew on each call, without touching the layout kept for painting.
    return picture::layout_of(bars_, style());
}

void SoundPictureView::paintEvent(QPaintEvent*) {
    const picture::Style drawn_style = style();
    QPainter painter(this);
    painter.fillRect(rect(), colour(drawn_style.background));
    painter.setFont(font_of(drawn_style));
    if (drawn_) {
        // Laid out on the first paint, after new bars and after a resize; other paints reuse it.
        if (!painted_ || painted_->width != width() || painted_->height != height())
            painted_ = picture::layout_of(bars_, drawn_style);
        painter.setRenderHint(QPainter::Antialiasing);
        const Painter item_painter{painter};
        for (const picture::Item& item : painted_->items)
            std::visit(item_painter, item);
        // While a problem is shown the bars no longer stand for the fields, so no playhead is
        // drawn over them.
        if (playhead_ && problem_.isEmpty())
            for (const picture::Item& item :
                 picture::playhead_of(*painted_, bars_, *playhead_, drawn_style))
                std::visit(item_painter, item);
        painter.setRenderHint(QPainter::Antialiasing, false);
    }
    if (!problem_.isEmpty()) {
        // White at 170 of 255, about two thirds opaque, so the old bars still show through
        // faintly.
        painter.fillRect(rect(), QColor(255, 255, 255, 170));
        // On a card of its own in the middle, clear of the bars behind it.
        const int margin = qRound(drawn_style.font_size);
        const QRect room = rect().adjusted(2 * margin, margin, -2 * margin, -margin);
        const int flags = Qt::AlignCenter | Qt::TextWordWrap;
        // Measured with the same room and flags as the drawText below, so the card fits the
        // wrapped text. The room is inset by two margins at each side and the card grows by one,
        // which leaves a margin free at the edge for text that fits the room.
        const QRect text = painter.fontMetrics().boundingRect(room, flags, problem_);
        painter.setPen(colour(drawn_style.grid));
        painter.setBrush(colour(drawn_style.background));
        painter.drawRect(text.adjusted(-margin, -margin / 2, margin, margin / 2));
        painter.setPen(colour(drawn_style.ink));
        painter.drawText(room, flags, problem_);
    }
}

SoundPictureWindow::SoundPictureWindow(EditorWindow& editor)
    : QWidget(&editor, Qt::Tool), view_(new SoundPictureView(this)), editor_(editor) {
    setObjectName(QStringLiteral("SoundPicture"));
    setWindowTitle(QStringLiteral("Sound Picture"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    connect(&editor, &EditorWindow::sound_changed, this, &SoundPictureWindow::follow_editor);
    auto* close_keys = new QShortcut(QKeySequence::Close, this);
    connect(close_keys, &QShortcut::activated, this, &QWidget::close);
    connect(&editor, &EditorWindow::sound_heard, this, &SoundPictureWindow::follow_sound);
    connect(&editor, &EditorWindow::sound_ended, this, &SoundPictureWindow::end_playhead);
    // A frame of a 60 Hz screen.
    frame_timer_.setInterval(16);
    frame_timer_.setTimerType(Qt::PreciseTimer);
    connect(&frame_timer_, &QTimer::timeout, this, &SoundPictureWindow::move_playhead);
    // Last, because the size hint it uses comes from the layout filled above.
    place_beside_editor();
}

void SoundPictureWindow::showEvent(QShowEvent* event) {
    // follow_editor does nothing while the window is hidden, so changes made in that time are
    // caught up here. Qt already counts the window as visible when it sends this event.
    follow_editor();
    QWidget::showEvent(event);
}

void SoundPictureWindow::place_beside_editor() {
    const QRect owner = editor_.frameGeometry();
    const QRect inside = editor_.geometry();
    // This window's frame is not known before it is shown: taken as wide as the editor's.
    const QMargins frame(inside.left() - owner.left(), inside.top() - owner.top(),
                         owner.right() - inside.right(), owner.bottom() - inside.bottom());
    const QRect place =
        frame_beside(owner, sizeHint().grownBy(frame), editor_.screen()->availableGeometry());
    // The place includes the frame, but resize takes the size without it and move the position
    // with it. With 8 at each side, a hint of 640 is placed as 656 and resized back to 640.
    resize(place.size().shrunkBy(frame));
    move(place.topLeft());
}

void SoundPictureWindow::follow_editor() {
    if (!isVisible())
        return;
    std::string line = editor_.sound_line();
    if (line == drawn_line_)
        return;
    // Read as the synthesizer reads the play file, so the picture is of what it plays.
    const Result<SoundLine> read = parse_sound_line(line);
    // Unreadable fields are reported first, even when the line itself parses.
    if (const Status readable = editor_.fields_readable(); !readable)
        view_->show_problem(qt_text(readable.error()));
    else if (read)
        view_->show_bars(picture::bars_of(*read));
    else
        view_->show_problem(QString::fromStdString(read.error()));
    // Kept after a problem too, so the same line is not read again at the next signal.
    drawn_line_ = std::move(line);
}

void SoundPictureWindow::follow_sound(std::int64_t heard, std::int64_t total) {
    heard_ = heard;
    total_ = total;
    // The guess in move_playhead counts from this moment, so each report replaces what was guessed
    // since the last one.
    since_told_.start();
    // Also true for 0 of 0, so an empty sound gets no playhead.
    if (heard >= total) {
        end_playhead();
        return;
    }
    if (!frame_timer_.isActive())
        frame_timer_.start();
    // Moves at once instead of waiting for the next tick.
    move_playhead();
}

void SoundPictureWindow::end_playhead() {
    // A timer left running would bring the playhead back at its next tick.
    frame_timer_.stop();
    view_->show_playhead(std::nullopt);
}

void SoundPictureWindow::move_playhead() {
    // Not over a picture of another sound than the one heard.
    if (!isVisible() || editor_.playing_line() != drawn_line_) {
        view_->show_playhead(std::nullopt);
        return;
    }
    // Before the first sample is heard the sound has not begun to move; after, it is guessed on
    // for a frame of a 60 Hz screen at most, as a line comes every few milliseconds.
    constexpr std::int64_t longest_guess_ns = 16'000'000;
    // At 44100 samples a second, for example, 8 ms since the last report add 352 samples, the
    // fraction dropped. If reports stop coming, the playhead stands still after 16 ms of guessing.
    const std::int64_t moved =
        heard_ > 0 ? std::min<std::int64_t>(since_told_.nsecsElapsed(), longest_guess_ns) *
                         synth::sample_rate / 1'000'000'000
                   : 0;
    // Near the end the guess could pass the last sample; it is held at the total.
    const std::int64_t at = std::min(heard_ + moved, total_);
    view_->show_playhead(static_cast<double>(at) / synth::sample_rate);
}

} // namespace tonbrix
