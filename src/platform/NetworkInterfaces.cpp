#include "platform/NetworkInterfaces.h"

#include "platform/SystemNetworkInterfaces.h"

#include <QAbstractSocket>
#include <atomic>

namespace {
std::atomic<NetworkInterfaces *> installed{nullptr};

SystemNetworkInterfaces &systemInterfaces()
{
    static SystemNetworkInterfaces interfaces;
    return interfaces;
}
} // namespace

QHostAddress NetworkInterfaces::localNetworkIPv4(const QList<NetworkInterfaceEntry> &interfaces)
{
    for (const NetworkInterfaceEntry &entry : interfaces) {
        if (!entry.up || !entry.running || entry.loopback)
            continue;
        QHostAddress chosen;
        for (const QHostAddress &address : entry.addresses) {
            if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
                chosen = address;
        }
        if (!chosen.isNull())
            return chosen;
    }
    return {};
}

QHostAddress NetworkInterfaces::localNetworkIPv4()
{
    return localNetworkIPv4(current().interfaces());
}

NetworkInterfaces &NetworkInterfaces::current()
{
    NetworkInterfaces *interfaces = installed.load();
    return interfaces ? *interfaces : systemInterfaces();
}

void NetworkInterfaces::setCurrent(NetworkInterfaces *interfaces)
{
    installed.store(interfaces);
}
