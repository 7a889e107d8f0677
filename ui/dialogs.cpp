#include "ui/dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>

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
        dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
        dialog.setAcceptMode(chooser.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(chooser.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        dialog.setNameFilter(qt_filter(chooser.filter));
        if (!chooser.folder.isEmpty())
            dialog.setDirectory(chooser.folder);
        if (run(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        if (chooser.chosen_filter)
            *chooser.chosen_filter =
                static_cast<int>(dialog.nameFilters().indexOf(dialog.selectedNameFilter())) + 1;
        return dialog.selectedFiles().constFirst();
    }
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
    // Names and patterns alternate; Qt's names hold their patterns already.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList names;
    for (qsizetype i = 0; i < parts.size(); i += 2)
        names << parts[i];
    return names.join(QStringLiteral(";;"));
}

void warn(QWidget* parent, const QString& text) {
    dialogs().message(parent, text, Dialogs::Icon::exclamation);
}

} // namespace tonbrix
