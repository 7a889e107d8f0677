#include "ui/dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTreeView>

namespace tonbrix {

namespace {

// The platform style may give a dialog's standard buttons icons; ours are plain, as every
// other button of the program.
void plain_buttons(QDialog& dialog) {
    for (const QDialogButtonBox* box : dialog.findChildren<QDialogButtonBox*>())
        for (QAbstractButton* button : box->buttons())
            button->setIcon(QIcon());
}

// Runs a dialog, then gives the keyboard back to the window and the control that had it:
// without a window manager nobody else would, and the next key would be lost.
int run(QDialog& dialog) {
    const QPointer<QWidget> window = QApplication::activeWindow();
    const QPointer<QWidget> control = window ? window->focusWidget() : nullptr;
    plain_buttons(dialog);
    const int result = dialog.exec();
    if (window && window->isVisible() && window->isEnabled()) {
        window->activateWindow();
        if (control)
            control->setFocus(Qt::ActiveWindowFocusReason);
    }
    return result;
}

// A filter in our form holds names and patterns by turns: "WAV (*.wav)|*.wav|FLAC ...". These
// are the names (from 0) or the patterns (from 1).
QStringList every_other_part(const QString& filter, qsizetype from) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList taken;
    for (qsizetype i = from; i < parts.size(); i += 2)
        taken << parts[i];
    return taken;
}

class RealDialogs final : public Dialogs {
public:
    void message(QWidget* parent, const QString& text, Icon icon) override {
        QMessageBox box(icon == Icon::exclamation ? QMessageBox::Warning : QMessageBox::NoIcon,
                        QStringLiteral("tonbrix"), text, QMessageBox::Ok, parent);
        box.setObjectName(QStringLiteral("tonbrix_message"));
        run(box);
    }

    std::optional<QString> choose_file(QWidget* parent, const FileChooser& chooser) override {
        QFileDialog dialog(parent, chooser.title);
        dialog.setObjectName(QStringLiteral("CommonDialog1"));
        QFileDialog::Options options = QFileDialog::DontUseNativeDialog;
        if (!chooser.confirm_overwrite)
            options |= QFileDialog::DontConfirmOverwrite;
        if (chooser.choose_folder)
            options |= QFileDialog::ShowDirsOnly;
        dialog.setOptions(options);
        dialog.setAcceptMode(chooser.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(chooser.choose_folder ? QFileDialog::Directory
                           : chooser.save        ? QFileDialog::AnyFile
                                                 : QFileDialog::ExistingFile);
        if (!chooser.choose_folder)
            dialog.setNameFilter(qt_filter(chooser.filter));
        if (chooser.confirm_overwrite) {
            const auto take_extension = [&dialog, patterns = every_other_part(chooser.filter, 1)] {
                const qsizetype chosen = dialog.nameFilters().indexOf(dialog.selectedNameFilter());
                dialog.setDefaultSuffix(patterns.value(chosen).section(QLatin1Char('.'), 1));
            };
            take_extension();
            QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, take_extension);
        }
        // The details' columns as wide as what they show ("248 KiB", a type, a date), the
        // name taking the rest.
        if (auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
            QHeaderView* header = details->header();
            header->setStretchLastSection(false);
            header->setSectionResizeMode(0, QHeaderView::Stretch);
            for (int column = 1; column < header->count(); ++column)
                header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
        }
        // Where it is asked to, and never where another chooser last looked.
        dialog.setDirectory(chooser.folder.isEmpty() ? QDir::currentPath() : chooser.folder);
        if (run(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        if (chooser.chosen_filter)
            *chooser.chosen_filter =
                static_cast<int>(dialog.nameFilters().indexOf(dialog.selectedNameFilter())) + 1;
        return dialog.selectedFiles().constFirst();
    }

    bool ask(QWidget* parent, const QString& text, const QString& go,
             const QString& keep) override {
        QMessageBox box(QMessageBox::Question, QStringLiteral("tonbrix"), text,
                        QMessageBox::NoButton, parent);
        box.setObjectName(QStringLiteral("tonbrix_question"));
        QPushButton* go_button = box.addButton(go, QMessageBox::AcceptRole);
        QPushButton* keep_button = box.addButton(keep, QMessageBox::RejectRole);
        box.setDefaultButton(keep_button);
        box.setEscapeButton(keep_button);
        run(box);
        return box.clickedButton() == go_button;
    }

    bool run_dialog(QDialog& dialog) override { return run(dialog) == QDialog::Accepted; }
};

Dialogs* replacement_dialogs = nullptr;

} // namespace

Dialogs& dialogs() {
    static RealDialogs real;
    return replacement_dialogs ? *replacement_dialogs : real;
}

void set_dialogs(Dialogs* replacement) {
    replacement_dialogs = replacement;
}

QString qt_filter(const QString& filter) {
    // Qt's names hold their patterns already.
    return every_other_part(filter, 0).join(QStringLiteral(";;"));
}

void warn(QWidget* parent, const QString& text) {
    dialogs().message(parent, text, Dialogs::Icon::exclamation);
}

} // namespace tonbrix
