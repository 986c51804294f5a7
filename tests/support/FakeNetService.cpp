#include "support/FakeNetService.h"

FakeNetService::FakeNetService(const QVariantMap &txt, const QString &name, const QString &hostName, int port,
                               const QList<QHostAddress> &addresses)
    : NetService(name, QStringLiteral("_reelcast._tcp."), QStringLiteral("local."))
{
    setResolvedValues(hostName, port, dataFromTXTRecordDictionary(txt), addresses);
}
