#pragma once

#include "platform/NetworkInterfaces.h"
#include "platform/Scheduler.h"

#include <QObject>
#include <memory>

// A network-reachability monitor over the interfaces of NetworkInterfaces: one for the
// internet, one for the local network ("Wi-Fi": the first usable LAN interface, whatever its
// kind). An interface counts when it is up, has a carrier and is not the loopback.
// - Local network: such an interface, not point-to-point, with an IPv4 address.
// - Internet: such an interface with an IPv4 address outside 169.254/16 or a global IPv6
//   address; through a local network it is ReachableViaWiFi, through a point-to-point link only
//   (a modem, mobile data) ReachableViaWWAN.
// With the notifier started, the interfaces are polled through the Scheduler and every change of
// the status posts ChangedNotification with the monitor as sender. Main thread only.
class Reachability : public QObject
{
    Q_OBJECT
public:
    enum NetworkStatus { NotReachable = 0, ReachableViaWiFi, ReachableViaWWAN };
    enum class Kind { Internet, LocalWiFi };

    static inline const QString ChangedNotification = QStringLiteral("kNetworkReachabilityChangedNotification");
    static constexpr qint64 PollIntervalMs = 2000;

    static std::unique_ptr<Reachability> reachabilityForInternetConnection();
    static std::unique_ptr<Reachability> reachabilityForLocalWiFi();
    ~Reachability() override;

    Kind kind() const { return kind_; }
    NetworkStatus currentReachabilityStatus() const;
    // Answers true; starting twice changes nothing.
    bool startNotifier();
    void stopNotifier();

    static NetworkStatus statusFor(Kind kind, const QList<NetworkInterfaceEntry> &interfaces);

private:
    explicit Reachability(Kind kind);
    void poll();

    const Kind kind_;
    Scheduler::TaskId pollTask_ = 0;
    NetworkStatus lastStatus_ = NotReachable;
};
