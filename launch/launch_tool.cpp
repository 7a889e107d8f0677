/*
 * Runs one program at a time through a QProcess that is kept for run after run. Starting a run
 * first deals with the one before it, then waits until the program is up, so that a failure to
 * start comes back as a reason. A later failure is told once: returned from a waited run or
 * signalled by an unwaited one, because the process's signals are blocked while its end is waited
 * for.
 */
#include "launch/launch_tool.h"

#include <QFileInfo>

#include <fcntl.h>

#include <vector>

namespace tonbrix {

namespace {

// Programs left to finish after their ToolProcess has gone. Destroying a QProcess kills its
// program, so these are never destroyed, nor is the list (it would be, after main).
std::vector<QProcess*>& left_to_finish() {
    static auto* const processes = new std::vector<QProcess*>;
    return *processes;
}

} // namespace

ToolProcess::ToolProcess(QString program, QString role, Interruption interruption, QObject* parent)
    : QObject(parent), program_(std::move(program)), role_(std::move(role)),
      interruption_(interruption), process_(new QProcess(this)) {
    // The tool's own one-line reason is all we show of its output.
    process_->setProcessChannelMode(QProcess::SeparateChannels);
    process_->setStandardOutputFile(QProcess::nullDevice());
    connect(process_, &QProcess::finished, this, [this] {
        if (const Status exited = result_of_exit(); !exited)
            emit failed(QString::fromStdString(exited.error()));
        emit finished();
    });
    // In the child, between fork and exec: only async-signal-safe calls.
    process_->setChildProcessModifier([this] {
        // Zero clears close-on-exec in the child's copy alone; our own descriptor keeps the flag.
        if (passed_descriptor_ >= 0)
            ::fcntl(passed_descriptor_, F_SETFD, 0);
    });
}

ToolProcess::~ToolProcess() {
    if (interruption_ == Interruption::never && running()) {
        // The finished handler uses this object, so it is cut off first; without a parent the
        // process is not deleted along with us, which would kill its program.
        process_->disconnect(this);
        process_->setParent(nullptr);
        left_to_finish().push_back(process_);
        return;
    }
    // Left to ~QProcess, even a program that is to be asked first would be killed at once.
    stop();
}

QString ToolProcess::name() const {
    return QFileInfo(program_).fileName();
}

bool ToolProcess::running() const {
    return process_->state() != QProcess::NotRunning;
}

void ToolProcess::stop() {
    if (!running())
        return;
    process_->blockSignals(true);
    if (interruption_ == Interruption::ask) {
        process_->terminate();
        // Together with the wait after the kill, a stop can block the caller for up to 7 seconds.
        process_->waitForFinished(5000);
    }
    if (running()) {
        process_->kill();
        process_->waitForFinished(2000);
    }
    process_->blockSignals(false);
}

namespace {

Failure failure(const QString& reason) {
    return Failure{reason.toStdString()};
}

} // namespace

void ToolProcess::set_environment_variable(const QString& name, const QString& value) {
    QProcessEnvironment environment = process_->processEnvironment();
    // An empty environment means that the child inherits ours; inserting into it would give the
    // child that one variable and nothing else, so a full copy is taken first.
    if (environment.isEmpty())
        environment = QProcessEnvironment::systemEnvironment();
    if (value.isEmpty())
        environment.remove(name);
    else
        environment.insert(name, value);
    process_->setProcessEnvironment(environment);
}

Status ToolProcess::start(const QStringList& arguments) {
    if (interruption_ == Interruption::never && running())
        return failure(
            QStringLiteral("%1 is still running; try again once it has finished").arg(name()));
    stop();
    process_->start(program_, arguments);
    if (!process_->waitForStarted(5000)) {
        // Taken before stop(), since killing a program that is still starting could replace the
        // error text quoted here.
        Failure reason = start_failure();
        stop();
        return reason;
    }
    return Status::done();
}

Failure ToolProcess::start_failure() const {
    const QFileInfo file(program_);
    QString why;
    // A folder usually has execute permission too, so it is ruled out before that is checked.
    if (!file.exists())
        why = QStringLiteral("it is missing");
    else if (file.isDir())
        why = QStringLiteral("it is a folder, not a program");
    else if (!file.isExecutable())
        why = QStringLiteral("it is not marked as a program that may be run");
    else // the system's own words, without the call that failed ("execvp: ")
        why = QStringLiteral("it does not run (%1)")
                  .arg(process_->errorString().section(QStringLiteral(": "), -1));
    // One arg call fills in all three, so a "%1" inside a path is not itself replaced.
    return failure(QStringLiteral("cannot start %1 %2: %3; reinstall TONBRIX")
                       .arg(role_, file.absoluteFilePath(), why));
}

Status ToolProcess::launch_tool(bool wait, std::chrono::milliseconds bound) {
    if (Status started = start({}); !started || !wait)
        return started;
    process_->blockSignals(true);
    const bool ended = process_->waitForFinished(static_cast<int>(bound.count()));
    process_->blockSignals(false);
    if (!ended) {
        // stop() makes no exception for Interruption::never, so a run past its bound is ended even
        // then.
        stop();
        return failure(QStringLiteral("%1 did not finish within %2 seconds")
                           .arg(name())
                           .arg(bound.count() / 1000.0));
    }
    return result_of_exit();
}

Status ToolProcess::result_of_exit() {
    if (process_->exitStatus() == QProcess::NormalExit && process_->exitCode() == 0)
        return Status::done();
    // Reading empties the buffer, so a run's message can be had only once. Trimming first keeps a
    // leading blank line from becoming the reason, and a message wins over a crash or an exit
    // code.
    const QString said = QString::fromLocal8Bit(process_->readAllStandardError()).trimmed();
    if (!said.isEmpty())
        return failure(said.section(QLatin1Char('\n'), 0, 0).trimmed());
    if (process_->exitStatus() == QProcess::CrashExit)
        return failure(QStringLiteral("%1 stopped unexpectedly").arg(name()));
    return failure(
        QStringLiteral("%1 failed with exit code %2").arg(name()).arg(process_->exitCode()));
}

} // namespace tonbrix
