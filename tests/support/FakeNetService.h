#pragma once

#include "helperlink/NetService.h"

#include <QHostAddress>
#include <QList>
#include <QVariantMap>

// A Bonjour service already resolved with the given TXT record, host name, port and addresses;
// it never resolves or stops anything.
class FakeNetService final : public NetService
{
public:
    explicit FakeNetService(const QVariantMap &txt, const QString &name = QStringLiteral("Den"),
                            const QString &hostName = QStringLiteral("den.local"), int port = 0,
                            const QList<QHostAddress> &addresses = {QHostAddress(QStringLiteral("127.0.0.1"))});
    void resolve() override {}
    void stop() override {}
};
