/*
 * Takes a fresh snapshot of the system's network interfaces and copies each one's name, its up,
 * running, loopback and point-to-point flags, and its IP addresses into plain
 * NetworkInterfaceEntry values.
 */
#include "platform/SystemNetworkInterfaces.h"

#include <QNetworkInterface>

QList<NetworkInterfaceEntry> SystemNetworkInterfaces::interfaces() const
{
    QList<NetworkInterfaceEntry> list;
    const QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : all) {
        NetworkInterfaceEntry entry;
        entry.name = interface.name();
        const QNetworkInterface::InterfaceFlags flags = interface.flags();
        entry.up = flags.testFlag(QNetworkInterface::IsUp);
        entry.running = flags.testFlag(QNetworkInterface::IsRunning);
        entry.loopback = flags.testFlag(QNetworkInterface::IsLoopBack);
        entry.pointToPoint = flags.testFlag(QNetworkInterface::IsPointToPoint);
        const QList<QNetworkAddressEntry> addresses = interface.addressEntries();
        // Only the IP is kept from each address entry, and an interface without addresses still
        // appears with an empty list.
        for (const QNetworkAddressEntry &address : addresses)
            entry.addresses.append(address.ip());
        list.append(entry);
    }
    return list;
}
