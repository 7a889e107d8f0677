/*
 * Lets the user set a sound's stagger iterations and variance factor in a small window. Loading it
 * fills both fields from the editor's sound; OK parses them and hands the pair back to the editor,
 * while Cancel hands over nothing. Either way the window behind it, Loop Options if visible and
 * otherwise the editor, is enabled again before this one unloads. The Archive Wizard is given back
 * separately, by the unload handler.
 */
#include "ui/stagger.h"

#include "model/number_text.h"
#include "ui/archive_wizard.h"
#include "ui/described.h"
#include "ui/dialogs.h"
#include "ui/editor.h"
#include "ui/field_input.h"
#include "ui/geometry.h"
#include "ui/keyboard.h"
#include "ui/loop_options.h"
#include "ui/texts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace tonbrix {

StaggerDialog::StaggerDialog() : Window(WindowId::Form3) {
    QWidget* place = area();
    // caption and edit are references to the member pointers, so one call both builds a row and
    // sets the members that show_stagger and ok_command use later.
    const auto field = [place](QLabel*& caption, const char* caption_name, const char* text,
                               int top, int caption_width, QLineEdit*& edit, const char* edit_name,
                               const QString& allowed, const QString& unit) {
        caption = add_control<QLabel>(place, caption_name, {240, top, caption_width, 375});
        caption->setText(QString::fromLatin1(text));
        caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // A caption too long for its control goes on in a second line rather than being cut.
        caption->setWordWrap(true);
        edit = add_control<QLineEdit>(place, edit_name, {2160, top, 975, 375});
        new KeyFilter(edit, allowed);
        describe_field(caption, edit, unit);
    };
    field(iterations_caption_, "Label1", "Number of Iterations", 360, 1455, iterations_field_,
          "Text1", KeyFilter::digits(),
          QStringLiteral("raised passes played after the loops, ") + qt_text(digits_rule));
    field(variance_caption_, "Label2", "Variance Factor", 1080, 1695, variance_field_, "Text2",
          KeyFilter::decimal(),
          QStringLiteral("times the starting frequency at each raised pass, digits and a decimal "
                         "point"));

    auto* ok_button = add_control<QPushButton>(place, "Command1", {1560, 1800, 975, 375});
    ok_button->setText(QStringLiteral("OK"));
    auto* cancel_button = add_control<QPushButton>(place, "Command2", {2880, 1800, 975, 375});
    cancel_button->setText(QStringLiteral("Cancel"));

    // The two calls of field above must come first, since they set the member pointers used here.
    set_tab_order({iterations_field_, variance_field_, ok_button, cancel_button});
    iterations_field_->setFocus();

    connect(ok_button, &QPushButton::clicked, this, &StaggerDialog::ok_command);
    connect(cancel_button, &QPushButton::clicked, this, &StaggerDialog::cancel_command);

    set_up_window(QStringLiteral("Stagger"), Border{}, {3345, 4455, 5505, 2280});
}

void StaggerDialog::on_load() {
    const SoundEffect& sound = windows().get<EditorWindow>().sound();
    show_stagger(sound.stagger_iterations, sound.stagger_variance);
}

void StaggerDialog::show_stagger(Integer iterations, double variance) {
    iterations_field_->setText(shown_number(iterations));
    variance_field_->setText(shown_number(variance));
}

void StaggerDialog::on_unload() {
    // A visible Loop Options keeps the wizard disabled beneath it, so the wizard is given back
    // here when Loop Options does not stand in between.
    if (!windows().is_visible<LoopOptionsDialog>() && windows().is_visible<ArchiveWizard>())
        windows().set_enabled<ArchiveWizard>(true);
}

void StaggerDialog::ok_command() {
    if (iterations_field_->text().isEmpty() || variance_field_->text().isEmpty()) {
        // "feilds" as the message has always been spelt: users and scripts know it so.
        warn(this, QStringLiteral("Please Enter Data in all feilds."));
        // Focus goes to the iterations field whichever of the two is empty.
        iterations_field_->setFocus();
        return;
    }
    // Both texts are parsed before either value is passed on: a bad variance after good iterations
    // leaves the editor's sound unchanged and the dialog open.
    const auto iterations = text_to_integer(iterations_field_->text().toStdString());
    if (!iterations) {
        refuse_field(this, iterations_caption_, iterations_field_, NumberKind::digits);
        return;
    }
    const auto variance = text_to_double(variance_field_->text().toStdString());
    if (!variance) {
        refuse_field(this, variance_caption_, variance_field_, NumberKind::decimal);
        return;
    }
    // Dereferencing is valid here because an empty optional has already returned above.
    windows().get<EditorWindow>().set_stagger(*iterations, *variance);
    if (windows().is_visible<LoopOptionsDialog>())
        windows().set_enabled<LoopOptionsDialog>(true);
    else
        windows().set_enabled<EditorWindow>(true);
    windows().unload<StaggerDialog>();
}

void StaggerDialog::cancel_command() {
    if (windows().is_visible<LoopOptionsDialog>()) {
        windows().set_enabled<LoopOptionsDialog>(true);
        windows().get<LoopOptionsDialog>().stagger_cancelled();
    } else {
        windows().set_enabled<EditorWindow>(true);
    }
    windows().unload<StaggerDialog>();
}

} // namespace tonbrix
