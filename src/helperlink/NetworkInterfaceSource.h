#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>

// The network interfaces the reachability monitors look at. The default lists the system's
// interfaces (QNetworkInterface); tests install a source of their own.
class NetworkInterfaceSource
{
public:
    struct Interface
    {
        QString name;
        bool up = false;
        bool running = false; // a carrier is present
        bool loopback = false;
        bool pointToPoint = false; // a modem, a mobile-data or tunnel link: no local network behind it
        QList<QHostAddress> addresses;
    };

    virtual ~NetworkInterfaceSource() = default;
    virtual QList<Interface> interfaces() const = 0;

    static NetworkInterfaceSource &current();
    // Test-only: install a replacement; nullptr restores the system's list. The caller keeps
    // ownership and must keep it alive while installed.
    static void setCurrent(NetworkInterfaceSource *source);
};
