#pragma once

#include "base/result.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>

#include <cstdint>

class QSocketNotifier;

namespace tonbrix {

class ToolProcess;

// A tool's progress on a pipe of its own (--progress=FD): its standard output may be the file
// it writes, and a library may print there. The tool tells lines of "DONE TOTAL"; the last
// whole line read is the news.
class ToolProgress : public QObject {
    Q_OBJECT
public:
    explicit ToolProgress(QObject* parent = nullptr);
    ~ToolProgress() override;
    ToolProgress(const ToolProgress&) = delete;
    ToolProgress& operator=(const ToolProgress&) = delete;

    // Starts the tool with --progress=FD before the arguments (and so before any "--" that
    // ends its options), and listens from now on; 0 of 0 until the first line.
    Status start(ToolProcess& tool, const QStringList& arguments);
    // Reads what has come and stops listening: for a tool that has ended or been stopped.
    void close();

    std::int64_t done() const { return done_; }
    std::int64_t total() const { return total_; }

signals:
    // A line has come.
    void told(std::int64_t done, std::int64_t total);

private:
    void read();
    void stop_listening();

    int fd_ = -1; // our end of the pipe
    QSocketNotifier* notifier_ = nullptr;
    QByteArray unfinished_line_;
    std::int64_t done_ = 0;
    std::int64_t total_ = 0;
};

} // namespace tonbrix
