/*
 * Runs a tool with the writing end of a pipe and turns the lines it sends into progress counts. A
 * notifier on the reading end calls read, which gathers bytes and tells the newest whole line. End
 * of file, a read error, close or a new start ends the listening.
 */
#include "ui/tool_progress.h"

#include "launch/launch_tool.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tonbrix {

ToolProgress::ToolProgress(QObject* parent) : QObject(parent) {
}

ToolProgress::~ToolProgress() {
    stop_listening();
}

Status ToolProgress::start(ToolProcess& tool, const QStringList& arguments) {
    stop_listening();
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return fail(std::string("cannot make a pipe for the progress of ") +
                    tool.program().toStdString() + ": " + std::strerror(errno));
    ::fcntl(ends[0], F_SETFL, ::fcntl(ends[0], F_GETFL) | O_NONBLOCK);
    tool.pass_descriptor(ends[1]);
    const Status started =
        tool.start(QStringList{QStringLiteral("--progress=%1").arg(ends[1])} << arguments);
    tool.pass_descriptor(-1);
    ::close(ends[1]); // the tool holds it now: our end reads its end when the tool ends
    if (!started) {
        ::close(ends[0]);
        return started;
    }
    // Reset after a successful start, so a failed one leaves the earlier counts standing.
    done_ = 0;
    total_ = 0;
    unfinished_line_.clear();
    fd_ = ends[0];
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &ToolProgress::read);
    return Status::done();
}

void ToolProgress::read() {
    char bytes[512];
    ssize_t count = 0;
    while ((count = ::read(fd_, bytes, sizeof bytes)) > 0)
        unfinished_line_.append(bytes, count);
    // EAGAIN means the pipe is empty for now. At end of file the descriptor goes, but bytes
    // already gathered are still parsed below.
    if (count == 0 || (count < 0 && errno != EAGAIN && errno != EINTR))
        stop_listening();
    const qsizetype end = unfinished_line_.lastIndexOf('\n');
    if (end < 0)
        return;
    // With "3 10\n4 10\n5" gathered, end is 9 and begin 5: "4 10" is told, "3 10" skipped and "5"
    // kept for the next read.
    const qsizetype begin = unfinished_line_.lastIndexOf('\n', end - 1) + 1;
    const QList<QByteArray> numbers = unfinished_line_.mid(begin, end - begin).split(' ');
    unfinished_line_.remove(0, end + 1);
    bool done_read = false;
    bool total_read = false;
    const qlonglong done = numbers.value(0).toLongLong(&done_read);
    const qlonglong total = numbers.value(1).toLongLong(&total_read);
    // A line such as "7 5", with done above total, is dropped and the last counts stay.
    if (numbers.size() != 2 || !done_read || !total_read || done < 0 || total < done)
        return;
    done_ = done;
    total_ = total;
    // Last: a listener may start the tool again.
    emit told(done_, total_);
}

void ToolProgress::close() {
    if (fd_ >= 0)
        read();
    stop_listening();
}

void ToolProgress::stop_listening() {
    // The notifier must go before the descriptor it watches is closed.
    delete notifier_;
    notifier_ = nullptr;
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

} // namespace tonbrix
