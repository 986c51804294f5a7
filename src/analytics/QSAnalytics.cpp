/*
 * Routes usage reports through a singleton that holds two sinks, and checks the opt-out setting
 * before each sending call. Events go to the event sink. Once startWebAnalyticsSession() has set
 * useWebAnalytics_, events are also mirrored as hits to the web sink. By default both sinks are
 * one shared AnalyticsFileSink, created on first need. Launch, day and test-group values are kept
 * in the shared persistent store, and appLoggingKeys lists the values that are reported on the
 * first launch.
 */
#include "analytics/QSAnalytics.h"

#include "analytics/AnalyticsFileSink.h"
#include "analytics/QSAnalyticsReporter.h"
#include "foundation/AnalyticsReporter.h"
#include "foundation/NSUserDefaultsQS.h"
#include "foundation/PersistentUserDefaults.h"
#include "foundation/QS_Logging.h"
#include "platform/Clock.h"

#include <QRandomGenerator>

QS_DEFINE_LOGGING(QSAnalytics, 7)

namespace {

const QString DefaultCategory = QStringLiteral("default");
const QString DescriptionCategory = QStringLiteral("description");
const QString DescriptionKey = QStringLiteral("description");

// The default sink of both kinds, made on first need. Never destroyed, so that no upload is torn
// down after the application.
std::shared_ptr<AnalyticsFileSink> &defaultSinkHolder()
{
    static auto *sink = new std::shared_ptr<AnalyticsFileSink>();
    return *sink;
}

std::shared_ptr<AnalyticsFileSink> defaultSink()
{
    std::shared_ptr<AnalyticsFileSink> &sink = defaultSinkHolder();
    // The sink is made on the first call and then shared, so both sink kinds get the same
    // AnalyticsFileSink until resetForTesting() drops it.
    if (!sink)
        sink = std::make_shared<AnalyticsFileSink>();
    return sink;
}

QString settingOr(const char *key, const char *builtIn)
{
    const QString value = NSUserDefaultsQS::standardUserDefaults()->stringForKey(QString::fromLatin1(key));
    // An unset setting and an empty setting both fall back to the built-in value.
    return value.isEmpty() ? QString::fromLatin1(builtIn) : value;
}

} // namespace

QSAnalytics::QSAnalytics()
    : eventSink_(defaultSink())
    , webSink_(defaultSink())
{
}

QSAnalytics &QSAnalytics::sharedInstance()
{
    static QSAnalytics instance;
    return instance;
}

void QSAnalytics::resetForTesting()
{
    AnalyticsReporter::install(nullptr);
    QSAnalytics &self = sharedInstance();
    self.eventSink_.reset();
    self.webSink_.reset();
    // Clearing the holder makes defaultSink() build a new AnalyticsFileSink instead of handing
    // back the old one.
    defaultSinkHolder().reset();
    self.eventSink_ = defaultSink();
    self.webSink_ = defaultSink();
    self.useWebAnalytics_ = false;
}

void QSAnalytics::setSinks(std::shared_ptr<AnalyticsEventSink> eventSink, std::shared_ptr<WebAnalyticsSink> webSink)
{
    QSAnalytics &self = sharedInstance();
    self.eventSink_ = eventSink ? std::move(eventSink) : defaultSink();
    self.webSink_ = webSink ? std::move(webSink) : defaultSink();
}

void QSAnalytics::installReporter()
{
    // The reporter is a function-level static, so the installed pointer stays valid for the rest
    // of the program.
    static QSAnalyticsReporter reporter;
    AnalyticsReporter::install(&reporter);
}

QString QSAnalytics::apiKey()
{
    return settingOr(ApiKeySetting, BuiltInApiKey);
}

QString QSAnalytics::trackingId()
{
    return settingOr(TrackingIdSetting, BuiltInTrackingId);
}

bool QSAnalytics::trackingAllowed()
{
    return !NSUserDefaultsQS::boolForKey(QString::fromLatin1(DisabledKey));
}

void QSAnalytics::startSession(const QString &apiKey)
{
    if (!trackingAllowed())
        return;
    QSLogInfo("Starting the analytics session");
    // Only the event sink is started here, because web analytics has its own start call.
    sharedInstance().eventSink_->startSession(apiKey);
}

void QSAnalytics::logEvent(const QString &name)
{
    if (!trackingAllowed())
        return;
    QSAnalytics &self = sharedInstance();
    self.eventSink_->logEvent(name, {});
    if (self.useWebAnalytics_)
        self.webSink_->sendEvent(DefaultCategory, name, QString(), QVariant());
}

void QSAnalytics::logEvent(const QString &name, const QVariantMap &parameters)
{
    if (!trackingAllowed())
        return;
    QSAnalytics &self = sharedInstance();
    self.eventSink_->logEvent(name, parameters);
    if (!self.useWebAnalytics_)
        return;
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it) {
        const QVariant &value = it.value();
        // String values are sent as they are, and any other value goes through qsDescription().
        // For example, name "play" with {"count": 3} gives the hit action "play-count".
        const QString label = value.typeId() == QMetaType::QString ? value.toString() : qsDescription(value);
        self.webSink_->sendEvent(DefaultCategory, qsFormat("%@-%@", name, it.key()), label, QVariant());
    }
}

void QSAnalytics::logEventWithDescription(const QString &name, const QString &text)
{
    // With web analytics on, this call already sends the hit ("default", "<name>-description",
    // text), so the description hit below is a second hit. The gate is asked again before that
    // second hit.
    logEvent(name, QVariantMap{{DescriptionKey, text}});
    if (!trackingAllowed())
        return;
    QSAnalytics &self = sharedInstance();
    if (self.useWebAnalytics_)
        self.webSink_->sendEvent(DescriptionCategory, name, text, QVariant());
}

void QSAnalytics::logError(const QString &name, const QString &message, const QString &exception)
{
    if (trackingAllowed())
        sharedInstance().eventSink_->logError(name, message, exception);
}

void QSAnalytics::setCrashReportingEnabled(bool enabled)
{
    if (trackingAllowed())
        sharedInstance().eventSink_->setCrashReportingEnabled(enabled);
}

void QSAnalytics::startWebAnalyticsSession(const QString &trackingId)
{
    if (!trackingAllowed())
        return;
    QSLogInfo("Starting web analytics");
    QSAnalytics &self = sharedInstance();
    // Only resetForTesting() clears this flag again.
    self.useWebAnalytics_ = true;
    self.webSink_->startTracker(trackingId);
}

void QSAnalytics::trackScreen(const QString &screenName)
{
    if (!trackingAllowed())
        return;
    QSAnalytics &self = sharedInstance();
    if (self.useWebAnalytics_)
        self.webSink_->sendScreenView(screenName);
}

void QSAnalytics::logWebAnalyticsEventWithCategory(const QString &category, const QString &action,
                                                   const QString &label, const QVariant &value)
{
    if (!trackingAllowed())
        return;
    QSAnalytics &self = sharedInstance();
    if (self.useWebAnalytics_)
        self.webSink_->sendEvent(category, action, label, value);
}

QVariantList QSAnalytics::appLoggingKeys()
{
    PersistentUserDefaults store = PersistentUserDefaults::sharedQuellmoorDefaults();
    return store.arrayForKey(QString::fromLatin1(AppLoggingKeysKey));
}

void QSAnalytics::setAppLoggingKeys(const QVariantList &keys)
{
    PersistentUserDefaults store = PersistentUserDefaults::sharedQuellmoorDefaults();
    store.setObject(keys, QString::fromLatin1(AppLoggingKeysKey));
}

QVariantMap QSAnalytics::appLoggingDict()
{
    PersistentUserDefaults store = PersistentUserDefaults::sharedQuellmoorDefaults();
    QVariantMap dict;
    for (const QVariant &key : appLoggingKeys()) {
        const QVariant value = store.objectForKey(key.toString());
        // A key without a stored value is reported as 0 rather than left out.
        dict.insert(key.toString(), value.isValid() ? value : QVariant(qint64(0)));
    }
    return dict;
}

void QSAnalytics::qsLogAppLaunched()
{
    PersistentUserDefaults store = PersistentUserDefaults::sharedQuellmoorDefaults();
    const QString dayKey = appKey(QStringLiteral("days"));
    const QString launchKey = appKey(QStringLiteral("launches"));
    const QString firstLaunch = appKey(QStringLiteral("firstLaunch"));

    // The day and launch counters are updated on every call, whether or not tracking is allowed;
    // only the event below is gated.
    NSUserDefaultsQS::setInteger(NSUserDefaultsQS::countDaysUsed(dayKey, &store), dayKey, &store);
    NSUserDefaultsQS::increment(launchKey, &store);
    // Everything below runs only when doOnce answers true for the first-launch key.
    if (!NSUserDefaultsQS::doOnce(firstLaunch, &store))
        return;

    QVariantList keys = appLoggingKeys();
    // Both counter keys are added at most once, so keys already in the list are not duplicated.
    for (const QString &key : {dayKey, launchKey}) {
        if (!keys.contains(key))
            keys.append(key);
    }
    setAppLoggingKeys(keys);
    if (trackingAllowed()) {
        QSLogInfo("First launch on this device");
        // The event goes straight to the event sink rather than through logEvent(), so no
        // web-analytics hit is mirrored for it.
        sharedInstance().eventSink_->logEvent(firstLaunch, appLoggingDict());
    }
}

QString QSAnalytics::appKey(const QString &key)
{
    return qsFormat("%@-%@", QS_Logging::appName(), key);
}

void QSAnalytics::setAppLoggingValue(const QVariant &value, const QString &key)
{
    const QString keychainKey = appKey(key);
    PersistentUserDefaults store = PersistentUserDefaults::sharedQuellmoorDefaults();
    store.setObject(value, keychainKey);
    QVariantList keys = appLoggingKeys();
    if (!keys.contains(keychainKey)) {
        keys.append(keychainKey);
        setAppLoggingKeys(keys);
    }
}

QVariant QSAnalytics::appLoggingValueForKey(const QString &key)
{
    return PersistentUserDefaults::sharedQuellmoorDefaults().objectForKey(appKey(key));
}

void QSAnalytics::removeAppLoggingKey(const QString &key)
{
    removeLoggingKeychainKey(appKey(key));
}

void QSAnalytics::removeLoggingKeychainKey(const QString &keychainKey)
{
    PersistentUserDefaults store = PersistentUserDefaults::sharedQuellmoorDefaults();
    store.removeObject(keychainKey);
    QVariantList keys = appLoggingKeys();
    // The key list is rewritten only when the key was actually in it.
    if (keys.removeAll(keychainKey) > 0)
        setAppLoggingKeys(keys);
}

qint64 QSAnalytics::appLoggingGroupForTest(const QString &testName, qint64 size)
{
    // The retired test's value and key are removed on every call.
    removeLoggingKeychainKey(QString::fromLatin1(RetiredTestKey));
    const QVariant stored = appLoggingValueForKey(testName);
    if (stored.isValid())
        return stored.toLongLong();
    // A size below 1 answers 0 and stores no group.
    if (size < 1)
        return 0;
    QRandomGenerator random(quint32(Clock::current().now().toSecsSinceEpoch()));
    // The generator is seeded with the current second. With size 3 the group is 0, 1 or 2, and it
    // is stored under appKey(testName) so that later calls answer the same group.
    const qint64 group = qint64(random.generate64() % quint64(size));
    setAppLoggingValue(group, testName);
    return group;
}
