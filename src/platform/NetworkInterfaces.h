#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>

// One network interface as the system lists it.
struct NetworkInterfaceEntry
{
    QString name;
    bool up = false;
    bool running = false;
    bool loopback = false;
    QList<QHostAddress> addresses; // in the system's order
    bool pointToPoint = false; // a modem, a mobile-data or tunnel link: no local network behind it
};

// The machine's network interfaces, behind an interface that tests replace. The phone's Wi-Fi
// interface stands for the local network: here that is the first interface that is up, running,
// not the loopback and has an IPv4 address.
class NetworkInterfaces
{
public:
    virtual ~NetworkInterfaces() = default;
    virtual QList<NetworkInterfaceEntry> interfaces() const = 0;

    // The last IPv4 address of the first usable interface of the list; null when there is none.
    static QHostAddress localNetworkIPv4(const QList<NetworkInterfaceEntry> &interfaces);
    // The same over current().
    static QHostAddress localNetworkIPv4();

    static NetworkInterfaces &current();
    // Test-only: nullptr restores the system's list.
    static void setCurrent(NetworkInterfaces *interfaces);
};
