#include "ui/loop_options.h"

#include "model/number_text.h"
#include "ui/archive_wizard.h"
#include "ui/controls.h"
#include "ui/dialogs.h"
#include "ui/editor.h"
#include "ui/stagger.h"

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

const QString looping_on_caption = QStringLiteral("&Looping On");
const QString looping_off_caption = QStringLiteral("&Looping Off");

EditorWindow& editor() {
    return windows().get<EditorWindow>();
}

} // namespace

LoopOptionsDialog::LoopOptionsDialog() : Window(WindowId::Form2) {
    create_menu();
    create_controls();
    set_up_window(QStringLiteral("Loop Options"), Border{}, 4500, 3975, 3360, 3510);
}

void LoopOptionsDialog::create_controls() {
    QWidget* place = area();
    iterations_label = add_control<QLabel>(place, "Label1", 240, 360, 2295, 375);
    iterations_label->setText(QStringLiteral("Number of Iterations"));
    iterations_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    iterations_field = add_control<QLineEdit>(place, "Text1", 1920, 360, 855, 375);

    const auto option = [place](const char* name, const char* text, int top, int width,
                                int height) {
        auto* button = add_control<QRadioButton>(place, name, 240, top, width, height);
        button->setText(QString::fromLatin1(text));
        return button;
    };
    wave_option = option("Option1", "Wave", 840, 2055, 495);
    stagger_option = option("Option2", "Stagger", 1440, 975, 495);
    normal_option = option("Option3", "Normal", 2040, 2415, 615);
    normal_option->setChecked(true);

    ok_button = add_control<QPushButton>(place, "Command1", 240, 3000, 1215, 375);
    ok_button->setText(QStringLiteral("OK"));
    ok_button->setEnabled(false);
    cancel_button = add_control<QPushButton>(place, "Command2", 1920, 3000, 1215, 375);
    cancel_button->setText(QStringLiteral("CANCEL"));

    QWidget* order[] = {iterations_field, ok_button,      cancel_button,
                        wave_option,      stagger_option, normal_option};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
    iterations_field->setFocus();

    new KeyFilter(iterations_field, KeyFilter::digits(), [this] { ok_button->setEnabled(true); });
    iterations_field->installEventFilter(this);
    connect(iterations_field, &QLineEdit::textChanged, this,
            &LoopOptionsDialog::iterations_changed);
    on_selected(wave_option, this, [this] { wave_or_normal_selected(); });
    on_selected(stagger_option, this, [this] { stagger_selected(); });
    on_selected(normal_option, this, [this] { wave_or_normal_selected(); });
    tab_stop_on_selected({wave_option, stagger_option, normal_option});
    connect(ok_button, &QPushButton::clicked, this, &LoopOptionsDialog::ok_command);
    connect(cancel_button, &QPushButton::clicked, this, &LoopOptionsDialog::cancel_command);
}

void LoopOptionsDialog::create_menu() {
    options_menu = add_menu(menu_bar(), "mnustagopts", QStringLiteral("&Options"));
    stagger_item = add_menu_item(options_menu, "mnustagger", QStringLiteral("&Stagger"));
    looping_item = add_menu_item(options_menu, "mnulooping", looping_on_caption);
    connect(stagger_item, &QAction::triggered, this, &LoopOptionsDialog::open_stagger);
    connect(looping_item, &QAction::triggered, this, &LoopOptionsDialog::looping_command);
}

void LoopOptionsDialog::on_load() {
    // The dialog as created, not the sound: CANCEL returns to it.
    saved_looping_caption = looping_item->text();
    saved_stagger_menu = stagger_item->isEnabled();
    saved_wave = wave_option->isChecked();
    saved_stagger = stagger_option->isChecked();
    saved_normal = normal_option->isChecked();

    if (windows().is_visible<ArchiveWizard>())
        fill_from_wizard();
    else
        fill_from_sound();

    saved_iterations = iterations().value_or(0);
    if (saved_iterations > 0)
        ok_button->setEnabled(true);
}

void LoopOptionsDialog::fill_from_wizard() {
    const auto& wizard = windows().get<ArchiveWizard>();
    // The wizard's sound is a Stagger sound already: no Stagger dialog for it.
    select_loop_type(wizard.shown_loop_type());
    const QString shown_iterations = wizard.shown_loop_iterations();
    iterations_field->setText(shown_iterations);
    const double shown = text_to_double(shown_iterations.toStdString()).value_or(0);
    looping_item->setText(shown > 0 ? looping_off_caption : looping_on_caption);
    windows().set_enabled<ArchiveWizard>(false);
}

void LoopOptionsDialog::fill_from_sound() {
    const SoundEffect& sound = editor().sound();
    iterations_field->setText(shown_number(sound.loop_iterations));
    if (sound.loop_iterations > 0)
        ok_button->setEnabled(true);
    select_loop_type(sound.loop_type);
    stagger_item->setEnabled(sound.loop_type == LoopType::stagger);
    set_options_enabled(iterations().value_or(0) != 0);
    looping_item->setText(sound.loop_iterations <= 0 ? looping_on_caption : looping_off_caption);
}

void LoopOptionsDialog::show_loop(LoopType type, Integer iterations) {
    iterations_field->setText(shown_number(iterations));
    select_loop_type(type);
}

void LoopOptionsDialog::stagger_cancelled() {
    set_option(normal_option, true);
    set_option(stagger_option, false);
}

void LoopOptionsDialog::select_loop_type(LoopType type) {
    switch (type) {
    case LoopType::normal:
        set_option(normal_option, true);
        break;
    case LoopType::wave:
        set_option(wave_option, true);
        break;
    case LoopType::stagger: {
        const QScopedValueRollback suppressed(stagger_dialog_suppressed_, true);
        set_option(stagger_option, true);
        break;
    }
    default:
        break;
    }
}

void LoopOptionsDialog::on_unload() {
    if (windows().is_visible<ArchiveWizard>())
        windows().set_enabled<ArchiveWizard>(true);
}

bool LoopOptionsDialog::eventFilter(QObject* watched, QEvent* event) {
    // Opening the menu or going to another window is no moving on from the field.
    if (watched == iterations_field && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason &&
            iterations_field->text().isEmpty())
            iterations_field->setText(QStringLiteral("0"));
    }
    return Window::eventFilter(watched, event);
}

void LoopOptionsDialog::set_options_enabled(bool enabled) {
    for (QRadioButton* option : {wave_option, stagger_option, normal_option})
        option->setEnabled(enabled);
}

std::optional<Integer> LoopOptionsDialog::iterations() const {
    return text_to_integer(iterations_field->text().toStdString());
}

void LoopOptionsDialog::wave_or_normal_selected() {
    stagger_item->setEnabled(false);
    editor().enable_stagger_menu(false);
}

void LoopOptionsDialog::stagger_selected() {
    if (stagger_dialog_suppressed_)
        return;
    stagger_item->setEnabled(true);
    editor().enable_stagger_menu(true);
    open_stagger();
}

void LoopOptionsDialog::open_stagger() {
    windows().set_enabled<LoopOptionsDialog>(false);
    windows().show<StaggerDialog>();
}

void LoopOptionsDialog::looping_command() {
    if (looping_item->text() == looping_on_caption) {
        looping_item->setText(looping_off_caption);
        editor().set_looping_status(true);
        iterations_field->setText(QStringLiteral("1"));
    } else {
        editor().set_looping_status(false);
        looping_item->setText(looping_on_caption);
        iterations_field->setText(QStringLiteral("0"));
        set_option(wave_option, false);
        set_option(stagger_option, false);
        set_option(normal_option, true);
        editor().sound().loop_type = LoopType::normal;
    }
    ok_button->setEnabled(true);
}

void LoopOptionsDialog::iterations_changed(const QString& text) {
    const bool none = text == QStringLiteral("0");
    set_options_enabled(!none);
    looping_item->setText(none ? looping_on_caption : looping_off_caption);
}

void LoopOptionsDialog::ok_command() {
    const auto value = iterations();
    if (!value) {
        refuse_field(this, iterations_label, iterations_field, NumberKind::Whole);
        return;
    }
    SoundEffect& sound = editor().sound();
    if (wave_option->isChecked())
        sound.loop_type = LoopType::wave;
    else if (stagger_option->isChecked())
        sound.loop_type = LoopType::stagger;
    else if (normal_option->isChecked())
        sound.loop_type = LoopType::normal;
    sound.loop_iterations = *value;
    editor().set_looping_status(*value > 0);
    windows().set_enabled<EditorWindow>(true);
    windows().unload<LoopOptionsDialog>();
}

void LoopOptionsDialog::cancel_command() {
    set_option(wave_option, saved_wave);
    set_option(stagger_option, saved_stagger);
    set_option(normal_option, saved_normal);
    iterations_field->setText(shown_number(saved_iterations));
    stagger_item->setEnabled(saved_stagger_menu);
    looping_item->setText(saved_looping_caption);
    windows().set_enabled<EditorWindow>(true);
    windows().unload<LoopOptionsDialog>();
}

} // namespace tonbrix
