/*
 * Runs one tool program at a time and turns its end into one line of text, empty on success.
 * launch_tool returns that line when it waits; otherwise the finished signal leads to failed, sent
 * only when there is a reason.
 */
#include "tools/launch_tool.h"

#include <QFileInfo>

namespace tonbrix {

ToolProcess::ToolProcess(QString program, QObject* parent)
    : QObject(parent), program_(std::move(program)) {
    // The tool's own one-line reason is all we show of its output.
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    // Standard output is discarded, so it does not pile up unread in the process object.
    process_.setStandardOutputFile(QProcess::nullDevice());
    connect(&process_, &QProcess::finished, this, [this] {
        const QString reason = reason_of_exit();
        if (!reason.isEmpty())
            emit failed(reason);
    });
}

ToolProcess::~ToolProcess() {
    stop();
}

bool ToolProcess::running() const {
    return process_.state() != QProcess::NotRunning;
}

void ToolProcess::stop() {
    if (!running())
        return;
    // Signals are blocked so that a run we kill ourselves is not reported through failed.
    process_.blockSignals(true);
    process_.kill();
    process_.waitForFinished(2000);
    process_.blockSignals(false);
}

QString ToolProcess::launch_tool(bool wait, std::chrono::milliseconds bound) {
    // A QProcess runs one program at a time, so a run still going is ended first.
    stop();
    process_.start(program_, {});
    if (!process_.waitForStarted(5000)) {
        const QString reason = QStringLiteral("cannot start %1: %2")
                                   .arg(QFileInfo(program_).fileName(), process_.errorString());
        stop();
        return reason;
    }
    if (!wait)
        return {};
    // The caller gets the reason as the return value; with signals blocked it is not sent through
    // failed as well.
    process_.blockSignals(true);
    const bool ended = process_.waitForFinished(static_cast<int>(bound.count()));
    process_.blockSignals(false);
    if (!ended) {
        // A tool over its bound is killed, not left to run on after the caller has been told.
        stop();
        return QStringLiteral("%1 did not finish within %2 seconds")
            .arg(QFileInfo(program_).fileName())
            .arg(bound.count() / 1000.0);
    }
    return reason_of_exit();
}

QString ToolProcess::reason_of_exit() {
    if (process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0)
        return {};
    // Trimmed before the first line is taken, so that leading line ends do not make the reason
    // empty.
    const QString said = QString::fromLocal8Bit(process_.readAllStandardError()).trimmed();
    if (!said.isEmpty())
        return said.section(QLatin1Char('\n'), 0, 0).trimmed();
    const QString name = QFileInfo(program_).fileName();
    // The exit code means nothing after a crash, so that case is told apart before the code is
    // shown.
    if (process_.exitStatus() == QProcess::CrashExit)
        return QStringLiteral("%1 stopped unexpectedly").arg(name);
    return QStringLiteral("%1 failed with exit code %2").arg(name).arg(process_.exitCode());
}

} // namespace tonbrix
