/*
 * Undo and redo by whole snapshots of the editor: a step holds the state before and the state
 * after, and restoring one of them is all that undo or redo does. A change is announced by name,
 * which queues a record for when control returns to the event loop; record then compares a fresh
 * capture with recorded_, the last known state, and pushes a step if they look different. Undo and
 * redo both pass through go, which records waiting changes first and blocks announcements while it
 * restores. Until start has taken the first capture, nothing is recorded.
 */
#include "ui/sound_history.h"

#include <QAction>
#include <QEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace tonbrix {

bool EditorState::looks_like(const EditorState& other) const {
    // The tuple holds references into the state passed in, so comparing copies neither sound. A
    // new field that a person can see must be added here, or a change of it alone makes no step.
    const auto shown = [](const EditorState& state) {
        const SoundEffect& s = state.sound;
        return std::tie(s.loop_type, s.direction, s.loop_iterations, s.stagger_iterations,
                        s.stagger_variance, state.texts.start_frequency, state.texts.num_notes,
                        state.texts.variance, state.texts.delay, state.texts.pause,
                        state.looping_status, state.stagger_menu);
    };
    return shown(*this) == shown(other);
}

class SoundHistory::Step : public QUndoCommand {
public:
    // A typing step has the id of its field, so that the field's next keys merge with it.
    Step(SoundHistory& history, const QString& command, EditorState before, EditorState after,
         int id)
        : QUndoCommand(command), history_(history), before_(std::move(before)),
          after_(std::move(after)), id_(id) {}

    // QUndoStack offers a merge only between neighbours with the same id other than -1, so steps
    // made with -1 stay separate.
    int id() const override { return id_; }
    void undo() override { history_.restore_(before_); }
    void redo() override {
        // Pushed once it has happened: the first redo has nothing to do.
        if (done_)
            history_.restore_(after_);
        done_ = true;
    }
    bool mergeWith(const QUndoCommand* other) override {
        // The same field is not enough: once its edit has ended, open_typing_ no longer points
        // here and the stack keeps the new step apart.
        if (history_.open_typing_ != this)
            return false;
        // before_ stays, so typing 1, 12, 123 into one open step undoes straight to what stood
        // before the 1. The cast holds because record pushes nothing but Steps.
        after_ = static_cast<const Step*>(other)->after_;
        return true;
    }

private:
    SoundHistory& history_;
    EditorState before_;
    EditorState after_;
    int id_;
    bool done_ = false;
};

namespace {

// Ctrl+Y as well as the desktop's Redo keys.
QList<QKeySequence> redo_keys() {
    QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Redo);
    const QKeySequence ctrl_y(Qt::CTRL | Qt::Key_Y);
    if (!keys.contains(ctrl_y))
        keys.append(ctrl_y);
    return keys;
}

} // namespace

SoundHistory::SoundHistory(QWidget& window, Capture capture, Restore restore)
    : QObject(&window), window_(window), capture_(std::move(capture)), restore_(std::move(restore)),
      undo_action_(new QAction(&window)), redo_action_(new QAction(&window)) {
    // The steps do not delete each other on undo: no limit, and nothing clears them.
    undo_action_->setShortcuts(QKeySequence::Undo);
    redo_action_->setShortcuts(redo_keys());
    for (QAction* action : {undo_action_, redo_action_})
        action->setShortcutContext(Qt::WindowShortcut);
    const auto show_steps = [this] {
        undo_action_->setEnabled(steps_.canUndo());
        undo_action_->setText(steps_.canUndo() ? tr("&Undo %1").arg(steps_.undoText())
                                               : tr("&Undo"));
        redo_action_->setEnabled(steps_.canRedo());
        redo_action_->setText(steps_.canRedo() ? tr("&Redo %1").arg(steps_.redoText())
                                               : tr("&Redo"));
    };
    connect(&steps_, &QUndoStack::indexChanged, this, show_steps);
    // Called once by hand, as the empty stack has signalled nothing yet: both actions start
    // disabled with their plain names.
    show_steps();
    connect(undo_action_, &QAction::triggered, this, &SoundHistory::undo);
    connect(redo_action_, &QAction::triggered, this, &SoundHistory::redo);
    window.installEventFilter(this);
}

void SoundHistory::start() {
    // The baseline for the first step's before state.
    recorded_ = capture_();
    started_ = true;
}

void SoundHistory::changing(const QString& command) {
    // Restoring sets the editor's state, and changes announced meanwhile must not become steps
    // themselves.
    if (!started_ || restoring_)
        return;
    if (pending_command_.isEmpty())
        pending_command_ = command;
    record_soon();
}

void SoundHistory::typing(QLineEdit* field, const QString& command) {
    if (!started_ || restoring_)
        return;
    // The field is kept only together with the name it came with. Typing announced after another
    // command in the same event belongs to that command, and its step gets no field id.
    if (pending_command_.isEmpty()) {
        pending_command_ = command;
        pending_field_ = field;
    }
    record_soon();
}

void SoundHistory::begin(const QString& command) {
    // Must come first: a name still pending would win over this command, and both changes would
    // fall into one step.
    record();
    changing(command);
}

void SoundHistory::watch(QLineEdit* field) {
    fields_.push_back(field);
    field->installEventFilter(this);
}

void SoundHistory::record_soon() {
    // Several announcements in one event share a single queued record.
    if (record_queued_)
        return;
    record_queued_ = true;
    QTimer::singleShot(0, this, [this] {
        record_queued_ = false;
        record();
    });
}

void SoundHistory::record() {
    // A dialog of the window is open: its changes are one step when it closes.
    if (!started_ || !window_.isEnabled())
        return;
    EditorState now = capture_();
    // Name and field are taken out even when nothing turns out to have changed, so that they
    // cannot label a later step.
    const QString command = std::exchange(pending_command_, QString());
    QLineEdit* field = std::exchange(pending_field_, nullptr);
    if (now.looks_like(recorded_)) {
        // Play's stored values become part of what the next step puts back.
        recorded_ = std::move(now);
        return;
    }
    // The id is the field's place in fields_, so the second field watched gives 1. Fields are only
    // appended, which keeps the ids of older steps valid.
    const int id =
        field ? static_cast<int>(std::find(fields_.begin(), fields_.end(), field) - fields_.begin())
              : -1;
    auto* step = new Step(*this, command, recorded_, now, id);
    recorded_ = std::move(now);
    if (!field)
        end_typing();
    const int count = steps_.count();
    steps_.push(step);
    // A new step rather than one merged into the open typing step.
    if (field && steps_.count() != count)
        open_typing_ = static_cast<Step*>(const_cast<QUndoCommand*>(steps_.command(count)));
    if (!field)
        emit step_done();
}

void SoundHistory::end_typing() {
    open_typing_ = nullptr;
}

void SoundHistory::undo() {
    go(&QUndoStack::undo);
}

void SoundHistory::redo() {
    go(&QUndoStack::redo);
}

void SoundHistory::go(void (QUndoStack::*move)()) {
    // A change still waiting becomes a step first, so undo takes back that change and not the one
    // before it.
    record();
    end_typing();
    {
        const QScopedValueRollback restoring(restoring_, true);
        (steps_.*move)();
    }
    // Captured afresh, so the next comparison starts from what the editor holds after the restore.
    // A record still queued then finds no difference and pushes nothing.
    recorded_ = capture_();
    pending_command_.clear();
    pending_field_ = nullptr;
    emit step_done();
}

bool SoundHistory::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_) {
        // Catches up on the changes that record passed over while the window was disabled.
        if (event->type() == QEvent::EnabledChange && window_.isEnabled())
            record_soon();
        return false;
    }
    if (event->type() == QEvent::FocusOut) {
        // The field's edit is over: its next keys make a new step.
        record();
        // After record, so that the last keys can still join the open step.
        end_typing();
    }
    return false;
}

} // namespace tonbrix
