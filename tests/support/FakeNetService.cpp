#include "support/FakeNetService.h"

#include <QHostAddress>

FakeNetService::FakeNetService(const QVariantMap &txt, const QString &name)
    : NetService(name, QStringLiteral("_reelcast._tcp."), QStringLiteral("local."))
{
    setResolvedValues(QStringLiteral("host.local"), 54340, dataFromTXTRecordDictionary(txt),
                      {QHostAddress(QStringLiteral("127.0.0.1"))});
}
