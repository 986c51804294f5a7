/*
 * Supplies the process-wide list of network interfaces. current() returns the source installed by
 * setCurrent() when there is one, otherwise a function-local SystemInterfaces. On every call,
 * SystemInterfaces copies each QNetworkInterface's name, its up/running/loopback/point-to-point
 * flags and its IP addresses into plain Interface records.
 */
#include "helperlink/NetworkInterfaceSource.h"

#include <QNetworkInterface>
#include <atomic>

namespace {
class SystemInterfaces final : public NetworkInterfaceSource
{
public:
    QList<Interface> interfaces() const override
    {
        QList<Interface> result;
        const QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
        for (const QNetworkInterface &system : all) {
            Interface entry;
            entry.name = system.name();
            const QNetworkInterface::InterfaceFlags flags = system.flags();
            entry.up = flags.testFlag(QNetworkInterface::IsUp);
            entry.running = flags.testFlag(QNetworkInterface::IsRunning);
            entry.loopback = flags.testFlag(QNetworkInterface::IsLoopBack);
            entry.pointToPoint = flags.testFlag(QNetworkInterface::IsPointToPoint);
            for (const QNetworkAddressEntry &address : system.addressEntries())
                entry.addresses.append(address.ip());
            result.append(entry);
        }
        return result;
    }
};

// Atomic, so a setCurrent() on one thread and a current() on another see either the old pointer or
// the new one whole. It holds a raw pointer and does not keep the installed object alive.
std::atomic<NetworkInterfaceSource *> installed{nullptr};
} // namespace

NetworkInterfaceSource &NetworkInterfaceSource::current()
{
    if (NetworkInterfaceSource *source = installed.load())
        return *source;
    // Built on the first call that finds nothing installed; C++ makes this static's initialization
    // thread-safe.
    static SystemInterfaces system;
    return system;
}

void NetworkInterfaceSource::setCurrent(NetworkInterfaceSource *source)
{
    installed.store(source);
}
