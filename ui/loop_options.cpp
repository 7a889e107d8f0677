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

namespace tonbrix {

namespace {

const QString looping_on_caption = QStringLiteral("&Looping On");
const QString looping_off_caption = QStringLiteral("&Looping Off");

Form1& editor() {
    return windows().get<Form1>();
}

} // namespace

Form2::Form2() : Form(WindowId::Form2) {
    create_menu();
    create_controls();
    set_up_window(QStringLiteral("Loop Options"), Border{}, 4500, 3975, 3360, 3510);
}

void Form2::create_controls() {
    QWidget* form = area();
    Label1 = add_control<QLabel>(form, "Label1", 240, 360, 2295, 375);
    Label1->setText(QStringLiteral("Number of Iterations"));
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Text1 = add_control<QLineEdit>(form, "Text1", 1920, 360, 855, 375);

    const auto option = [form](const char* name, const char* text, int top, int width, int height) {
        auto* button = add_control<QRadioButton>(form, name, 240, top, width, height);
        button->setText(QString::fromLatin1(text));
        return button;
    };
    Option1 = option("Option1", "Wave", 840, 2055, 495);
    Option2 = option("Option2", "Stagger", 1440, 975, 495);
    Option3 = option("Option3", "Normal", 2040, 2415, 615);
    Option3->setChecked(true);

    Command1 = add_control<QPushButton>(form, "Command1", 240, 3000, 1215, 375);
    Command1->setText(QStringLiteral("OK"));
    Command1->setEnabled(false);
    Command2 = add_control<QPushButton>(form, "Command2", 1920, 3000, 1215, 375);
    Command2->setText(QStringLiteral("CANCEL"));

    QWidget* order[] = {Text1, Command1, Command2, Option1, Option2, Option3};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
    Text1->setFocus();

    new KeyFilter(Text1, KeyFilter::digits(), [this] { Command1->setEnabled(true); });
    Text1->installEventFilter(this);
    connect(Text1, &QLineEdit::textChanged, this, &Form2::iterations_changed);
    on_selected(Option1, this, [this] { wave_or_normal_selected(); });
    on_selected(Option2, this, [this] { stagger_selected(); });
    on_selected(Option3, this, [this] { wave_or_normal_selected(); });
    connect(Command1, &QPushButton::clicked, this, &Form2::ok_command);
    connect(Command2, &QPushButton::clicked, this, &Form2::cancel_command);
}

void Form2::create_menu() {
    mnustagopts = add_menu(menu_bar(), "mnustagopts", QStringLiteral("&Options"));
    mnustagger = add_menu_item(mnustagopts, "mnustagger", QStringLiteral("&Stagger"));
    mnulooping = add_menu_item(mnustagopts, "mnulooping", looping_on_caption);
    connect(mnustagger, &QAction::triggered, this, &Form2::open_stagger);
    connect(mnulooping, &QAction::triggered, this, &Form2::looping_command);
}

void Form2::on_load() {
    // The dialog as created, not the sound: CANCEL returns to it.
    saved_looping_caption = mnulooping->text();
    saved_stagger_menu = mnustagger->isEnabled() ? QStringLiteral("True") : QStringLiteral("False");
    saved_wave = Option1->isChecked();
    saved_stagger = Option2->isChecked();
    saved_normal = Option3->isChecked();

    if (windows().is_visible<Form4>())
        fill_from_wizard();
    else
        fill_from_sound();

    saved_iterations = iterations().value_or(0);
    if (saved_iterations > 0)
        Command1->setEnabled(true);
}

void Form2::fill_from_wizard() {
    auto& wizard = windows().get<Form4>();
    set_option(Option1, wizard.Option5->isChecked());
    const bool stagger = wizard.Option4->isChecked();
    // The wizard's sound is a Stagger sound already: no Stagger dialog for it.
    if (stagger)
        editor().test = 1;
    set_option(Option2, stagger);
    editor().test = 0;
    set_option(Option3, wizard.Option3->isChecked());
    Text1->setText(wizard.Label4->text());
    const double shown = text_to_double(wizard.Label4->text().toStdString()).value_or(0);
    mnulooping->setText(shown > 0 ? looping_off_caption : looping_on_caption);
    windows().set_enabled<Form4>(false);
}

void Form2::fill_from_sound() {
    const SoundEffect& sound = editor().sound();
    Text1->setText(shown_number(sound.nloops()));
    if (sound.nloops() > 0)
        Command1->setEnabled(true);
    switch (sound.stype()) {
    case 0:
        set_option(Option3, true);
        break;
    case 1:
        set_option(Option1, true);
        break;
    case 2:
        editor().test = 1;
        set_option(Option2, true);
        editor().test = 0;
        break;
    default:
        break;
    }
    mnustagger->setEnabled(sound.stype() == 2);
    set_options_enabled(iterations().value_or(0) != 0);
    mnulooping->setText(sound.nloops() <= 0 ? looping_on_caption : looping_off_caption);
}

void Form2::on_unload() {
    if (windows().is_visible<Form4>())
        windows().set_enabled<Form4>(true);
}

bool Form2::eventFilter(QObject* watched, QEvent* event) {
    // Opening the menu or going to another window is no moving on from the field.
    if (watched == Text1 && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason &&
            Text1->text().isEmpty())
            Text1->setText(QStringLiteral("0"));
    }
    return Form::eventFilter(watched, event);
}

void Form2::set_options_enabled(bool enabled) {
    for (QRadioButton* option : {Option1, Option2, Option3})
        option->setEnabled(enabled);
}

std::optional<Integer> Form2::iterations() const {
    return text_to_integer(Text1->text().toStdString());
}

void Form2::wave_or_normal_selected() {
    mnustagger->setEnabled(false);
    editor().mnustagger->setEnabled(false);
}

void Form2::stagger_selected() {
    if (editor().test == 1)
        return;
    mnustagger->setEnabled(true);
    editor().mnustagger->setEnabled(true);
    open_stagger();
}

void Form2::open_stagger() {
    windows().set_enabled<Form2>(false);
    windows().show<Form3>();
}

void Form2::looping_command() {
    if (mnulooping->text() == looping_on_caption) {
        mnulooping->setText(looping_off_caption);
        editor().Label6->setText(Form1::looping_on());
        Text1->setText(QStringLiteral("1"));
    } else {
        editor().Label6->setText(Form1::looping_off());
        mnulooping->setText(looping_on_caption);
        Text1->setText(QStringLiteral("0"));
        set_option(Option1, false);
        set_option(Option2, false);
        set_option(Option3, true);
        editor().sound().set_stype(0);
    }
    Command1->setEnabled(true);
}

void Form2::iterations_changed(const QString& text) {
    const bool none = text == QStringLiteral("0");
    set_options_enabled(!none);
    mnulooping->setText(none ? looping_on_caption : looping_off_caption);
}

void Form2::ok_command() {
    const auto value = iterations();
    if (!value) {
        refuse_field(this, Label1, Text1, NumberKind::Whole);
        return;
    }
    SoundEffect& sound = editor().sound();
    if (Option1->isChecked())
        sound.set_stype(1);
    else if (Option2->isChecked())
        sound.set_stype(2);
    else if (Option3->isChecked())
        sound.set_stype(0);
    sound.set_nloops(*value);
    editor().Label6->setText(*value > 0 ? Form1::looping_on() : Form1::looping_off());
    windows().set_enabled<Form1>(true);
    windows().unload<Form2>();
}

void Form2::cancel_command() {
    set_option(Option1, saved_wave);
    set_option(Option2, saved_stagger);
    set_option(Option3, saved_normal);
    Text1->setText(shown_number(saved_iterations));
    mnustagger->setEnabled(saved_stagger_menu == QStringLiteral("True"));
    mnulooping->setText(saved_looping_caption);
    windows().set_enabled<Form1>(true);
    windows().unload<Form2>();
}

} // namespace tonbrix
