#pragma once

#include "picture/sound_picture.h"

#include <QElapsedTimer>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <string>

namespace tonbrix {

class EditorWindow;

// Where a window whose frame is of the given size opens beside its owner's frame, inside the
// available area of a screen: to the right if it fits there, else to the left, else below;
// where none fits, whichever of them, moved into the area, covers least of the owner. One
// larger than the area is made as large as the area.
QRect frame_beside(const QRect& owner, QSize size, const QRect& available);

// Paints a sound's bars with the picture module's layout at the view's size: the same boxes,
// lines and texts that tonegen --picture writes as SVG.
class SoundPictureView : public QWidget {
    Q_OBJECT
public:
    explicit SoundPictureView(QWidget* parent);

    // The picture of a sound that can be played; it is shown as it is.
    void show_bars(picture::Bars bars);
    // The picture no longer matches the fields: it stays, greyed, under what is wrong.
    void show_problem(const QString& problem);

    const picture::Bars& bars() const { return bars_; }
    bool greyed() const { return !problem_.isEmpty(); }
    QString problem() const { return problem_; }
    // The layout of the bars shown, as painted once a sound has been shown.
    picture::Layout layout() const;

    // Where the sound playing has come to, in seconds from its start; nothing to take the
    // playhead away.
    void show_playhead(std::optional<double> seconds);
    std::optional<double> playhead() const { return playhead_; }

    QSize sizeHint() const override { return {640, 320}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The picture's style at the view's size, its texts measured in the font they are
    // painted in.
    picture::Style style() const;

    picture::Bars bars_;
    bool drawn_ = false; // whether any sound has been shown
    QString problem_;
    std::optional<double> playhead_;
    // The layout last painted, for the size it was painted at: a playhead moves over it
    // sixty times a second.
    std::optional<picture::Layout> painted_;
};

// Edit > Sound Picture: the sound in the editor's fields and loop settings as it will play.
// It follows them as they change, however they change: the fields as they are typed, the
// settings through the dialogs, a loaded file or a sound from an archive. While the sound
// drawn plays, a playhead shows where it is as it is heard.
class SoundPictureWindow : public QWidget {
    Q_OBJECT
public:
    explicit SoundPictureWindow(EditorWindow& editor);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Opens beside the editor, on its screen.
    void place_beside_editor();
    // Draws what Play would play now, when it differs from what is drawn.
    void follow_editor();
    // What the synthesizer has told of the sound it plays: the samples heard of all.
    void follow_sound(std::int64_t heard, std::int64_t total);
    void end_playhead();
    // The playhead where the sound is now: from the last told position, on at the pace the
    // sound plays, for a frame at most, as the synthesizer tells every few milliseconds.
    void move_playhead();

    SoundPictureView* view_;
    EditorWindow& editor_;
    std::string drawn_line_;
    std::int64_t heard_ = 0;
    std::int64_t total_ = 0;
    QElapsedTimer since_told_;
    QTimer frame_timer_;
};

} // namespace tonbrix
