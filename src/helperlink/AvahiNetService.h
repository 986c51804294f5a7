#pragma once

#include "helperlink/NetService.h"
#include "platform/Logger.h"

#include <memory>

class AvahiConnection;
struct AvahiServiceResolver;
struct AvahiRecordBrowser;

// A service found through avahi. Resolving asks avahi's resolver for host, port, TXT data and
// one IPv4 address over IPv4, then browses the host's A records for all its IPv4 addresses
// until avahi has nothing more for now.
class AvahiNetService final : public NetService
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    AvahiNetService(std::shared_ptr<AvahiConnection> connection, const QString &name, const QString &type,
                    const QString &domain);
    ~AvahiNetService() override;

    void resolve() override;
    void stop() override;

private:
    struct Callbacks; // the C callbacks, in the source file

    void resolverFound(const char *hostName, int port, const QByteArray &txtRecordData,
                       const QHostAddress &address);
    void finish();
    void fail(const QString &error);
    void freeLookups();

    std::shared_ptr<AvahiConnection> connection_;
    AvahiServiceResolver *resolver_ = nullptr;
    AvahiRecordBrowser *records_ = nullptr;
    // Gathered while resolving, handed to the base at the end.
    QString foundHostName_;
    int foundPort_ = -1;
    QByteArray foundTxtRecordData_;
    QList<QHostAddress> foundAddresses_;
};
