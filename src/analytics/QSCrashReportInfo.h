#pragma once

#include "platform/Logger.h"

#include <QString>
#include <QUrl>

// Starts crash reporting at launch unless the user switched anonymous statistics off, and tells
// the reporter who the user is when the user chose to say so: a name and an e-mail address in the
// synced store ("QSCrashName", "QSCrashEmail"), so every device of the user reports alike. The
// identity also comes from a debug URL of the scheme "reelcastdebug", which switches debug mode on.
// Main thread only.
//
// The reporter's key is the standard setting "QSCrashReportingKey" (default
// "5e0d27c4b19a83f6e2d05b7a94c1e36f08b2d5a7").
class QSCrashReportInfo final
{
    QS_DECLARE_LOGGING
public:
    static constexpr const char *KeySetting = "QSCrashReportingKey";
    static constexpr const char *BuiltInKey = "5e0d27c4b19a83f6e2d05b7a94c1e36f08b2d5a7";
    static constexpr const char *NameKey = "QSCrashName";
    static constexpr const char *EmailKey = "QSCrashEmail";
    static constexpr const char *DebuggingKey = "QSDebugging";
    static constexpr const char *DebugScheme = "reelcastdebug";

    // The setting, or the built-in key when unset.
    static QString crashReportingKey();

    // When statistics are allowed: starts the reporter with the key, then setUserDetails.
    static void startCrashReportingWithKey(const QString &apiKey);
    static void startCrashReporting();
    // The synced name and e-mail (null when unset) become the reporter's user details.
    static void setUserDetails();
    // A URL of the scheme (compared lower-cased): sets "QSDebugging", stores the query's "name"
    // and "email" (removing the ones absent), thanks the user with an alert, synchronises the
    // cloud store and updates the reporter. False for any other scheme.
    static bool handleOpenURL(const QUrl &url, const QString &scheme);
    // The reporter's test crash.
    static void crash();

private:
    QSCrashReportInfo() = delete;
};
