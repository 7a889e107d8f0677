/*
 * Edits the loop type and iteration count of the editor's sound, starting from the wizard's values
 * when the wizard is visible. on_load stores what CANCEL restores and fills the controls; after
 * that the field's textChanged signal keeps the options and the Looping caption in step with the
 * count. OK writes both values to the editor, while selecting an option or switching looping off
 * can act on the editor at once.
 */
#include "ui/loop_options.h"

#include "model/number_text.h"
#include "ui/archive_wizard.h"
#include "ui/described.h"
#include "ui/dialogs.h"
#include "ui/editor.h"
#include "ui/field_input.h"
#include "ui/geometry.h"
#include "ui/keyboard.h"
#include "ui/options.h"
#include "ui/stagger.h"
#include "ui/texts.h"

#include <QAction>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>

namespace tonbrix {

namespace {

// The captions double as state: looping_command compares the item's text with this one to tell
// which way to switch.
const QString looping_on_caption = QStringLiteral("&Looping On");
const QString looping_off_caption = QStringLiteral("&Looping Off");

EditorWindow& editor() {
    return windows().get<EditorWindow>();
}

} // namespace

LoopOptionsDialog::LoopOptionsDialog() : Window(WindowId::Form2) {
    create_menu();
    create_controls();
    set_up_window(QStringLiteral("Loop Options"), Border{}, {4500, 3975, 3360, 3510});
}

void LoopOptionsDialog::create_controls() {
    QWidget* place = area();
    iterations_caption_ = add_control<QLabel>(place, "Label1", {240, 360, 2295, 375});
    iterations_caption_->setText(QStringLiteral("Number of Iterations"));
    iterations_caption_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    iterations_field_ = add_control<QLineEdit>(place, "Text1", {1920, 360, 855, 375});
    describe_field(iterations_caption_, iterations_field_,
                   QStringLiteral("times the sound is played, ") + qt_text(digits_rule) +
                       QStringLiteral("; 0 for no looping"));

    const auto option = [place](const char* name, const char* text, Twips option_place) {
        auto* button = add_control<QRadioButton>(place, name, option_place);
        button->setText(QString::fromLatin1(text));
        return button;
    };
    loop_type_options_.wave = option("Option1", "Wave", {240, 840, 2055, 495});
    loop_type_options_.stagger = option("Option2", "Stagger", {240, 1440, 975, 495});
    loop_type_options_.normal = option("Option3", "Normal", {240, 2040, 2415, 615});
    // Checked before the handlers are connected below, so building the dialog does not reach into
    // the editor.
    loop_type_options_.normal->setChecked(true);

    ok_button_ = add_control<QPushButton>(place, "Command1", {240, 3000, 1215, 375});
    ok_button_->setText(QStringLiteral("OK"));
    // Loading a count above zero, the Looping command or the key filter's callback enables OK.
    ok_button_->setEnabled(false);
    cancel_button_ = add_control<QPushButton>(place, "Command2", {1920, 3000, 1215, 375});
    cancel_button_->setText(QStringLiteral("CANCEL"));

    set_tab_order({iterations_field_, ok_button_, cancel_button_, loop_type_options_.wave,
                   loop_type_options_.stagger, loop_type_options_.normal});
    iterations_field_->setFocus();

    new KeyFilter(iterations_field_, KeyFilter::digits(), [this] { ok_button_->setEnabled(true); });
    iterations_field_->installEventFilter(this);
    // textChanged also fires when code sets a different text, so filling the field updates the
    // options and the caption too.
    connect(iterations_field_, &QLineEdit::textChanged, this,
            &LoopOptionsDialog::iterations_changed);
    on_selected(loop_type_options_.wave, this, [this] { wave_or_normal_selected(); });
    on_selected(loop_type_options_.stagger, this, [this] { stagger_selected(); });
    on_selected(loop_type_options_.normal, this, [this] { wave_or_normal_selected(); });
    tab_stop_on_selected(
        {loop_type_options_.wave, loop_type_options_.stagger, loop_type_options_.normal});
    connect(ok_button_, &QPushButton::clicked, this, &LoopOptionsDialog::ok_command);
    connect(cancel_button_, &QPushButton::clicked, this, &LoopOptionsDialog::cancel_command);
}

void LoopOptionsDialog::create_menu() {
    QMenu* options_menu = add_menu(menu_bar(), "mnustagopts", QStringLiteral("&Options"));
    stagger_item_ = add_menu_item(options_menu, "mnustagger", QStringLiteral("&Stagger"));
    looping_item_ = add_menu_item(options_menu, "mnulooping", looping_on_caption);
    connect(stagger_item_, &QAction::triggered, this, &LoopOptionsDialog::open_stagger);
    connect(looping_item_, &QAction::triggered, this, &LoopOptionsDialog::looping_command);
}

void LoopOptionsDialog::on_load() {
    // The dialog as created, not the sound: CANCEL returns to it.
    saved_looping_caption_ = looping_item_->text();
    saved_stagger_menu_ = stagger_item_->isEnabled();
    saved_wave_ = loop_type_options_.wave->isChecked();
    saved_stagger_ = loop_type_options_.stagger->isChecked();
    saved_normal_ = loop_type_options_.normal->isChecked();

    if (windows().is_visible<ArchiveWizard>())
        fill_from_wizard();
    else
        fill_from_sound();

    // Read after filling, unlike the other saved values, so CANCEL returns to the count shown at
    // load. Text that gives no Integer counts as 0.
    saved_iterations_ = iterations().value_or(0);
    if (saved_iterations_ > 0)
        ok_button_->setEnabled(true);
}

void LoopOptionsDialog::fill_from_wizard() {
    const auto& wizard = windows().get<ArchiveWizard>();
    // The wizard's sound is a Stagger sound already: no Stagger dialog for it.
    select_loop_type(wizard.shown_loop_type());
    const QString shown_iterations = wizard.shown_loop_iterations();
    iterations_field_->setText(shown_iterations);
    const double shown = text_to_double(shown_iterations.toStdString()).value_or(0);
    // Set again after iterations_changed, which takes every text but exactly 0 as looping; here
    // only a number above zero does.
    looping_item_->setText(shown > 0 ? looping_off_caption : looping_on_caption);
    // Keeps the wizard from being used while this dialog is open; on_unload enables it again.
    windows().set_enabled<ArchiveWizard>(false);
}

void LoopOptionsDialog::fill_from_sound() {
    const SoundEffect& sound = editor().sound();
    iterations_field_->setText(shown_number(sound.loop_iterations));
    if (sound.loop_iterations > 0)
        ok_button_->setEnabled(true);
    select_loop_type(sound.loop_type);
    // Set from the sound because no handler does it here: Stagger's returns early, and Normal's
    // does not run when Normal was selected already.
    stagger_item_->setEnabled(sound.loop_type == LoopType::stagger);
    set_options_enabled(iterations().value_or(0) != 0);
    // A count below zero shows Looping On as well, where iterations_changed, which looks only for
    // the text 0, would show Looping Off.
    looping_item_->setText(sound.loop_iterations <= 0 ? looping_on_caption : looping_off_caption);
}

void LoopOptionsDialog::show_loop(LoopType type, Integer iterations) {
    // iterations_changed follows from this and sets the caption and whether the options can be
    // used. The saved values stay as on_load left them.
    iterations_field_->setText(shown_number(iterations));
    select_loop_type(type);
}

void LoopOptionsDialog::stagger_cancelled() {
    // Runs wave_or_normal_selected, which disables the Stagger commands here and in the editor.
    set_option(loop_type_options_.normal, true);
    set_option(loop_type_options_.stagger, false);
}

void LoopOptionsDialog::select_loop_type(LoopType type) {
    QRadioButton* option = loop_type_options_.option_of(type);
    if (!option)
        return;
    // Only Stagger's handler asks, and it opens no dialog now.
    const QScopedValueRollback suppressed(stagger_dialog_suppressed_, true);
    // The handler runs inside this call, while the flag is still set; the flag gets its old value
    // back on return.
    set_option(option, true);
}

void LoopOptionsDialog::on_unload() {
    if (windows().is_visible<ArchiveWizard>())
        windows().set_enabled<ArchiveWizard>(true);
}

bool LoopOptionsDialog::eventFilter(QObject* watched, QEvent* event) {
    // Opening the menu or going to another window is no moving on from the field.
    if (watched == iterations_field_ && event->type() == QEvent::FocusOut) {
        // The event type was checked first, so the cast holds. A field left empty becomes 0, which
        // disables the options through iterations_changed.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason &&
            iterations_field_->text().isEmpty())
            iterations_field_->setText(QStringLiteral("0"));
    }
    return Window::eventFilter(watched, event);
}

// Disabled options keep their selection, so OK with a count of 0 still stores the selected type.
void LoopOptionsDialog::set_options_enabled(bool enabled) {
    for (QRadioButton* option :
         {loop_type_options_.wave, loop_type_options_.stagger, loop_type_options_.normal})
        option->setEnabled(enabled);
}

// Loading takes a missing value as 0, while ok_command refuses it.
std::optional<Integer> LoopOptionsDialog::iterations() const {
    return text_to_integer(iterations_field_->text().toStdString());
}

// Runs for a selection made by code too, such as CANCEL putting Normal back.
void LoopOptionsDialog::wave_or_normal_selected() {
    stagger_item_->setEnabled(false);
    editor().enable_stagger_menu(false);
}

void LoopOptionsDialog::stagger_selected() {
    // Leaves the Stagger commands as they are; fill_from_sound sets this dialog's own item
    // afterwards.
    if (stagger_dialog_suppressed_)
        return;
    stagger_item_->setEnabled(true);
    editor().enable_stagger_menu(true);
    open_stagger();
}

// The menu item leads here as well: clicking Stagger when it is already selected toggles nothing,
// so it would not open the dialog again.
void LoopOptionsDialog::open_stagger() {
    windows().set_enabled<LoopOptionsDialog>(false);
    windows().show<StaggerDialog>();
}

// Switching looping off changes the sound's loop type and the editor's status at once: CANCEL
// does not undo it.
void LoopOptionsDialog::looping_command() {
    // The caption names what the command will do, so Looping On shows while looping is off.
    if (looping_item_->text() == looping_on_caption) {
        looping_item_->setText(looping_off_caption);
        editor().set_looping_status(true);
        // Through iterations_changed this also enables the options, which a count of 0 had
        // disabled.
        iterations_field_->setText(QStringLiteral("1"));
    } else {
        editor().set_looping_status(false);
        looping_item_->setText(looping_on_caption);
        iterations_field_->setText(QStringLiteral("0"));
        // Clearing runs no handler. Selecting Normal below does if it was not selected, and that
        // disables the Stagger commands.
        set_option(loop_type_options_.wave, false);
        set_option(loop_type_options_.stagger, false);
        set_option(loop_type_options_.normal, true);
        // Passes the sound's own count, not the field's. A Wave sound with 3 iterations becomes
        // Normal with 3, and the 0 now in the field reaches it only with OK.
        editor().set_loop(LoopType::normal, editor().sound().loop_iterations);
    }
    // iterations_changed does not touch OK, so a count set by code needs this.
    ok_button_->setEnabled(true);
}

void LoopOptionsDialog::iterations_changed(const QString& text) {
    // Only the exact text 0 means no looping. A field emptied to type a new number keeps the
    // options enabled.
    const bool none = text == QStringLiteral("0");
    set_options_enabled(!none);
    looping_item_->setText(none ? looping_on_caption : looping_off_caption);
}

void LoopOptionsDialog::ok_command() {
    const auto value = iterations();
    if (!value) {
        // The dialog stays open and the sound is not changed.
        refuse_field(this, iterations_caption_, iterations_field_, NumberKind::digits);
        return;
    }
    // With no option selected the sound keeps its loop type.
    editor().set_loop(loop_type_options_.selected().value_or(editor().sound().loop_type), *value);
    editor().set_looping_status(*value > 0);
    windows().set_enabled<EditorWindow>(true);
    windows().unload<LoopOptionsDialog>();
}

void LoopOptionsDialog::cancel_command() {
    // The order matters: selecting an option can disable the Stagger item, and filling the field
    // rewrites the Looping caption. Both are therefore restored after the options and the field.
    set_option(loop_type_options_.wave, saved_wave_);
    set_option(loop_type_options_.stagger, saved_stagger_);
    set_option(loop_type_options_.normal, saved_normal_);
    iterations_field_->setText(shown_number(saved_iterations_));
    stagger_item_->setEnabled(saved_stagger_menu_);
    looping_item_->setText(saved_looping_caption_);
    windows().set_enabled<EditorWindow>(true);
    windows().unload<LoopOptionsDialog>();
}

} // namespace tonbrix
