#pragma once

#include <QString>
#include <QVariant>

// The application's info entries, fixed when it is built: "CFBundleName" and
// "CFBundleDisplayName" (the application's name), "CFBundleShortVersionString" (REELCAST_VERSION)
// and "CFBundleVersion" (REELCAST_BUILD, else REELCAST_VERSION). Any other key is nil.
// Main thread only: the texts of the screens read it.
class AppBundle
{
public:
    static QVariant infoValue(const QString &key);

    // Test-only: replaces one entry (an invalid value removes it) until resetForTesting().
    static void setInfoValueForTesting(const QString &key, const QVariant &value);
    static void resetForTesting();
};
