/*
 * Adds the whole-sound commands to the Edit menu and carries them out on the editor's state.
 * Random Sound and Generate start from kept_sound and Mutate from the typed sound; variation()
 * supplies what makes the new values, and show_made shows the result or explains the refusal.
 * Paste shows its sound directly, without regard to kept values. kept_ changes only through the
 * Keep menu's items, which the lock marks in the fields also work. The constructor makes those
 * marks, so that add_commands can connect them; finished_change plays the sound after an edit
 * while Play on Change is on.
 */
#include "ui/sound_commands.h"

#include "ui/described.h"
#include "ui/dialogs.h"
#include "ui/editor.h"
#include "ui/field_input.h"
#include "ui/settings.h"
#include "ui/sound_clipboard.h"
#include "ui/texts.h"
#include "ui/windows.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>

#include <cstdlib>
#include <random>
#include <vector>

namespace tonbrix {

namespace {

// name identifies the menu item and, with "mark" added, the lock in its field: mnukeepdelay goes
// with mnukeepdelaymark. An & in text marks the letter that chooses the item.
struct KeepItem {
    const char* name;
    const char* text;
};
// In the order of sound_values.
constexpr std::array<KeepItem, sound_values.size()> keep_item_texts{{
    {"mnukeepstartfreq", "Starting &Frequency"},
    {"mnukeepnumnotes", "&Number of Notes"},
    {"mnukeepvarfactor", "&Variance Factor"},
    {"mnukeepdelay", "&Delay"},
    {"mnukeeppause", "&Pause"},
    {"mnukeepdirection", "D&irection"},
    {"mnukeeploop", "&Loop Setting"},
}};

// show_kept uses a SoundValue's number as an index, so the numbers of the typed values must follow
// the order of the editor's fields.
constexpr std::size_t direction_index = static_cast<std::size_t>(SoundValue::direction);

QString kept_description(const QString& description) {
    return QStringLiteral("kept, ") + description;
}

// The field's own description, without the mark of a kept value.
QString plain_description(const QString& description) {
    // Given an empty description, kept_description returns the bare mark, so the two functions
    // cannot drift apart: "kept, in Hz" loses its first 6 characters and gives "in Hz".
    const QString mark = kept_description({});
    return description.startsWith(mark) ? description.mid(mark.size()) : description;
}

// A sound line as the editor shows it, its loop settings in the status line and the Stagger
// menu item.
EditorState state_of(const SoundLine& line) {
    // A loop_iterations above 0 shows as looping on, and 0 as off; Stagger follows loop_type
    // alone, even when looping is off.
    return {sound_of(line), texts_of(line),
            line.loop_iterations > 0 ? EditorWindow::looping_on() : EditorWindow::looping_off(),
            line.loop_type == LoopType::stagger};
}

std::string& text_of(SoundTexts& texts, std::size_t field) {
    // field must be 0 to 4, in the order of the editor's fields; 2 gives the variance. The
    // reference leads into texts, so that show_made can assign through it.
    std::string* const all[] = {&texts.start_frequency, &texts.num_notes, &texts.variance,
                                &texts.delay, &texts.pause};
    return *all[field];
}

} // namespace

// The window is read for the parent before editor is moved from, as a base class is initialised
// before the members. As the parent, the window deletes this object.
SoundCommands::SoundCommands(Editor editor) : QObject(&editor.window), editor_(std::move(editor)) {
    for (std::size_t i = 0; i < editor_.fields.size(); ++i) {
        QLineEdit* field = editor_.fields[i].field;
        // Inside the field, where the eye is; a click on it lets the value go.
        QAction* lock = field->addAction(QIcon(QStringLiteral(":/assets/lock.svg")),
                                         QLineEdit::TrailingPosition);
        lock->setObjectName(QString::fromLatin1(keep_item_texts[i].name) + QStringLiteral("mark"));
        lock->setToolTip(QStringLiteral("Kept when randomising; click to let it change"));
        lock->setVisible(false);
        // The button that shows it, named for a screen reader.
        for (QObject* shown : lock->associatedObjects())
            if (auto* button = qobject_cast<QWidget*>(shown); button && button != field)
                describe(button, QStringLiteral("Kept"), lock->toolTip());
        lock_marks_[i] = lock;
        field->installEventFilter(this);
        // finished_change plays only when the sound differs from finished_, so a signal that
        // brings no change is harmless.
        connect(field, &QLineEdit::editingFinished, this, &SoundCommands::finished_change);
    }
    connect(&editor_.history, &SoundHistory::step_done, this, &SoundCommands::finished_change);
}

SoundCommands::~SoundCommands() = default;

void SoundCommands::add_commands(QMenu* edit) {
    QAction* copy_item =
        editor_.window.add_menu_item(edit, "mnucopysound", QStringLiteral("&Copy Sound"));
    copy_item->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    QAction* paste_item =
        editor_.window.add_menu_item(edit, "mnupastesound", QStringLiteral("P&aste Sound"));
    paste_item->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));
    edit->addSeparator();
    QAction* random_item =
        editor_.window.add_menu_item(edit, "mnurandom", QStringLiteral("Ra&ndom Sound"));
    random_item->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    QAction* mutate_item =
        editor_.window.add_menu_item(edit, "mnumutate", QStringLiteral("&Mutate"));
    mutate_item->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    QList<QAction*> items{copy_item, paste_item, random_item, mutate_item};

    QMenu* generate = editor_.window.add_menu(edit, "mnugenerate", QStringLiteral("&Generate"));
    for (std::size_t i = 0; i < sound_kinds.size(); ++i) {
        const SoundKind kind = sound_kinds[i];
        const QString name = qt_text(ranges_of(kind).name);
        // Hyphens are dropped and letters lowered: a kind named "Ab-Cd" would give
        // mnugenerateabcd. The name is held in a variable so that constData stays valid through
        // the call below.
        const QByteArray object_name =
            "mnugenerate" + name.toLower().remove(QLatin1Char('-')).toLatin1();
        QAction* item = editor_.window.add_menu_item(generate, object_name.constData(),
                                                     QLatin1Char('&') + name);
        // The first kind gets Ctrl+1, the third Ctrl+3. The key codes of the digits run on from
        // Key_1 to Key_9, so this holds for up to nine kinds.
        item->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + static_cast<int>(i))));
        connect(item, &QAction::triggered, this, [this, kind] { generate_command(kind); });
        items << item;
    }

    keep_menu_ = editor_.window.add_menu(edit, "mnukeep", QStringLiteral("&Keep When Randomising"));
    for (std::size_t i = 0; i < sound_values.size(); ++i) {
        const SoundValue value = sound_values[i];
        QAction* item = editor_.window.add_menu_item(keep_menu_, keep_item_texts[i].name,
                                                     QString::fromLatin1(keep_item_texts[i].text));
        item->setCheckable(true);
        // toggled and not triggered, because the lock below clears the item with setChecked, which
        // emits toggled alone. Either way show_kept is called and kept_ follows the tick.
        connect(item, &QAction::toggled, this, [this, value](bool on) { show_kept(value, on); });
        if (i < lock_marks_.size())
            connect(lock_marks_[i], &QAction::triggered, item, [item] { item->setChecked(false); });
    }
    for (QAction* item : items)
        item->setShortcutContext(Qt::WindowShortcut);

    connect(copy_item, &QAction::triggered, this, &SoundCommands::copy_command);
    connect(paste_item, &QAction::triggered, this, &SoundCommands::paste_command);
    connect(random_item, &QAction::triggered, this, &SoundCommands::random_command);
    connect(mutate_item, &QAction::triggered, this, &SoundCommands::mutate_command);
}

void SoundCommands::add_play_on_change(QMenu* edit) {
    play_on_change_item_ =
        editor_.window.add_menu_item(edit, "mnuplayonchange", QStringLiteral("Play on C&hange"));
    play_on_change_item_->setCheckable(true);
    // Set before toggled is connected, so that restoring the choice does not write it back.
    // finished_ is taken next, so that the sound already shown does not count as a change.
    play_on_change_item_->setChecked(play_on_change());
    finished_ = editor_.state();
    connect(play_on_change_item_, &QAction::toggled, this, [this](bool on) {
        remember_play_on_change(on);
        // Taken afresh at each toggle, so that edits made while the item was off are not played
        // once it is on.
        finished_ = editor_.state();
    });
}

bool SoundCommands::eventFilter(QObject* watched, QEvent* event) {
    // Returning false lets the field handle the event itself. keep_menu_ is null until
    // add_commands has run, and the field then shows its usual menu.
    if (event->type() != QEvent::ContextMenu || !keep_menu_)
        return false;
    // The field's own editing items, and what it can keep below them.
    auto* field = static_cast<QLineEdit*>(watched);
    QMenu* menu = field->createStandardContextMenu();
    // The caller owns this menu, and popup returns while it is still open, so it has to delete
    // itself on closing. keep_menu_ survives that, since addMenu does not take ownership of a menu
    // it is given.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addSeparator();
    menu->addMenu(keep_menu_);
    menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
    // The event ends here; passed on, it would make the field open its own menu as well.
    return true;
}

SoundVariation& SoundCommands::variation() {
    // Built once, so the environment is read, and a bad seed reported, at the first command that
    // draws and not again. A seed that does not parse is treated as absent, and random_device
    // supplies one.
    if (!variation_) {
        std::optional<std::uint64_t> seed;
        if (const char* seed_text = std::getenv("TONBRIX_RANDOM_SEED")) {
            const Result<std::uint64_t> parsed = parse_seed(seed_text);
            if (parsed)
                seed = *parsed;
            else
                warn(&editor_.window, QStringLiteral("TONBRIX_RANDOM_SEED is not used: %1.")
                                          .arg(qt_text(parsed.error())));
        }
        variation_.emplace(seed.value_or(std::random_device{}()));
    }
    return *variation_;
}

void SoundCommands::copy_command() {
    // typed_sound is asked only for its verdict; the line itself is made from the state, texts
    // included.
    if (!editor_.typed_sound())
        return;
    const EditorState now = editor_.state();
    copy_sound_line(format_sound_line(now.texts, now.sound));
}

void SoundCommands::paste_command() {
    const Result<SoundLine> pasted = pasted_sound();
    if (!pasted) {
        warn(&editor_.window, QStringLiteral("The clipboard holds no sound line to paste: %1.")
                                  .arg(qt_text(pasted.error())));
        return;
    }
    editor_.show(QStringLiteral("Paste Sound"), state_of(*pasted));
}

std::optional<SoundLine> SoundCommands::kept_sound(const QString& command) {
    const EditorState now = editor_.state();
    SoundLine sound = line_of(now.sound);
    // Only the kept fields have to convert. The others are about to be replaced, so an empty or
    // mistyped one does not stop the command.
    std::vector<NumberField> kept_fields;
    for (std::size_t i = 0; i < editor_.fields.size(); ++i)
        if (kept_.has(sound_values[i]))
            kept_fields.push_back(editor_.fields[i]);
    if (const std::optional<NumberField> fault = first_fault(kept_fields, EmptyFields::at_fault)) {
        if (fault->empty()) {
            warn(&editor_.window, QStringLiteral("%1 keeps %2, and it is empty.")
                                      .arg(command, fault->caption->text()));
            fault->field->setFocus();
        } else {
            refuse_field(&editor_.window, fault->caption, fault->field, fault->kind);
        }
        return std::nullopt;
    }
    for (std::size_t i = 0; i < editor_.fields.size(); ++i) {
        if (!kept_.has(sound_values[i]))
            continue;
        // first_fault found nothing wrong with the kept fields, empty ones included, so there is a
        // value to dereference.
        const double value = *editor_.fields[i].value();
        switch (sound_values[i]) {
        case SoundValue::start_frequency:
            sound.start_frequency = value;
            break;
        case SoundValue::num_notes:
            sound.num_notes = static_cast<Integer>(value);
            break;
        case SoundValue::variance:
            sound.variance = value;
            break;
        case SoundValue::delay:
            sound.delay = static_cast<Integer>(value);
            break;
        // Only the pause gets here: the loop covers the five fields, and the direction and the
        // loop setting are not among them.
        default:
            sound.pause = static_cast<Integer>(value);
            break;
        }
    }
    return sound;
}

void SoundCommands::random_command() {
    const QString command = QStringLiteral("Random Sound");
    const std::optional<SoundLine> current = kept_sound(command);
    // kept_.all() tells show_made that a refusal means nothing was left to change; a kept loop
    // setting also leaves the loop display as it is.
    if (current)
        show_made(command, variation().random_sound(*current, kept_), kept_.all(),
                  kept_.has(SoundValue::loop));
}

void SoundCommands::generate_command(SoundKind kind) {
    const QString command = QStringLiteral("Generate ") + qt_text(ranges_of(kind).name);
    const std::optional<SoundLine> current = kept_sound(command);
    if (current)
        show_made(command, variation().generate(kind, *current, kept_), kept_.all(),
                  kept_.has(SoundValue::loop));
}

void SoundCommands::mutate_command() {
    // Mutate moves the present values, so each field has to convert, kept or not.
    const std::optional<SoundLine> typed = editor_.typed_sound();
    if (typed)
        // It moves the typed values alone: the loop settings stay as they are shown.
        show_made(QStringLiteral("Mutate"), variation().mutate(*typed, kept_), kept_.all_typed(),
                  true);
}

void SoundCommands::show_made(const QString& command, const Result<SoundLine>& made,
                              bool nothing_to_change, bool loop_stays) {
    // A refusal leaves the shown sound alone. With everything kept it reads "Random Sound has
    // nothing to change"; otherwise the kept values are named as what stands in the way.
    if (!made) {
        const QString reason = qt_text(made.error());
        warn(&editor_.window,
             nothing_to_change
                 ? QStringLiteral("%1 has nothing to change: %2.").arg(command, reason)
                 : QStringLiteral("%1 cannot keep %2: %3.").arg(command, kept_list(), reason));
        return;
    }
    const EditorState now = editor_.state();
    EditorState next = state_of(*made);
    // state_of worked both out from the new line; the ones now shown are put back in their place.
    if (loop_stays) {
        next.looping_status = now.looping_status;
        next.stagger_menu = now.stagger_menu;
    }
    // A kept value stays as it was typed ("440.0" stays so).
    SoundTexts texts = next.texts;
    SoundTexts kept_texts = now.texts;
    for (std::size_t i = 0; i < editor_.fields.size(); ++i)
        if (kept_.has(sound_values[i]))
            text_of(texts, i) = text_of(kept_texts, i);
    next.texts = texts;
    editor_.show(command, next);
}

QString SoundCommands::kept_list() const {
    QStringList kept;
    for (std::size_t i = 0; i < sound_values.size(); ++i) {
        if (!kept_.has(sound_values[i]))
            continue;
        if (i < editor_.fields.size())
            kept << editor_.fields[i].caption->text() + QLatin1Char(' ') +
                        editor_.fields[i].field->text();
        else if (sound_values[i] == SoundValue::direction)
            kept << QStringLiteral("the direction");
        else
            kept << QStringLiteral("the loop setting");
    }
    // At least one value must be kept, as takeLast needs a list that is not empty. Of the entries
    // a, b and c, last takes c and the rest join to "a, b", which gives "a, b and c"; a single
    // entry is returned alone.
    const QString last = kept.takeLast();
    return kept.isEmpty() ? last : kept.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

void SoundCommands::show_kept(SoundValue value, bool kept) {
    kept_.set(value, kept);
    const auto index = static_cast<std::size_t>(value);
    const auto mark = [kept](QWidget* control) {
        // An earlier mark is stripped first, so that marking twice does not give "kept, kept, ".
        const QString plain = plain_description(control->accessibleDescription());
        control->setAccessibleDescription(kept ? kept_description(plain) : plain);
    };
    // A field shows its lock and is described as kept; a kept direction is told in the
    // descriptions of both its options; the loop setting has no control to mark here and changes
    // kept_ alone.
    if (index < editor_.fields.size()) {
        lock_marks_[index]->setVisible(kept);
        mark(editor_.fields[index].field);
    } else if (index == direction_index) {
        for (QRadioButton* option : editor_.direction_options)
            mark(option);
    }
}

void SoundCommands::finished_change() {
    // Play on Change marks where it starts from when it is turned on.
    if (!play_on_change_item_ || !play_on_change_item_->isChecked())
        return;
    const EditorState now = editor_.state();
    if (now.looks_like(finished_))
        return;
    // Stored even if play_quietly then plays nothing because a field does not convert: once
    // corrected, the sound differs again and is played.
    finished_ = now;
    editor_.play_quietly();
}

} // namespace tonbrix
