#include "ui/dialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

namespace tonbrix {

namespace {

class RealDialogs final : public Dialogs {
public:
    void message(QWidget* parent, const QString& text, Icon icon) override {
        QMessageBox box(icon == Icon::Exclamation ? QMessageBox::Warning : QMessageBox::NoIcon,
                        QStringLiteral("tonbrix"), text, QMessageBox::Ok, parent);
        box.setObjectName(QStringLiteral("tonbrix_message"));
        box.exec();
    }

    std::optional<QString> choose_file(QWidget* parent, const FileChooser& chooser) override {
        QFileDialog dialog(parent, chooser.title);
        dialog.setObjectName(QStringLiteral("CommonDialog1"));
        dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
        dialog.setAcceptMode(chooser.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(chooser.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        dialog.setNameFilter(qt_filter(chooser.filter));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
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

} // namespace tonbrix
