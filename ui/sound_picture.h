#pragma once

#include "picture/sound_picture.h"

#include <QWidget>

#include <string>

namespace tonbrix {

class EditorWindow;

// Paints a sound's bars with the picture module's layout at the view's size: the same boxes,
// lines and texts that tonegen --picture writes as SVG.
class SoundPictureView : public QWidget {
    Q_OBJECT
public:
    explicit SoundPictureView(QWidget* parent);

    // The picture of a sound that can be played; it is shown as it is.
    void show_bars(picture::Bars bars);
    // The picture no longer matches the fields: it stays, greyed.
    void set_greyed(bool greyed);

    const picture::Bars& bars() const { return bars_; }
    bool greyed() const { return greyed_; }
    // The layout as painted now.
    picture::Layout layout() const;

    QSize sizeHint() const override { return {640, 320}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    picture::Bars bars_;
    bool greyed_ = true;
};

// Edit > Sound Picture: the sound in the editor's fields and loop settings as it will play.
// It follows them as they change, however they change: the fields as they are typed, the
// settings through the dialogs, a loaded file or a sound from an archive.
class SoundPictureWindow : public QWidget {
    Q_OBJECT
public:
    explicit SoundPictureWindow(EditorWindow& editor);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Draws what Play would play now, when it differs from what is drawn.
    void follow_editor();

    SoundPictureView* view_;
    EditorWindow& editor_;
    std::string drawn_line_;
};

} // namespace tonbrix
