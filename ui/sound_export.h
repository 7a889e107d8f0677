#pragma once

#include "base/result.h"
#include "launch/launch_tool.h"
#include "ui/tool_progress.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <cstdint>

class QProgressDialog;
class QWidget;

namespace tonbrix {

// What an export writes: the sound in the editor as one file (Export Sound), or every sound
// of an archive into a folder as NAME.EXT (Export All Sounds).
struct ExportRequest {
    static ExportRequest sound_file() { return {}; }
    static ExportRequest archive_sounds(const QString& archive, const QStringList& names) {
        return {archive, names};
    }

    QString archive; // empty for the editor's sound, which is read from the play file
    QStringList names;
};

// The program's export: tonegen writing a sound file or an archive's sounds into a folder,
// all of them or none. tonegen tells its progress on a pipe of its own (--progress). Once it
// has run half a second a progress dialog shows it, with Cancel, which stops tonegen by a stop
// signal: the files it was writing are left as they were, or not made.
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

    // The export as a person asks for it, from the parent window: the chooser (a file, or a
    // folder for an archive's sounds), the options, the question before replacing files, and
    // then tonegen started. Nothing when the person cancels; a failure to start is shown.
    void run(QWidget* parent, const ExportRequest& request);
    // What run starts once all is asked: tonegen in the play folder (where it finds snd.tmp)
    // with the arguments. `what` says in the dialog what is written, `target` names it in
    // messages.
    Status start(const QStringList& arguments, const QString& title, const QString& what,
                 const QString& target);

    // Stops it; nothing when none runs.
    void cancel();

    // For the end of the program: when an export runs, asks whether to finish it or stop it,
    // and returns once it has ended, the progress dialog shown until then.
    void finish_or_stop();

    // What tonegen has told: samples written and in all; 0 of 0 before its first line.
    std::int64_t done() const { return progress_.done(); }
    std::int64_t total() const { return progress_.total(); }

signals:
    // The export has ended, written, failed or cancelled.
    void ended();

private:
    void show_dialog();
    void show_progress();
    void finished();

    QWidget* window_;
    ToolProcess tonegen_;
    ToolProgress progress_;
    QString failure_; // tonegen's reason, shown once its dialog is gone
    QTimer show_delay_;
    QPointer<QProgressDialog> dialog_;
    QString title_;
    QString what_;
    QString target_;
};

} // namespace tonbrix
