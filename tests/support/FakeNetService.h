#pragma once

#include "helperlink/NetService.h"

#include <QVariantMap>

// A Bonjour service already resolved to 127.0.0.1:54340 with the given TXT record; it never
// resolves or stops anything.
class FakeNetService final : public NetService
{
public:
    explicit FakeNetService(const QVariantMap &txt, const QString &name = QStringLiteral("Den"));
    void resolve() override {}
    void stop() override {}
};
