#include "ui/file_drop.h"

#include "ui/dialogs.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace tonbrix {

FileDrop::FileDrop(QWidget& window, std::function<bool(const QString&)> open)
    : QObject(&window), window_(window), open_(std::move(open)) {
    window.setAcceptDrops(true);
    window.installEventFilter(this);
}

bool FileDrop::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &window_)
        return false;
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        // Any files are let in, so that a wrong one is refused when dropped, not in silence.
        auto* drag = static_cast<QDropEvent*>(event);
        if (drag->mimeData()->hasUrls())
            drag->acceptProposedAction();
        return true;
    }
    if (event->type() != QEvent::Drop)
        return false;
    auto* drop = static_cast<QDropEvent*>(event);
    const QList<QUrl> urls = drop->mimeData()->urls();
    drop->acceptProposedAction();
    if (urls.size() != 1 || !urls.first().isLocalFile())
        warn(&window_, QStringLiteral("Drop one sound file (.tnf) or archive (.tna) at a time."));
    else
        open_(urls.first().toLocalFile());
    return true;
}

} // namespace tonbrix
