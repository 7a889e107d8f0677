#include "ui/file_drop.h"

#include "ui/dialogs.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace tonbrix {

FileDrop::FileDrop(QWidget& window, std::function<void(const QString&)> open)
    : QObject(&window), window_(window), open_(std::move(open)) {
    window.setAcceptDrops(true);
    // A drop on a field comes here too: the field refuses a path, which is never all digits.
    window.installEventFilter(this);
}

bool FileDrop::eventFilter(QObject*, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    auto* drop = static_cast<QDropEvent*>(event);
    if (!drop->mimeData()->hasUrls())
        return false;
    if (type != QEvent::Drop) {
        // Any files are let in, so that a wrong one is refused when dropped, not in silence.
        drop->acceptProposedAction();
        return true;
    }
    const QList<QUrl> urls = drop->mimeData()->urls();
    drop->acceptProposedAction();
    if (urls.size() != 1 || !urls.first().isLocalFile())
        warn(&window_, QStringLiteral("Drop one sound file (.tnf) or archive (.tna) at a time."));
    else
        open_(urls.first().toLocalFile());
    return true;
}

} // namespace tonbrix
