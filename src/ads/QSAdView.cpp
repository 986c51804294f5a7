/*
 * Base banner widget: it takes the frame as geometry and paints no background. Its loader methods
 * only log an error. Superview moves call willMoveToSuperview() before reparenting, and each
 * report is relayed to the delegate when one is set.
 */
#include "ads/QSAdView.h"

#include "ads/QSAdViewDelegate.h"

QS_DEFINE_LOGGING(QSAdView, 7)

QSAdView::QSAdView(const QRect &frame, QWidget *parent)
    : QWidget(parent)
{
    setGeometry(frame);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
}

void QSAdView::stop()
{
    QSLogError("shouldn't ask superclass to stop");
}

void QSAdView::pause()
{
    QSLogError("shouldn't ask superclass to pause");
}

bool QSAdView::isReady()
{
    QSLogError("shouldn't ask superclass whether it is ready");
    return false;
}

void QSAdView::tryLoad()
{
    QSLogError("shouldn't ask superclass to tryLoad");
}

void QSAdView::reload()
{
    QSLogError("shouldn't ask superclass to reload");
}

void QSAdView::addToSuperview(QWidget *view)
{
    // A null view or the current parent is ignored, so the hook never hears a move that does not
    // happen.
    if (!view || parentWidget() == view)
        return;
    willMoveToSuperview(view);
    setParent(view);
    show();
}

void QSAdView::removeFromSuperview()
{
    if (!parentWidget())
        return;
    // The hook hears nullptr before the banner is hidden and unparented, leaving it a hidden
    // parentless widget.
    willMoveToSuperview(nullptr);
    hide();
    setParent(nullptr);
}

void QSAdView::willMoveToSuperview(QWidget *)
{
}

void QSAdView::didReceiveAd()
{
    if (delegate_)
        delegate_->adViewDidReceiveAd(this);
}

void QSAdView::didFailToReceiveAdWithError(const QString &error)
{
    // Unlike the other reports, a failure reaches the delegate without the banner.
    if (delegate_)
        delegate_->adViewDidFailToReceiveAdWithError(error);
}

void QSAdView::willPresentScreen()
{
    if (delegate_)
        delegate_->adViewWillPresentScreen(this);
}

void QSAdView::didDismissScreen()
{
    if (delegate_)
        delegate_->adViewDidDismissScreen(this);
}

void QSAdView::willLeaveApplication()
{
    if (delegate_)
        delegate_->adViewWillLeaveApplication(this);
}
