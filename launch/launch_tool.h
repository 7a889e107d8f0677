#pragma once

#include "base/result.h"

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <chrono>

namespace tonbrix {

// What becomes of a program still running when its ToolProcess is started again or destroyed.
enum class Interruption {
    stop,  // stopped at once (the synthesizer: a new Play, or the editor ending)
    ask,   // asked to stop by SIGTERM, so that it removes what it was writing, and killed
           // only when it has not ended within a few seconds (an export)
    never, // left to finish (the builder: a second start is refused while it runs, and it
           // goes on after the editor has ended)
};

// A tool program started from the tool folder, in the editor's current working folder unless
// given another, with no arguments unless it is started with some. A run counts as a success only
// when the program exited normally with 0. `role` names the program for a user ("the
// synthesizer") where it cannot be started.
class ToolProcess : public QObject {
    Q_OBJECT
public:
    ToolProcess(QString program, QString role, Interruption interruption = Interruption::stop,
                QObject* parent = nullptr);
    ~ToolProcess() override;

    const QString& program() const { return program_; }
    // The working folder of the runs to come; empty for the editor's own.
    void set_working_folder(const QString& folder) { process_->setWorkingDirectory(folder); }
    // A variable of the runs' environment, which is otherwise the editor's; an empty value
    // leaves the variable out.
    void set_environment_variable(const QString& name, const QString& value);

    // Starts the program. With wait set it returns once the program has ended or the bound
    // has passed (the program is then stopped), with the reason of a failure; otherwise it
    // returns at once, with only a failure to start, and reports a later failure by `failed`.
    // A program that is never interrupted and still runs is not started again: the reason
    // says so.
    Status launch_tool(bool wait, std::chrono::milliseconds bound = std::chrono::seconds(10));
    // Starts the program with arguments, without waiting, as launch_tool(false) does.
    Status start(const QStringList& arguments);

    // The runs to come also have this descriptor of ours open, under its own number, though
    // it is closed on exec for every other program; -1 for none.
    void pass_descriptor(int fd) { passed_descriptor_ = fd; }

    bool running() const;
    // Ends a running program, at once unless it is asked to stop; a stopped run reports no
    // failure and has not finished.
    void stop();

signals:
    void failed(const QString& reason);
    // A run started without waiting has ended by itself, after `failed` when it failed.
    void finished();

private:
    Status result_of_exit();
    QString name() const;
    // Why the program did not start, and what to do.
    Failure start_failure() const;

    QString program_;
    QString role_;
    Interruption interruption_;
    QProcess* process_; // a child of this, unless it is left to finish
    int passed_descriptor_ = -1;
};

} // namespace tonbrix
