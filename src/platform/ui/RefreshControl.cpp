#include "platform/ui/RefreshControl.h"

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

void RefreshControl::beginRefreshing()
{
    refreshing_ = true;
    label_->setText(QStringLiteral("Refreshing…"));
    label_->setGeometry(0, 0, view_ ? view_->width() : 0, label_->sizeHint().height() + 12);
    label_->show();
    label_->raise();
}

void RefreshControl::endRefreshing()
{
    refreshing_ = false;
    label_->hide();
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
        label_->hide();
        return;
    }
    label_->setText(distance > threshold ? QStringLiteral("Release to refresh") : QStringLiteral("Pull to refresh"));
    label_->setGeometry(0, 0, view_->width(), qMin(distance, label_->sizeHint().height() + 12));
    label_->show();
    label_->raise();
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
        pressPos_ = mouse->globalPosition().toPoint();
        distance_ = 0;
        break;
    }
    case QEvent::MouseMove:
        if (pulling_) {
            distance_ = static_cast<QMouseEvent *>(event)->globalPosition().toPoint().y() - pressPos_.y();
            showPull(distance_);
        }
        break;
    case QEvent::MouseButtonRelease:
        if (pulling_) {
            pulling_ = false;
            if (distance_ > threshold)
                trigger();
            else if (!refreshing_)
                label_->hide();
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
