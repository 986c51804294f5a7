#pragma once

#include "helperlink/NetServiceBrowser.h"
#include "platform/Logger.h"

#include <QByteArray>
#include <memory>

class AvahiConnection;
struct AvahiServiceBrowser;

// The service browser over the avahi daemon. Browses on every interface and protocol (the base
// folds the instances), follows the daemon through restarts: when it goes every service is
// removed, when it comes back the search starts again.
class AvahiNetServiceBrowser final : public NetServiceBrowser
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    AvahiNetServiceBrowser();
    ~AvahiNetServiceBrowser() override;

    // "_name._tcp." and "local." may be given with or without the final dot. False when there is
    // no bus to reach avahi on, or avahi refuses the browse; true while waiting for the daemon.
    bool searchForServicesOfType(const QString &type, const QString &domain) override;
    void stop() override;

protected:
    std::shared_ptr<NetService> makeService(const QString &name, const QString &type, const QString &domain) override;

private:
    struct Callbacks; // the C callbacks, in the source file

    bool startBrowsing();
    void freeBrowser();
    void daemonLost();

    std::shared_ptr<AvahiConnection> connection_;
    AvahiServiceBrowser *browser_ = nullptr;
    QByteArray type_;
    QByteArray domain_;
};
