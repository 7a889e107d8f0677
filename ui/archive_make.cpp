#include "ui/archive_make.h"

#include "qtpath/qt_path.h"
#include "toolfolder/text_file.h"
#include "ui/archive_wizard.h"
#include "ui/described.h"
#include "ui/dialogs.h"
#include "ui/editor.h"
#include "ui/geometry.h"
#include "ui/keyboard.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tonbrix {

namespace {

// The builder and the help pages promise names of at most 8 characters.
constexpr qsizetype max_archive_name = 8;

} // namespace

ArchiveMakeDialog::ArchiveMakeDialog() : Window(WindowId::Form6) {
    // The prompt keeps inside the window, as far from its right edge as from its left; it wraps
    // there onto a second line, so it starts higher to keep both lines above the name field.
    auto* prompt_caption = add_control<QLabel>(area(), "Label1", {240, 120, 3750, 450});
    prompt_caption->setText(QStringLiteral("Enter a name for your Archive (8 characters maximum)"));
    prompt_caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    prompt_caption->setWordWrap(true);
    name_field_ = add_control<QLineEdit>(area(), "Text1", {240, 600, 3135, 375});
    describe_field(prompt_caption, name_field_,
                   QStringLiteral("1 to 8 of the letters A to Z and a to z, the digits, _ and -"));
    auto* create_button = add_control<QPushButton>(area(), "Command1", {600, 1200, 1095, 375});
    create_button->setText(QStringLiteral("Create"));
    auto* cancel_button = add_control<QPushButton>(area(), "Command2", {1920, 1200, 1215, 375});
    cancel_button->setText(QStringLiteral("Cancel"));
    set_tab_order({name_field_, create_button, cancel_button});
    name_field_->setFocus();

    connect(create_button, &QPushButton::clicked, this, &ArchiveMakeDialog::create_command);
    connect(cancel_button, &QPushButton::clicked, this, &ArchiveMakeDialog::close_dialog);

    set_up_window(QStringLiteral("Archive Make"), {.in_taskbar = true, .sizable = true},
                  {4620, 3960, 4230, 1695});
}

void ArchiveMakeDialog::create_command() {
    const auto refuse = [this](const QString& text) {
        warn(this, text);
        name_field_->setFocus();
    };
    const QString name = name_field_->text();
    // An empty name goes on to the builder, as every name of at most 8 characters does.
    if (name.size() > max_archive_name) {
        refuse(QStringLiteral("Please enter a maximum of 8 characters"));
        return;
    }
    // A builder still waiting for the folder reads farcname yet: a new name would rename its
    // archive.
    EditorWindow& editor = windows().get<EditorWindow>();
    if (editor.archive_builder_running()) {
        refuse(
            QStringLiteral("packmk is still building an archive; try again once it has finished"));
        return;
    }
    const Status written =
        write_exchange_file(windows().tool_folder().farcname(), std_path(name).native());
    if (!written) {
        refuse(QStringLiteral("Cannot name the archive for packmk: %1")
                   .arg(QString::fromStdString(written.error())));
        return;
    }
    // The builder runs on; the editor shows its failure when it ends with one.
    if (const Status started = editor.start_archive_builder(); !started) {
        refuse(QString::fromStdString(started.error()));
        return;
    }
    close_dialog();
}

void ArchiveMakeDialog::close_dialog() {
    windows().set_enabled<ArchiveWizard>(true);
    windows().set_enabled<EditorWindow>(true);
    windows().unload<ArchiveMakeDialog>();
}

} // namespace tonbrix
