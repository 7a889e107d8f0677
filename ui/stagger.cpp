#include "ui/stagger.h"

#include "model/number_text.h"
#include "ui/archive_wizard.h"
#include "ui/controls.h"
#include "ui/dialogs.h"
#include "ui/editor.h"
#include "ui/loop_options.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace tonbrix {

StaggerDialog::StaggerDialog() : Window(WindowId::Form3) {
    QWidget* place = area();
    const auto field = [place](QLabel*& label, const char* label_name, const char* text, int top,
                               int label_width, QLineEdit*& edit, const char* edit_name,
                               const QString& allowed) {
        label = add_control<QLabel>(place, label_name, 240, top, label_width, 375);
        label->setText(QString::fromLatin1(text));
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // A caption too long for its label goes on in a second line rather than being cut.
        label->setWordWrap(true);
        edit = add_control<QLineEdit>(place, edit_name, 2160, top, 975, 375);
        new KeyFilter(edit, allowed);
    };
    field(iterations_label, "Label1", "Number of Iterations", 360, 1455, iterations_field, "Text1",
          KeyFilter::digits());
    field(variance_label, "Label2", "Variance Factor", 1080, 1695, variance_field, "Text2",
          KeyFilter::decimal());

    ok_button = add_control<QPushButton>(place, "Command1", 1560, 1800, 975, 375);
    ok_button->setText(QStringLiteral("OK"));
    cancel_button = add_control<QPushButton>(place, "Command2", 2880, 1800, 975, 375);
    cancel_button->setText(QStringLiteral("Cancel"));

    setTabOrder(iterations_field, variance_field);
    setTabOrder(variance_field, ok_button);
    setTabOrder(ok_button, cancel_button);
    iterations_field->setFocus();

    connect(ok_button, &QPushButton::clicked, this, &StaggerDialog::ok_command);
    connect(cancel_button, &QPushButton::clicked, this, &StaggerDialog::cancel_command);

    set_up_window(QStringLiteral("Stagger"), Border{}, 3345, 4455, 5505, 2280);
}

void StaggerDialog::on_load() {
    const SoundEffect& sound = windows().get<EditorWindow>().sound();
    show_stagger(sound.stagger_iterations, sound.stagger_variance);
}

void StaggerDialog::show_stagger(Integer iterations, double variance) {
    iterations_field->setText(shown_number(iterations));
    variance_field->setText(shown_number(variance));
}

void StaggerDialog::on_unload() {
    if (!windows().is_visible<LoopOptionsDialog>() && windows().is_visible<ArchiveWizard>())
        windows().set_enabled<ArchiveWizard>(true);
}

void StaggerDialog::ok_command() {
    if (iterations_field->text().isEmpty() || variance_field->text().isEmpty()) {
        dialogs().message(this, QStringLiteral("Please Enter Data in all feilds."),
                          Dialogs::Icon::Exclamation);
        iterations_field->setFocus();
        return;
    }
    const auto iterations = text_to_integer(iterations_field->text().toStdString());
    if (!iterations) {
        refuse_field(this, iterations_label, iterations_field, NumberKind::Whole);
        return;
    }
    const auto variance = text_to_double(variance_field->text().toStdString());
    if (!variance) {
        refuse_field(this, variance_label, variance_field, NumberKind::Decimal);
        return;
    }
    SoundEffect& sound = windows().get<EditorWindow>().sound();
    sound.stagger_iterations = *iterations;
    sound.stagger_variance = *variance;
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
