#pragma once

#include "model/sound_effect.h"
#include "model/sound_line.h"

#include <QObject>
#include <QString>
#include <QUndoStack>

#include <functional>
#include <vector>

class QAction;
class QLineEdit;
class QWidget;

namespace tonbrix {

// What an undo step puts back: the sound and all the editor shows of it.
struct EditorState {
    SoundEffect sound;
    SoundTexts texts;
    QString looping_status;
    bool stagger_menu = false;

    // The same for a person. The five typed values in the sound are left out: Play stores
    // them from the fields, and storing them is no change of the sound.
    bool looks_like(const EditorState& other) const;
};

// Undo and Redo of whole-sound changes, whichever window made them. The changes one event
// makes are one step, named by the first command that said it was changing the sound; the
// step is recorded when the event is over or when the next command runs, and while the
// window is disabled (a dialog of its open) the changes gather until it is enabled again.
// Typing in one field is one step until the field loses the keyboard.
class SoundHistory : public QObject {
    Q_OBJECT
public:
    using Capture = std::function<EditorState()>;
    using Restore = std::function<void(const EditorState&)>;

    SoundHistory(QWidget& window, Capture capture, Restore restore);

    // Records from the state as it is now; changes before it are no steps.
    void start();

    // A change of the sound is under way, by the command named.
    void changing(const QString& command);
    // The same by typing in the field: one step per field edit.
    void typing(QLineEdit* field, const QString& command);

    // A command of the window begins: the changes before it are a step of their own.
    void begin(const QString& command);
    // Records the changes made so far as a step, if they changed anything.
    void record();
    // Typing in the field is watched for the end of an edit.
    void watch(QLineEdit* field);

    // Enabled and named after the step they would undo or redo: "&Undo Load".
    QAction* undo_action() const { return undo_action_; }
    QAction* redo_action() const { return redo_action_; }

signals:
    // A change is over and recorded as a step, or a step was undone or redone. Typing is over
    // only when its field says so (it loses the keyboard or takes Return), not here.
    void step_done();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Step;

    void undo();
    void redo();
    void record_soon();
    // The typing step at the top takes no more keys.
    void end_typing();
    void go(void (QUndoStack::*move)());

    QWidget& window_;
    Capture capture_;
    Restore restore_;
    QUndoStack steps_;
    QAction* undo_action_;
    QAction* redo_action_;

    bool started_ = false;
    bool restoring_ = false;
    bool record_queued_ = false;
    EditorState recorded_;
    QString pending_command_;
    QLineEdit* pending_field_ = nullptr;
    // The typing step on top that the next keys of its field join; none once it is ended.
    Step* open_typing_ = nullptr;
    // The fields typed in, watched for the end of an edit; a typing step's id is its place.
    std::vector<QLineEdit*> fields_;
};

} // namespace tonbrix
