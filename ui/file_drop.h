#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

namespace tonbrix {

// Files dropped on a window: one local file at a time is handed on, anything else is
// refused with one message.
class FileDrop : public QObject {
public:
    // `open` takes the dropped file's path, and says so itself when the window does not take
    // that kind of file.
    FileDrop(QWidget& window, std::function<void(const QString&)> open);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& window_;
    std::function<void(const QString&)> open_;
};

} // namespace tonbrix
