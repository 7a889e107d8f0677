#include "ui/archive_make.h"

#include "tools/text_file.h"
#include "ui/archive_wizard.h"
#include "ui/controls.h"
#include "ui/dialogs.h"
#include "ui/editor.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tonbrix {

namespace {

// The builder and the help pages promise names of at most 8 characters.
constexpr qsizetype max_archive_name = 8;

} // namespace

Form6::Form6() : Form(WindowId::Form6) {
    Label1 = add_control<QLabel>(area(), "Label1", 240, 240, 4215, 375);
    Label1->setText(QStringLiteral("Enter a name for your Archive (8 characters maximum)"));
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Where the face is wider than the one asked for, the text takes a second line.
    Label1->setWordWrap(true);
    Text1 = add_control<QLineEdit>(area(), "Text1", 240, 600, 3135, 375);
    Command1 = add_control<QPushButton>(area(), "Command1", 600, 1200, 1095, 375);
    Command1->setText(QStringLiteral("Create"));
    Command2 = add_control<QPushButton>(area(), "Command2", 1920, 1200, 1215, 375);
    Command2->setText(QStringLiteral("Cancel"));
    setTabOrder(Text1, Command1);
    setTabOrder(Command1, Command2);
    Text1->setFocus();

    connect(Command1, &QPushButton::clicked, this, &Form6::create_command);
    connect(Command2, &QPushButton::clicked, this, &Form6::close_dialog);

    set_up_window(QStringLiteral("Archive Make"), {.in_taskbar = true, .sizable = true}, 4620, 3960,
                  4230, 1695);
}

void Form6::create_command() {
    const auto refuse = [this](const QString& text) {
        dialogs().message(this, text, Dialogs::Icon::Exclamation);
        Text1->setFocus();
    };
    const QString name = Text1->text();
    if (name.size() > max_archive_name) {
        refuse(QStringLiteral("Please enter a maximum of 8 characters"));
        return;
    }
    const std::string written = write_exchange_file(windows().tool_folder().farcname(),
                                                    QFile::encodeName(name).toStdString());
    if (!written.empty()) {
        refuse(QStringLiteral("Cannot name the archive for packmk: %1")
                   .arg(QString::fromStdString(written)));
        return;
    }
    // The builder runs on; the editor shows its failure when it ends with one.
    const QString reason = windows().get<Form1>().start_archive_builder();
    if (!reason.isEmpty()) {
        refuse(reason);
        return;
    }
    close_dialog();
}

void Form6::close_dialog() {
    windows().set_enabled<Form4>(true);
    windows().set_enabled<Form1>(true);
    windows().unload<Form6>();
}

} // namespace tonbrix
