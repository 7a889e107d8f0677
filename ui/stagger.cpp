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

Form3::Form3() : Form(WindowId::Form3) {
    QWidget* form = area();
    const auto field = [form](QLabel*& label, const char* label_name, const char* text, int top,
                              int label_width, QLineEdit*& edit, const char* edit_name,
                              const QString& allowed) {
        label = add_control<QLabel>(form, label_name, 240, top, label_width, 375);
        label->setText(QString::fromLatin1(text));
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // A caption too long for its label goes on in a second line rather than being cut.
        label->setWordWrap(true);
        edit = add_control<QLineEdit>(form, edit_name, 2160, top, 975, 375);
        new KeyFilter(edit, allowed);
    };
    field(Label1, "Label1", "Number of Iterations", 360, 1455, Text1, "Text1", KeyFilter::digits());
    field(Label2, "Label2", "Variance Factor", 1080, 1695, Text2, "Text2", KeyFilter::decimal());

    Command1 = add_control<QPushButton>(form, "Command1", 1560, 1800, 975, 375);
    Command1->setText(QStringLiteral("OK"));
    Command2 = add_control<QPushButton>(form, "Command2", 2880, 1800, 975, 375);
    Command2->setText(QStringLiteral("Cancel"));

    setTabOrder(Text1, Text2);
    setTabOrder(Text2, Command1);
    setTabOrder(Command1, Command2);
    Text1->setFocus();

    connect(Command1, &QPushButton::clicked, this, &Form3::ok_command);
    connect(Command2, &QPushButton::clicked, this, &Form3::cancel_command);

    set_up_window(QStringLiteral("Stagger"), Border{}, 3345, 4455, 5505, 2280);
}

void Form3::on_load() {
    const SoundEffect& sound = windows().get<Form1>().sound();
    Text1->setText(shown_number(sound.staggernumiters()));
    Text2->setText(shown_number(sound.staggervarfactor()));
}

void Form3::on_unload() {
    if (!windows().is_visible<Form2>() && windows().is_visible<Form4>())
        windows().set_enabled<Form4>(true);
}

void Form3::ok_command() {
    if (Text1->text().isEmpty() || Text2->text().isEmpty()) {
        dialogs().message(this, QStringLiteral("Please Enter Data in all feilds."),
                          Dialogs::Icon::Exclamation);
        Text1->setFocus();
        return;
    }
    const auto iterations = text_to_integer(Text1->text().toStdString());
    if (!iterations) {
        refuse_field(this, Label1, Text1, NumberKind::Whole);
        return;
    }
    const auto variance = text_to_double(Text2->text().toStdString());
    if (!variance) {
        refuse_field(this, Label2, Text2, NumberKind::Decimal);
        return;
    }
    SoundEffect& sound = windows().get<Form1>().sound();
    sound.set_staggernumiters(*iterations);
    sound.set_staggervarfactor(*variance);
    if (windows().is_visible<Form2>())
        windows().set_enabled<Form2>(true);
    else
        windows().set_enabled<Form1>(true);
    windows().unload<Form3>();
}

void Form3::cancel_command() {
    if (windows().is_visible<Form2>()) {
        auto& loop_options = windows().get<Form2>();
        windows().set_enabled<Form2>(true);
        // Stagger was not set up, so the loop type goes back to Normal.
        set_option(loop_options.Option3, true);
        set_option(loop_options.Option2, false);
    } else {
        windows().set_enabled<Form1>(true);
    }
    windows().unload<Form3>();
}

} // namespace tonbrix
