/*
 * Exports sounds by running the synthesizer as a separate process and following its progress. run
 * asks where and how, turns the answers into arguments and hands them to start, which also sets a
 * timer; a progress dialog appears only if the run is still going when the timer fires or the
 * program is closing. A run ends in finished, by the process's own signal or through cancel, and
 * finished clears away the dialog and any failure before it emits ended. finish_or_stop waits for
 * that signal.
 */
#include "ui/sound_export.h"

#include "qtpath/qt_path.h"
#include "ui/accessible.h"
#include "ui/dialogs.h"
#include "ui/export_options.h"
#include "ui/settings.h"
#include "ui/windows.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QKeyEvent>
#include <QProgressDialog>
#include <QPushButton>

namespace tonbrix {

namespace {

// A short export is done before a dialog would be worth showing.
constexpr int dialog_delay_ms = 500;
constexpr int bar_steps = 1000;

// Esc closes no window of ours, this one included: an export of hours is stopped by Cancel.
class SwallowEscape : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            return true;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

SoundExport::SoundExport(QWidget* window)
    : window_(window), tonegen_(qt_path(windows().tool_folder().tonegen()),
                                QStringLiteral("the synthesizer"), Interruption::ask) {
    show_delay_.setSingleShot(true);
    show_delay_.setInterval(dialog_delay_ms);
    connect(&show_delay_, &QTimer::timeout, this, &SoundExport::show_dialog);
    // The reason is only noted here; finished shows it, once the progress dialog is out of the
    // way.
    connect(&tonegen_, &ToolProcess::failed, this,
            [this](const QString& reason) { failure_ = reason; });
    connect(&tonegen_, &ToolProcess::finished, this, &SoundExport::finished);
    connect(&progress_, &ToolProgress::told, this, &SoundExport::show_progress);
}

SoundExport::~SoundExport() {
    // The window is the dialog's parent and may outlive this object, so the dialog is deleted
    // here; deleting a null one does nothing.
    delete dialog_;
}

bool SoundExport::refused_while_running(QWidget* parent) const {
    if (!running())
        return false;
    warn(parent, QStringLiteral("The sound is still being exported to \"%1\"; export again once "
                                "it has finished.")
                     .arg(target_));
    return true;
}

void SoundExport::run(QWidget* parent, const ExportRequest& request) {
    // A request that names an archive exports its sounds into a folder; one without exports to a
    // single file.
    const bool into_folder = !request.archive.isEmpty();
    const QString title =
        into_folder ? QStringLiteral("Export All Sounds") : QStringLiteral("Export Sound");
    const auto chosen =
        into_folder
            ? dialogs().choose_file(
                  parent, {.title = title, .folder = export_folder(), .choose_folder = true})
            : dialogs().choose_file(parent, {.title = title,
                                             .filter = sound_file_filter(),
                                             .save = true,
                                             .folder = export_folder(),
                                             .confirm_overwrite = true});
    if (!chosen)
        return;
    const QFileInfo file(*chosen);
    // A file's extension chooses its format, the chooser giving a name without one the chosen
    // filter's; a name that names no format is refused by the synthesizer, in its own words.
    const std::optional<SoundFileType> file_type =
        into_folder ? std::nullopt : format_of_extension(file.suffix().toStdString());
    QStringList options_given;
    std::optional<SoundFileType> type = file_type;
    if (into_folder || file_type) {
        const ExportOptions remembered = remembered_export_options();
        ExportOptionsDialog options_dialog(parent, remembered, file_type);
        if (!dialogs().run_dialog(options_dialog))
            return;
        ExportOptions options = options_dialog.options();
        // file_type is empty when exporting into a folder, and the type chosen in the dialog then
        // stands. So type has a value wherever the folder branches below dereference it.
        type = file_type.value_or(options.type);
        options_given = tonegen_options(options, *type);
        if (file_type)
            options.type = remembered.type; // Export All's, kept
        // Kept before the question about replacing files, so declining that does not lose the
        // chosen options. The folder is remembered only once the questions are all answered.
        remember_export_options(options);
    }
    const QString folder = into_folder ? QDir(*chosen).absolutePath() : file.absolutePath();
    QStringList arguments;
    if (into_folder) {
        const QString suffix = QLatin1Char('.') + format_extension(*type);
        // As a save chooser asks before it replaces a file; a link counts as there even when it
        // leads nowhere (the synthesizer then refuses it).
        QStringList existing;
        for (const QString& name : request.names)
            if (const QFileInfo there(QDir(folder), name + suffix);
                there.exists() || there.isSymLink())
                existing << name + suffix;
        if (!existing.isEmpty() &&
            !dialogs().ask(
                parent,
                QStringLiteral("%1 already in \"%2\": replace %3?")
                    .arg(existing.join(QStringLiteral(", ")), folder,
                         existing.size() == 1 ? QStringLiteral("it") : QStringLiteral("them")),
                QStringLiteral("&Replace"), QStringLiteral("&Cancel")))
            return;
        // Each sound with its own loop settings, as the archive holds it.
        arguments << QStringLiteral("--out") << folder + QLatin1Char('/')
                  << QStringLiteral("--type") << format_extension(*type) << options_given
                  << QStringLiteral("--") << request.archive;
    } else {
        arguments << QStringLiteral("--out") << *chosen << options_given;
    }
    remember_export_folder(folder);
    const QString what = into_folder
                             ? QStringLiteral("Writing the %1 sounds of %2\ninto %3")
                                   .arg(request.names.size())
                                   .arg(QFileInfo(request.archive).fileName(), folder)
                             : QStringLiteral("Writing %1\ninto %2").arg(file.fileName(), folder);
    // Only a failure to start is told below; one during the run comes through failure_ and
    // finished.
    const Status started = start(arguments,
                                 into_folder ? QStringLiteral("Exporting All Sounds")
                                             : QStringLiteral("Exporting Sound"),
                                 what, into_folder ? folder : *chosen);
    if (!started)
        warn(parent, QString::fromStdString(started.error()));
}

Status SoundExport::start(const QStringList& arguments, const QString& title, const QString& what,
                          const QString& target) {
    tonegen_.set_working_folder(qt_path(windows().tool_folder().play_folder()));
    // Unless the process starts, nothing is noted about the run and the timer is not set.
    if (Status started = progress_.start(tonegen_, arguments); !started)
        return started;
    title_ = title;
    what_ = what;
    target_ = target;
    failure_.clear();
    show_delay_.start();
    return Status::done();
}

void SoundExport::show_dialog() {
    // Both the timer and finish_or_stop call this, so the dialog may be there already.
    if (dialog_ || !running())
        return;
    dialog_ = new QProgressDialog(window_);
    dialog_->setObjectName(QStringLiteral("export_progress"));
    dialog_->setWindowTitle(title_);
    dialog_->setMinimumWidth(title_bar_width(title_));
    dialog_->setLabelText(what_);
    auto* cancel_button = new QPushButton(QStringLiteral("Cancel"), dialog_);
    cancel_button->setObjectName(QStringLiteral("export_progress_cancel"));
    dialog_->setCancelButton(cancel_button);
    dialog_->setRange(0, bar_steps);
    // By default a QProgressDialog resets and hides itself on reaching its maximum. Here finished
    // decides when it goes, since the process may still be running when the bar is full.
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    dialog_->installEventFilter(new SwallowEscape(dialog_));
    // canceled also comes when the dialog's window is closed, so closing it stops the export too.
    connect(dialog_, &QProgressDialog::canceled, this, &SoundExport::cancel);
    // Takes in the progress told before the dialog existed.
    show_progress();
    dialog_->show();
}

void SoundExport::show_progress() {
    // A total of 0 gives no fraction and would be a division by zero. With 30 done of 120 the bar
    // stands at 30 * 1000 / 120 = 250.
    if (dialog_ && total() > 0)
        dialog_->setValue(static_cast<int>(done() * bar_steps / total()));
}

void SoundExport::cancel() {
    if (!running())
        return;
    // A stopped run tells nothing more: it ends here.
    tonegen_.stop();
    // A run the user stopped is no failure, so a reason noted before the stop is dropped and
    // finished shows no warning.
    failure_.clear();
    finished();
}

void SoundExport::finished() {
    progress_.close();
    show_delay_.stop();
    if (dialog_) {
        dialog_->hide();
        // Deleted later and not at once, as this may run inside the dialog's own canceled signal.
        // dialog_ is cleared now, so that the next run makes its own.
        dialog_->deleteLater();
        dialog_ = nullptr;
    }
    if (!failure_.isEmpty())
        warn(window_, failure_);
    failure_.clear();
    // Emitted last, so that whoever waits for it finds the dialog gone and failure_ empty.
    emit ended();
}

void SoundExport::finish_or_stop() {
    if (!running())
        return;
    if (dialogs().ask(window_,
                      QStringLiteral("\"%1\" is still being exported. Stop the export, leaving the "
                                     "file it is writing as it was, or finish it before tonbrix "
                                     "ends?")
                          .arg(target_),
                      QStringLiteral("&Stop"), QStringLiteral("&Finish"))) {
        cancel();
        return;
    }
    // The export may have ended while the question stood open. Going on would find no dialog to
    // show, and would wait for an ended that has already been sent.
    if (!running())
        return;
    show_delay_.stop();
    show_dialog();
    // Nothing else is to be done meanwhile: the program is ending.
    dialog_->hide();
    // A change of modality takes effect only when a window is next shown, hence the hide before
    // and the show after.
    dialog_->setWindowModality(Qt::ApplicationModal);
    dialog_->show();
    QEventLoop waiting;
    connect(this, &SoundExport::ended, &waiting, &QEventLoop::quit);
    // Returns when the run finishes or cancel stops it, since both emit ended.
    waiting.exec();
}

} // namespace tonbrix
