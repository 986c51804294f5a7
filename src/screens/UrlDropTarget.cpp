/*
 * Turns files and links dropped on one window, and the arguments of a launch, into URLs. The
 * filter accepts any drag that carries URLs and, on drop, calls the handler once per URL in the
 * drop's order. The target is a child of the window, so it goes when the window does.
 */
#include "screens/UrlDropTarget.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

UrlDropTarget::UrlDropTarget(QWidget *window, Handler handler)
    : QObject(window)
    , window_(window)
    , handler_(std::move(handler))
{
    window->setAcceptDrops(true);
    window->installEventFilter(this);
}

UrlDropTarget::~UrlDropTarget()
{
    if (window_)
        window_->removeEventFilter(this);
}

QList<QUrl> UrlDropTarget::urlsFromArguments(const QStringList &arguments, const QString &folder)
{
    QList<QUrl> urls;
    for (const QString &argument : arguments) {
        if (argument.isEmpty() || argument.startsWith(QLatin1Char('-')))
            continue;
        // An argument with a scheme is a link; anything else names a file.
        const QUrl asUrl(argument, QUrl::StrictMode);
        if (asUrl.isValid() && asUrl.scheme().size() > 1 && !asUrl.isRelative())
            urls << asUrl;
        else
            urls << QUrl::fromLocalFile(QDir(folder).absoluteFilePath(argument));
    }
    return urls;
}

bool UrlDropTarget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window_) {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            // A drag-enter event is also a drag-move event, so one cast serves both, and accepting
            // both keeps the drop allowed while the pointer moves.
            auto *drag = static_cast<QDragMoveEvent *>(event);
            if (drag->mimeData()->hasUrls()) {
                drag->acceptProposedAction();
                return true;
            }
        } else if (event->type() == QEvent::Drop) {
            auto *drop = static_cast<QDropEvent *>(event);
            if (drop->mimeData()->hasUrls()) {
                drop->acceptProposedAction();
                const QList<QUrl> urls = drop->mimeData()->urls();
                for (const QUrl &url : urls)
                    handler_(url);
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
