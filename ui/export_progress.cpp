/*
 * Runs tonegen for one export at a time and follows it through a pipe. tonegen writes lines of two
 * numbers, done and total, which a notifier has read into done_ and total_ for the progress
 * dialog; the dialog appears only when the export outlasts a short delay. Once started, a run ends
 * in finished(), whether tonegen ends by itself or cancel() stops it: there the pipe and dialog
 * go, a failure is shown and ended is emitted. start makes no test for a running export, so
 * refused_while_running is to be asked first.
 */
#include "ui/export_progress.h"

#include "ui/accessible.h"
#include "ui/dialogs.h"
#include "ui/windows.h"

#include <QEventLoop>
#include <QKeyEvent>
#include <QProgressDialog>
#include <QPushButton>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tonbrix {

namespace {

// A short export is done before a dialog would be worth showing.
constexpr int dialog_delay_ms = 500;
// The bar counts in int while tonegen's numbers are read as 64-bit, so progress is scaled to this
// range.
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
    // The reason is only kept here; finished() shows it once the dialog is hidden, so it has to
    // arrive before the finished signal.
    connect(&tonegen_, &ToolProcess::failed, this,
            [this](const QString& reason) { failure_ = reason; });
    connect(&tonegen_, &ToolProcess::finished, this, &SoundExport::finished);
}

// The dialog's parent is the window, not this object, so it would outlive the export if it were
// not deleted here.
SoundExport::~SoundExport() {
    close_progress();
    delete dialog_;
}

// True means the user has been told and the caller should give up; false comes without any
// message.
bool SoundExport::refused_while_running(QWidget* parent) const {
    if (!running())
        return false;
    warn(parent, QStringLiteral("The sound is still being exported to \"%1\"; export again once "
                                "it has finished.")
                     .arg(target_));
    return true;
}

Status SoundExport::start(const QStringList& arguments, const QString& title, const QString& what,
                          const QString& target) {
    int ends[2];
    // Close-on-exec keeps both ends out of other programs started meanwhile. Our end is then made
    // non-blocking, because read_progress reads until nothing is left and would otherwise freeze
    // the window waiting for more.
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return fail(std::string("cannot make a pipe for tonegen's progress: ") +
                    std::strerror(errno));
    ::fcntl(ends[0], F_SETFL, ::fcntl(ends[0], F_GETFL) | O_NONBLOCK);
    tonegen_.set_working_folder(qt_path(windows().tool_folder().play_folder()));
    tonegen_.pass_descriptor(ends[1]);
    // First, before any "--" that ends the options.
    const Status started =
        tonegen_.start(QStringList{QStringLiteral("--progress=%1").arg(ends[1])} << arguments);
    // The number is withdrawn before the descriptor is closed, as the system may soon give the
    // same number to another file.
    tonegen_.pass_descriptor(-1);
    ::close(ends[1]); // tonegen holds it now: our end reads its end when tonegen ends
    // Nothing of the new run has been stored yet, and neither finished() nor ended follows: the
    // caller learns of the failure from the returned status alone.
    if (!started) {
        ::close(ends[0]);
        return started;
    }
    title_ = title;
    what_ = what;
    target_ = target;
    failure_.clear();
    done_ = 0;
    total_ = 0;
    unfinished_line_.clear();
    progress_fd_ = ends[0];
    progress_notifier_ = new QSocketNotifier(progress_fd_, QSocketNotifier::Read, this);
    connect(progress_notifier_, &QSocketNotifier::activated, this, &SoundExport::read_progress);
    show_delay_.start();
    return Status::done();
}

// Takes all the pipe holds and uses the newest complete line. From "100 400\n200 400\n300 4" it
// takes 200 of 400 and keeps "300 4" until the rest of that line arrives.
void SoundExport::read_progress() {
    char bytes[512];
    ssize_t count = 0;
    while ((count = ::read(progress_fd_, bytes, sizeof bytes)) > 0)
        unfinished_line_.append(bytes, count);
    // The last whole line is the news; the rest is behind it.
    const qsizetype end = unfinished_line_.lastIndexOf('\n');
    if (end >= 0) {
        const qsizetype begin = unfinished_line_.lastIndexOf('\n', end - 1) + 1;
        const QList<QByteArray> numbers = unfinished_line_.mid(begin, end - begin).split(' ');
        bool done_read = false;
        bool total_read = false;
        const qlonglong done = numbers.value(0).toLongLong(&done_read);
        const qlonglong total = numbers.value(1).toLongLong(&total_read);
        // A line that is not two numbers with 0 <= done <= total is dropped, and the last good
        // progress stands.
        if (numbers.size() == 2 && done_read && total_read && done >= 0 && total >= done) {
            done_ = done;
            total_ = total;
        }
        unfinished_line_.remove(0, end + 1);
        show_progress();
    }
    // A count of 0 means that the writing end is closed. The notifier must go then, since a pipe
    // at its end stays readable and would signal without pause.
    if (count == 0 || (count < 0 && errno != EAGAIN && errno != EINTR))
        close_progress();
}

void SoundExport::close_progress() {
    // The notifier goes before the descriptor it watches. Resetting both members lets this be
    // called again, as finished() and the destructor do.
    delete progress_notifier_;
    progress_notifier_ = nullptr;
    if (progress_fd_ >= 0)
        ::close(progress_fd_);
    progress_fd_ = -1;
}

void SoundExport::show_dialog() {
    // Both the timer and finish_or_stop come here, so an existing dialog is kept.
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
    // By default the dialog would reset and hide itself at the last step, though tonegen may still
    // be running; finished() takes it down instead.
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    dialog_->installEventFilter(new SwallowEscape(dialog_));
    connect(dialog_, &QProgressDialog::canceled, this, &SoundExport::cancel);
    show_progress();
    dialog_->show();
}

void SoundExport::show_progress() {
    // Multiplying first matters in whole numbers: 200 of 400 gives 200 * 1000 / 400 = 500, while
    // 200 / 400 would give 0. Until a total is known, the bar stays as it is.
    if (dialog_ && total_ > 0)
        dialog_->setValue(static_cast<int>(done_ * bar_steps / total_));
}

void SoundExport::cancel() {
    if (!running())
        return;
    // A stopped run tells nothing more: it ends here.
    tonegen_.stop();
    // With the reason emptied, finished() shows no warning for a run the user stopped, yet still
    // emits ended.
    failure_.clear();
    finished();
}

void SoundExport::finished() {
    // The last lines may still lie in the pipe when tonegen's end is reported, so they are read
    // before it is closed.
    if (progress_fd_ >= 0)
        read_progress();
    close_progress();
    show_delay_.stop();
    if (dialog_) {
        dialog_->hide();
        // Cancel reaches this from within the dialog's own signal, so the dialog may be deleted
        // only after that call has returned.
        dialog_->deleteLater();
        dialog_ = nullptr;
    }
    if (!failure_.isEmpty())
        warn(window_, failure_);
    failure_.clear();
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
    // The export may have ended while the question was open.
    if (!running())
        return;
    show_delay_.stop();
    show_dialog();
    // Nothing else is to be done meanwhile: the program is ending.
    dialog_->hide();
    // A change of modality takes effect only when a window is next shown, hence the hiding before
    // and the showing after.
    dialog_->setWindowModality(Qt::ApplicationModal);
    dialog_->show();
    // The loop keeps events flowing, so progress and Cancel still work. Either way the run ends,
    // finished() emits ended, which leaves the loop.
    QEventLoop waiting;
    connect(this, &SoundExport::ended, &waiting, &QEventLoop::quit);
    waiting.exec();
}

} // namespace tonbrix
