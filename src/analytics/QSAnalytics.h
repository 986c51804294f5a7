#pragma once

#include "analytics/AnalyticsEventSink.h"
#include "analytics/WebAnalyticsSink.h"
#include "platform/Logger.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <memory>

// The one door through which the program reports usage: events (plain, with parameters or with a
// description), web-analytics screen views and hits, and the launch and day counters. Every
// sending operation first asks the opt-out gate, the standard setting "QS_AnalyticsDisabled",
// read afresh on every call. Events go to an AnalyticsEventSink and, once a web-analytics session
// has started, are mirrored as hits to a WebAnalyticsSink; by default both are one
// AnalyticsFileSink. The counters live in the shared keychain store so that they outlive a
// reinstallation. Main thread only.
//
// Settings (standard): "QSAnalyticsApiKey" (default "RW3PLQZ8TNV2CXG6HJ4D"), "QSWebAnalyticsTrackingId"
// (default "UA-604257-3"), and the uploader's "QSAnalyticsEndpoint" (empty: nothing is sent).
class QSAnalytics final
{
    QS_DECLARE_LOGGING
public:
    static constexpr const char *DisabledKey = "QS_AnalyticsDisabled";
    static constexpr const char *ApiKeySetting = "QSAnalyticsApiKey";
    static constexpr const char *BuiltInApiKey = "RW3PLQZ8TNV2CXG6HJ4D";
    static constexpr const char *TrackingIdSetting = "QSWebAnalyticsTrackingId";
    static constexpr const char *BuiltInTrackingId = "UA-604257-3";
    static constexpr const char *AppLoggingKeysKey = "appLoggingKeys";
    static constexpr const char *RetiredTestKey = "Reelcast-downloadTest1";

    static QSAnalytics &sharedInstance();
    // Test-only: forgets the web-analytics session and goes back to the default sinks.
    static void resetForTesting();

    // Replaces the sinks (null: the default file sink for that kind).
    static void setSinks(std::shared_ptr<AnalyticsEventSink> eventSink, std::shared_ptr<WebAnalyticsSink> webSink);
    // Makes the lower layers' reports (AnalyticsReporter) arrive here; done once at start-up.
    static void installReporter();

    // The session key and tracker id to start with: the settings, or the built-in values when unset.
    static QString apiKey();
    static QString trackingId();

    static bool trackingAllowed();
    bool useWebAnalytics() const { return useWebAnalytics_; }

    static void startSession(const QString &apiKey);
    // The event; with web analytics, also a hit ("default", name).
    static void logEvent(const QString &name);
    // The event with its parameters; with web analytics, also one hit per entry
    // ("default", "<name>-<key>", the value's text).
    static void logEvent(const QString &name, const QVariantMap &parameters);
    // logEvent with {"description": text}; with web analytics, also the hit ("description", name, text).
    static void logEventWithDescription(const QString &name, const QString &text);
    static void logError(const QString &name, const QString &message, const QString &exception);
    static void setCrashReportingEnabled(bool enabled);
    static void startWebAnalyticsSession(const QString &trackingId);
    // A screen view, once a web-analytics session has started.
    static void trackScreen(const QString &screenName);
    // A hit, once a web-analytics session has started. A null label / nil value: none.
    static void logWebAnalyticsEventWithCategory(const QString &category, const QString &action,
                                                 const QString &label, const QVariant &value);

    // The keychain keys reported with the first-launch event.
    static QVariantList appLoggingKeys();
    static void setAppLoggingKeys(const QVariantList &keys);
    // Each of appLoggingKeys with its keychain value (0 when it has none).
    static QVariantMap appLoggingDict();
    // Counts the activation and the day; on the very first activation on this device, sends the
    // first-launch event (gated). Called each time the application becomes active.
    static void qsLogAppLaunched();
    // "<application name>-<key>".
    static QString appKey(const QString &key);
    // The keychain value under appKey(key); writing adds appKey(key) to appLoggingKeys,
    // removing takes it out.
    static void setAppLoggingValue(const QVariant &value, const QString &key);
    static QVariant appLoggingValueForKey(const QString &key);
    static void removeAppLoggingKey(const QString &key);
    // The stored group of the test, else a random one in [0, size) that is stored and answered.
    // A size below 1 answers 0.
    static qint64 appLoggingGroupForTest(const QString &testName, qint64 size);

private:
    QSAnalytics();
    static void removeLoggingKeychainKey(const QString &keychainKey);

    std::shared_ptr<AnalyticsEventSink> eventSink_;
    std::shared_ptr<WebAnalyticsSink> webSink_;
    bool useWebAnalytics_ = false;
};
