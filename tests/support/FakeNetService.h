#pragma once

#include "helperlink/NetService.h"

#include <QHostAddress>
#include <QList>
#include <QVariantMap>

// A Bonjour service already resolved with the given TXT record, host name, port and addresses;
// it never resolves or stops anything. A record without "http" names a loopback port held
// closed (RefusedPort): a helper would listen on 54340, and so does the on-device server of
// any Reelcast running on this machine, which must not answer for a helper that is not there.
class FakeNetService final : public NetService
{
public:
    explicit FakeNetService(const QVariantMap &txt, const QString &name = QStringLiteral("Den"),
                            const QString &hostName = QStringLiteral("den.local"), int port = 0,
                            const QList<QHostAddress> &addresses = {QHostAddress(QStringLiteral("127.0.0.1"))});
    // The record exactly as given, "http" or not.
    static std::shared_ptr<FakeNetService> asRecorded(const QVariantMap &txt, const QString &name,
                                                      const QString &hostName, int port);

    void resolve() override {}
    void stop() override {}

private:
    struct AsRecorded
    {
    };
    FakeNetService(AsRecorded, const QVariantMap &txt, const QString &name, const QString &hostName, int port,
                   const QList<QHostAddress> &addresses);
};
