#pragma once

#include "ui/field_input.h"
#include "ui/sound_history.h"
#include "variation/sound_variation.h"

#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;
class QWidget;

namespace tonbrix {

class Window;

// The editor's commands that make or move a whole sound: Copy and Paste Sound, Random Sound,
// Mutate, Generate, Keep When Randomising and Play on Change.
class SoundCommands : public QObject {
    Q_OBJECT
public:
    // What the commands ask of the editor.
    struct Editor {
        Window& window;
        SoundHistory& history;
        // The five fields, in the order of the sound's typed values.
        std::array<NumberField, 5> fields;
        std::array<QRadioButton*, 2> direction_options;
        std::function<EditorState()> state;
        // A whole new sound, shown as one undo step of the command.
        std::function<void(const QString& command, const EditorState&)> show;
        // The sound the fields make, or nothing, having said why.
        std::function<std::optional<SoundLine>()> typed_sound;
        // Plays the sound when every field converts; says nothing otherwise.
        std::function<void()> play_quietly;
    };

    explicit SoundCommands(Editor editor);
    ~SoundCommands() override;

    // Copy, Paste, Random, Mutate, Generate ▸ and Keep When Randomising ▸.
    void add_commands(QMenu* edit);
    void add_play_on_change(QMenu* edit);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void copy_command();
    void paste_command();
    void random_command();
    void generate_command(SoundKind kind);
    void mutate_command();

    SoundVariation& variation();
    // The sound as it stands, its kept fields read; nothing, having said why, when a kept field
    // is empty or does not convert.
    std::optional<SoundLine> kept_sound(const QString& command);
    // The new sound shown, the kept fields' texts as they were, and the status line and the
    // Stagger item too when the loop settings stay; or the command's refusal said.
    void show_made(const QString& command, const Result<SoundLine>& made, bool nothing_to_change,
                   bool loop_stays);
    // "Starting Frequency 440 and the loop setting", as the fields show them.
    QString kept_list() const;
    void show_kept(SoundValue value, bool kept);
    // The sound plays when Play on Change is on and it differs from the one last finished.
    void finished_change();

    Editor editor_;
    std::array<QAction*, 5> lock_marks_{};
    QMenu* keep_menu_ = nullptr;
    QAction* play_on_change_item_ = nullptr;
    KeptValues kept_;
    // The sound as the last finished change left it.
    EditorState finished_;
    // Made at the first command that draws, from TONBRIX_RANDOM_SEED when it is set.
    std::optional<SoundVariation> variation_;
};

} // namespace tonbrix
