#pragma once

#include "helperlink/Reachability.h"
#include "platform/NotificationCenter.h"

#include <QObject>
#include <memory>

class QSBlockAlertView;

// Whether the internet or the local network can be reached, and a warning alert that closes
// itself as soon as the network comes back. Main thread only.
class QSReachabilityChecker : public QObject
{
    Q_OBJECT
public:
    explicit QSReachabilityChecker(QObject *parent = nullptr);
    // Removes its observers on the main thread and drops its monitors; a warning still shown
    // stays until tapped.
    ~QSReachabilityChecker() override;

    // The internet monitor reports a reachable state, or, failing that, the local network one.
    static bool internetIsAvailable();
    static bool wifiIsAvailable();

    // Connected: nothing is shown. Otherwise shows an alert with the title, the message and the
    // single button "Ok", and closes it once connected again. A warning already shown is replaced.
    void checkWithTitle(const QString &title, const QString &message);
    // Without requireWifi the internet counts, else only the local network.
    bool isConnected() const;
    void reachabilityChanged(const Notification &notification);
    // Drops both monitors and takes the warning off screen.
    void closeAndClean();

    bool requireWifi() const { return requireWifi_; }
    void setRequireWifi(bool requireWifi) { requireWifi_ = requireWifi; }
    std::shared_ptr<QSBlockAlertView> warningAlert() const { return warningAlert_; }
    Reachability *internetReach() const { return internetReach_.get(); }
    Reachability *wifiReach() const { return wifiReach_.get(); }

private:
    bool requireWifi_ = false;
    std::shared_ptr<QSBlockAlertView> warningAlert_;
    std::unique_ptr<Reachability> internetReach_;
    std::unique_ptr<Reachability> wifiReach_;
};
