/*
 * Shows a network warning alert and closes it once a connection returns. checkWithTitle makes new
 * internet and local-network monitors and, when already connected, cleans up and returns.
 * Otherwise it shows the alert, subscribes to the monitors' change notifications and starts their
 * polling. reachabilityChanged then calls closeAndClean when connected, which drops both monitors
 * (their destructors stop the polling) and dismisses the alert.
 */
#include "helperlink/QSReachabilityChecker.h"

#include "foundation/AlertPresenter.h"
#include "foundation/NSNotificationCenterQS.h"
#include "foundation/QSBlockAlertView.h"

#include <QCoreApplication>
#include <QPointer>
#include <utility>

QSReachabilityChecker::QSReachabilityChecker(QObject *parent)
    : QObject(parent)
{
}

QSReachabilityChecker::~QSReachabilityChecker()
{
    // The observer lambda captures this, so it is removed before the object goes away.
    NSNotificationCenterQS::removeObserverOnMainThread(this);
}

bool QSReachabilityChecker::internetIsAvailable()
{
    if (Reachability::reachabilityForInternetConnection()->currentReachabilityStatus() != Reachability::NotReachable)
        return true;
    return wifiIsAvailable();
}

bool QSReachabilityChecker::wifiIsAvailable()
{
    return Reachability::reachabilityForLocalWiFi()->currentReachabilityStatus() != Reachability::NotReachable;
}

void QSReachabilityChecker::checkWithTitle(const QString &title, const QString &message)
{
    internetReach_ = Reachability::reachabilityForInternetConnection();
    wifiReach_ = Reachability::reachabilityForLocalWiFi();
    if (isConnected()) {
        closeAndClean();
        return;
    }
    if (warningAlert_)
        AlertPresenter::dismiss(*std::exchange(warningAlert_, nullptr), 0, true);

    // The Ok callback holds a QPointer, so a tap after this object is destroyed does nothing.
    const QPointer<QSReachabilityChecker> weakSelf(this);
    warningAlert_ = QSBlockAlertView::alertWithTitle(
        title, message, QCoreApplication::translate("QSReachabilityChecker", "Ok"), [weakSelf] {
            if (weakSelf)
                weakSelf->warningAlert_.reset();
        });
    warningAlert_->show();

    // Removing first means repeated calls never register the same observer twice.
    NSNotificationCenterQS::removeObserver(this);
    NSNotificationCenterQS::addObserver(this, Reachability::ChangedNotification,
                                        [this](const Notification &notification) {
                                            reachabilityChanged(notification);
                                        });
    internetReach_->startNotifier();
    wifiReach_->startNotifier();
}

bool QSReachabilityChecker::isConnected() const
{
    // The internet monitor counts only when requireWifi is off; otherwise only the local-network
    // monitor decides.
    if (!requireWifi_ && internetReach_
        && internetReach_->currentReachabilityStatus() != Reachability::NotReachable)
        return true;
    return wifiReach_ && wifiReach_->currentReachabilityStatus() != Reachability::NotReachable;
}

void QSReachabilityChecker::reachabilityChanged(const Notification &)
{
    if (isConnected())
        closeAndClean();
}

void QSReachabilityChecker::closeAndClean()
{
    internetReach_.reset();
    wifiReach_.reset();
    if (const std::shared_ptr<QSBlockAlertView> alert = std::exchange(warningAlert_, nullptr))
        AlertPresenter::dismiss(*alert, 0, true);
}
