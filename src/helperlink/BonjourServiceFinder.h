#pragma once

#include "helperlink/NetServiceBrowser.h"
#include "platform/Logger.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class BonjourService;

// Browses one service type in one domain and keeps the found services, one per name, sorted by
// name. Stops in the background and searches again when the application becomes active. Where
// no service daemon answers, error() says why and the list stays empty. Main thread only.
class BonjourServiceFinder final : public QObject, private NetServiceBrowser::Delegate
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    // Sent by the finder whenever its list changed.
    static inline const QString ServiceFoundNotification = QStringLiteral("QS_ServiceFoundNotif");
    // The application's life-cycle notifications (any sender), posted by the application shell.
    static inline const QString ApplicationDidEnterBackgroundNotification =
        QStringLiteral("UIApplicationDidEnterBackgroundNotification");
    static inline const QString ApplicationDidBecomeActiveNotification =
        QStringLiteral("UIApplicationDidBecomeActiveNotification");

    using BrowserFactory = std::function<std::unique_ptr<NetServiceBrowser>()>;

    // Browsers come from factory; without one, from avahi.
    explicit BonjourServiceFinder(BrowserFactory factory = {});
    // Removes its observers on the main thread and stops its browser.
    ~BonjourServiceFinder() override;

    // Stores type and domain, stops the current browser, empties the list and starts a new
    // browser. False only when no browser could be made.
    bool searchForServicesOfType(const QString &type, const QString &domain);
    // Stops and drops the browser; the list stays.
    void stopScanning();
    // Stops, empties the list, searches again with the stored type and domain, then posts
    // "QS_ServiceFoundNotif".
    void rescan();

    const QList<std::shared_ptr<BonjourService>> &services() const { return services_; }
    bool resolveServices() const { return resolveServices_; }
    // True makes every newly found service resolve at once (10 s limit).
    void setResolveServices(bool resolveServices) { resolveServices_ = resolveServices; }
    QString type() const { return type_; }
    QString domain() const { return domain_; }
    bool isBrowsing() const { return netServiceBrowser_ != nullptr; }
    // Why the finder cannot search (no daemon, no bus); empty while it can.
    QString error() const { return error_; }

    // The first listed service with that name, or null.
    std::shared_ptr<BonjourService> serviceByName(const QString &name) const;
    // The first listed service with status 2, or null.
    std::shared_ptr<BonjourService> firstResolvedService() const;

    // Empties the list without a notification.
    void removeAllServices();
    void postChangeNotification();
    // Sorts the list by name, then posts "QS_ServiceFoundNotif".
    void sortAndUpdateUI();

    // The life cycle: in the background the finder stops and empties its list (no notification);
    // on becoming active, when not browsing, it searches again with the stored type and domain.
    void applicationDidEnterBackground();
    void applicationDidBecomeActive();

private:
    void netServiceBrowserDidFindService(NetServiceBrowser *browser, const std::shared_ptr<NetService> &service,
                                         bool moreComing) override;
    void netServiceBrowserDidRemoveService(NetServiceBrowser *browser, const std::shared_ptr<NetService> &service,
                                           bool moreComing) override;
    void netServiceBrowserDidNotSearch(NetServiceBrowser *browser, const QString &error) override;
    void netServiceBrowserWillSearch(NetServiceBrowser *browser) override;
    void addService(const std::shared_ptr<NetService> &service, bool moreComing);
    void removeService(const std::shared_ptr<NetService> &service, bool moreComing);

    BrowserFactory factory_;
    bool resolveServices_ = false;
    std::unique_ptr<NetServiceBrowser> netServiceBrowser_;
    QList<std::shared_ptr<BonjourService>> services_;
    QString type_;
    QString domain_;
    QString error_;
};
