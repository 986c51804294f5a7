#include "foundation/QSGroupUserDefaults.h"

#include "platform/Guarded.h"
#include "platform/SettingsStore.h"

#include <QtGlobal>

namespace {
// The identifier of the suite, empty until it has been made. The store itself is looked up on
// every use, so that it follows the data root.
Guarded<QString> &suiteId()
{
    static Guarded<QString> id;
    return id;
}
} // namespace

SettingsStore *QSGroupUserDefaults::groupDefaultsWithId(const QString &groupId)
{
    return suiteId().with([&groupId](QString &id) -> SettingsStore * {
        if (!id.isEmpty())
            return &SettingsStore::suite(id);
        if (groupId.isEmpty()) {
            qWarning("ERROR  -------  calling group defaults before setting group ID");
            return nullptr;
        }
        id = groupId;
        SettingsStore &suite = SettingsStore::suite(groupId);
        suite.setString(groupId, QString::fromLatin1(SuiteIdKey));
        return &suite;
    });
}

SettingsStore *QSGroupUserDefaults::standardUserDefaults()
{
    return groupDefaultsWithId(QString());
}

void QSGroupUserDefaults::resetForTesting()
{
    suiteId().set(QString());
}
