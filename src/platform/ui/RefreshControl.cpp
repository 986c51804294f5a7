#include "platform/ui/RefreshControl.h"

#include "platform/ui/TableView.h"

#include <QAbstractScrollArea>
#include <QChildEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>

RefreshControl::RefreshControl(QAbstractScrollArea *view)
    : QObject(view)
    , view_(view)
    , label_(new QLabel(view))
{
    label_->setAlignment(Qt::AlignCenter);
    label_->setAutoFillBackground(true);
    label_->hide();
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
    // Rows take their own presses: a pull may start on any of them.
    for (QObject *child : view->viewport()->children())
        watchChild(child);
}

void RefreshControl::watchChild(QObject *child)
{
    if (child->isWidgetType() && child != label_)
        child->installEventFilter(this);
}

RefreshControl::~RefreshControl() = default;

void RefreshControl::setTintColor(const QColor &colour)
{
    QPalette palette = label_->palette();
    palette.setColor(QPalette::WindowText, colour);
    label_->setPalette(palette);
}

void RefreshControl::beginRefreshing()
{
    refreshing_ = true;
    label_->setText(QStringLiteral("Refreshing…"));
    showLine(lineHeight());
}

void RefreshControl::endRefreshing()
{
    refreshing_ = false;
    hideLine();
}

int RefreshControl::lineHeight() const
{
    return label_->sizeHint().height() + 12;
}

void RefreshControl::showLine(int height)
{
    if (!view_)
        return;
    // A table makes room for the line above what it shows (its search field, its first rows);
    // over any other view the line lies on top.
    if (auto *table = qobject_cast<TableView *>(view_))
        table->setTopInset(height);
    label_->setGeometry(0, 0, view_->width(), height);
    label_->show();
    label_->raise();
}

void RefreshControl::hideLine()
{
    label_->hide();
    if (auto *table = qobject_cast<TableView *>(view_))
        table->setTopInset(0);
}

void RefreshControl::trigger()
{
    if (refreshing_)
        return;
    beginRefreshing();
    emit refreshRequested();
}

void RefreshControl::showPull(int distance)
{
    if (refreshing_)
        return;
    if (distance <= 0) {
        hideLine();
        return;
    }
    label_->setText(distance > threshold ? QStringLiteral("Release to refresh") : QStringLiteral("Pull to refresh"));
    showLine(qMin(distance, lineHeight()));
}

bool RefreshControl::eventFilter(QObject *watched, QEvent *event)
{
    // Only these matter; the others also arrive while the view is being torn down.
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ChildAdded:
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        break;
    default:
        return QObject::eventFilter(watched, event);
    }
    if (!view_)
        return QObject::eventFilter(watched, event);
    if (watched == view_ && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_F5 && key->modifiers() == Qt::NoModifier)
            || (key->key() == Qt::Key_R && key->modifiers() == Qt::ControlModifier)) {
            trigger();
            return true;
        }
    }
    if (watched == view_->viewport() && event->type() == QEvent::ChildAdded)
        watchChild(static_cast<QChildEvent *>(event)->child());
    if (watched != view_->viewport() && watched->parent() != view_->viewport())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Only a drag that starts with the content at its top pulls.
        pulling_ = mouse->button() == Qt::LeftButton && view_->verticalScrollBar()->value()
                                                            == view_->verticalScrollBar()->minimum();
        directionKnown_ = false;
        pressPos_ = mouse->globalPosition().toPoint();
        distance_ = 0;
        break;
    }
    case QEvent::MouseMove:
        if (pulling_) {
            const QPoint moved = static_cast<QMouseEvent *>(event)->globalPosition().toPoint() - pressPos_;
            if (!directionKnown_ && qMax(qAbs(moved.x()), qAbs(moved.y())) >= directionSlop) {
                directionKnown_ = true;
                // Sideways first: not a pull, but maybe a drawer's pan.
                if (qAbs(moved.x()) > qAbs(moved.y())) {
                    pulling_ = false;
                    if (!refreshing_)
                        hideLine();
                    break;
                }
            }
            distance_ = moved.y();
            showPull(distance_);
            // A pull keeps its moves: over the bare viewport nothing takes them, and they would go on
            // to what holds the view (a drawer's centre, which pans sideways with the hand's drift),
            // where a row would have kept them.
            if (directionKnown_ && watched == view_->viewport()) {
                event->accept();
                return true;
            }
        }
        break;
    case QEvent::MouseButtonRelease:
        if (pulling_) {
            pulling_ = false;
            if (distance_ > threshold)
                trigger();
            else if (!refreshing_)
                hideLine();
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
