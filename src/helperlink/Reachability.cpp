/*
 * Decides reachability from a snapshot of the network interfaces and polls it for changes.
 * statusFor depends only on a Kind and an interface list, and currentReachabilityStatus feeds it
 * NetworkInterfaces::current(). startNotifier records the current status and schedules poll every
 * PollIntervalMs. poll posts ChangedNotification only when the status differs from the last one
 * recorded.
 */
#include "helperlink/Reachability.h"

#include "foundation/NSNotificationCenterQS.h"

#include <algorithm>

namespace {
using Interface = NetworkInterfaceEntry;

bool usable(const Interface &interface)
{
    return interface.up && interface.running && !interface.loopback;
}

bool isIPv4(const QHostAddress &address)
{
    return address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback();
}

bool leadsOut(const QHostAddress &address)
{
    // IPv4 counts unless it is loopback or link-local; IPv6 needs a global address that is neither
    // unique-local nor site-local.
    if (address.protocol() == QAbstractSocket::IPv4Protocol)
        return !address.isLoopback() && !address.isLinkLocal();
    return address.protocol() == QAbstractSocket::IPv6Protocol && address.isGlobal()
           && !address.isUniqueLocalUnicast() && !address.isSiteLocal();
}

bool anyAddress(const Interface &interface, bool (*test)(const QHostAddress &))
{
    return std::any_of(interface.addresses.cbegin(), interface.addresses.cend(), test);
}
} // namespace

std::unique_ptr<Reachability> Reachability::reachabilityForInternetConnection()
{
    return std::unique_ptr<Reachability>(new Reachability(Kind::Internet));
}

std::unique_ptr<Reachability> Reachability::reachabilityForLocalWiFi()
{
    return std::unique_ptr<Reachability>(new Reachability(Kind::LocalWiFi));
}

Reachability::Reachability(Kind kind)
    : kind_(kind)
{
}

Reachability::~Reachability()
{
    stopNotifier();
}

Reachability::NetworkStatus Reachability::statusFor(Kind kind, const QList<Interface> &interfaces)
{
    bool viaLocalNetwork = false;
    bool viaPointToPoint = false;
    for (const Interface &interface : interfaces) {
        if (!usable(interface))
            continue;
        if (kind == Kind::LocalWiFi) {
            // For the local network, any non-loopback IPv4 address on an interface that is not
            // point-to-point is enough, even one that does not lead out.
            viaLocalNetwork = viaLocalNetwork || (!interface.pointToPoint && anyAddress(interface, isIPv4));
        } else if (anyAddress(interface, leadsOut)) {
            if (interface.pointToPoint)
                viaPointToPoint = true;
            else
                viaLocalNetwork = true;
        }
    }
    // A LAN route wins: with both a LAN and a point-to-point interface leading out, the result is
    // ReachableViaWiFi.
    if (viaLocalNetwork)
        return ReachableViaWiFi;
    return viaPointToPoint ? ReachableViaWWAN : NotReachable;
}

Reachability::NetworkStatus Reachability::currentReachabilityStatus() const
{
    return statusFor(kind_, NetworkInterfaces::current().interfaces());
}

bool Reachability::startNotifier()
{
    if (pollTask_ != 0)
        return true;
    // Seeding lastStatus_ means poll posts only on a real change, never for the starting state.
    lastStatus_ = currentReachabilityStatus();
    pollTask_ = Scheduler::current().scheduleRepeating(PollIntervalMs, [this] { poll(); }, this);
    return true;
}

void Reachability::stopNotifier()
{
    if (pollTask_ == 0)
        return;
    // The task id is reset to 0 so that startNotifier can schedule again and a second stopNotifier
    // does nothing.
    Scheduler::current().cancel(pollTask_);
    pollTask_ = 0;
}

void Reachability::poll()
{
    const NetworkStatus status = currentReachabilityStatus();
    if (status == lastStatus_)
        return;
    lastStatus_ = status;
    NSNotificationCenterQS::postNotificationName(ChangedNotification, this);
}
