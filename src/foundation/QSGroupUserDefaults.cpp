#include "foundation/QSGroupUserDefaults.h"

#include "platform/SettingsStore.h"

#include <QMutex>
#include <QtGlobal>

namespace {
QMutex &suiteMutex()
{
    static QMutex mutex;
    return mutex;
}

// The identifier of the suite, empty until it has been made. The store itself is looked up on
// every use, so that it follows the data root.
QString &suiteId()
{
    static QString id;
    return id;
}
} // namespace

SettingsStore *QSGroupUserDefaults::groupDefaultsWithId(const QString &groupId)
{
    QMutexLocker locker(&suiteMutex());
    if (!suiteId().isEmpty())
        return &SettingsStore::suite(suiteId());
    if (groupId.isEmpty()) {
        qWarning("ERROR  -------  calling group defaults before setting group ID");
        return nullptr;
    }
    suiteId() = groupId;
    SettingsStore &suite = SettingsStore::suite(groupId);
    suite.setString(groupId, QString::fromLatin1(SuiteIdKey));
    return &suite;
}

SettingsStore *QSGroupUserDefaults::standardUserDefaults()
{
    return groupDefaultsWithId(QString());
}

void QSGroupUserDefaults::resetForTesting()
{
    QMutexLocker locker(&suiteMutex());
    suiteId().clear();
}
