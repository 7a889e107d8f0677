#pragma once

#include "base/result.h"
#include "tools/launch_tool.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <cstdint>

class QProgressDialog;
class QSocketNotifier;
class QWidget;

namespace tonbrix {

// The program's export: tonegen writing a sound file (Export Sound) or an archive's sounds into
// a folder (Export All Sounds), one at a time. tonegen tells its progress on a pipe of its own
// (--progress): its standard output may be the file itself, and a library may print there.
// Once it has run half a second a progress dialog shows it, with Cancel, which stops tonegen
// by a stop signal: the file it was writing is left as it was, or not made.
class SoundExport : public QObject {
    Q_OBJECT
public:
    // The window whose dialog and messages these are: the editor, which lasts as long as the
    // program.
    explicit SoundExport(QWidget* window);
    ~SoundExport() override;

    bool running() const { return tonegen_.running(); }

    // While an export runs, says so (naming what it writes) and returns true: a second one
    // waits for the first.
    bool refused_while_running(QWidget* parent) const;

    // Starts tonegen in the play folder (where it finds snd.tmp) with the arguments. `what`
    // says in the dialog what is written, `target` names it in messages.
    Status start(const QStringList& arguments, const QString& title, const QString& what,
                 const QString& target);

    // Stops it; nothing when none runs.
    void cancel();

    // For the end of the program: when an export runs, asks whether to finish it or stop it,
    // and returns once it has ended, the progress dialog shown until then.
    void finish_or_stop();

    // What tonegen has told: samples written and in all; 0 of 0 before its first line.
    std::int64_t done() const { return done_; }
    std::int64_t total() const { return total_; }

signals:
    // The export has ended, written, failed or cancelled.
    void ended();

private:
    void read_progress();
    void close_progress();
    void show_dialog();
    void show_progress();
    void finished();

    QWidget* window_;
    ToolProcess tonegen_;
    int progress_fd_ = -1; // our end of tonegen's progress pipe
    QSocketNotifier* progress_notifier_ = nullptr;
    QByteArray unfinished_line_;
    QString failure_; // tonegen's reason, shown once its dialog is gone
    std::int64_t done_ = 0;
    std::int64_t total_ = 0;
    QTimer show_delay_;
    QPointer<QProgressDialog> dialog_;
    QString title_;
    QString what_;
    QString target_;
};

} // namespace tonbrix
