#pragma once

#include <QObject>
#include <QProcess>
#include <QString>

#include <chrono>

namespace tonbrix {

// A tool program started from the tool folder, with no arguments, in the editor's current
// working folder. A run counts as a success only when the program exited normally with 0.
class ToolProcess : public QObject {
    Q_OBJECT
public:
    explicit ToolProcess(QString program, QObject* parent = nullptr);
    ~ToolProcess() override;

    const QString& program() const { return program_; }

    // Starts the program. With wait set it returns once the program has ended or the bound
    // has passed (the program is then stopped), giving the reason of a failure; otherwise it
    // returns at once, giving only a failure to start, and reports a later failure by
    // `failed`. Returns "" when all went well.
    QString launch_tool(bool wait, std::chrono::milliseconds bound = std::chrono::seconds(10));

    bool running() const;
    // Ends a running program at once; a stopped run reports no failure.
    void stop();

signals:
    void failed(const QString& reason);

private:
    QString reason_of_exit();

    QString program_;
    QProcess process_;
};

} // namespace tonbrix
