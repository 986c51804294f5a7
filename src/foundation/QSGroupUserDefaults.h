#pragma once

#include <QString>

class SettingsStore;

// The settings suite of the application group, shared with the companion extension. One suite
// for the process, made by the first groupDefaultsWithId() with an identifier; the suite keeps its
// identifier under "QSGroupSuiteId". Use it with the NSUserDefaultsQS operations:
// NSUserDefaultsQS::setBool(true, key, QSGroupUserDefaults::standardUserDefaults()); before the
// suite exists that stores nothing and reads answer nil.
class QSGroupUserDefaults
{
public:
    static constexpr const char *SuiteIdKey = "QSGroupSuiteId";

    // The suite (whatever identifier is passed once it exists); nullptr, after a platform-log
    // error, when it does not exist yet and groupId is empty.
    static SettingsStore *groupDefaultsWithId(const QString &groupId);
    // groupDefaultsWithId() without an identifier.
    static SettingsStore *standardUserDefaults();

    // Test-only: forgets the suite, as in a new process.
    static void resetForTesting();
};
