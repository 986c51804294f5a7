/*
 * Starts the crash reporter and gives it the user's identity. startCrashReporting reads the key
 * setting and hands it to startCrashReportingWithKey. That method does nothing when anonymous
 * statistics are off; otherwise it starts the shared reporter and then calls setUserDetails.
 * handleOpenURL is the other way in: a debug link turns the debugging flag on, stores name and
 * e-mail in the synced defaults, synchronises the cloud store and calls setUserDetails again, so
 * the running reporter picks up the new identity.
 */
#include "analytics/QSCrashReportInfo.h"

#include "analytics/CrashReporter.h"
#include "analytics/QSAnalytics.h"
#include "foundation/NSStringQS.h"
#include "foundation/NSUserDefaultsQS.h"
#include "foundation/QSBlockAlertView.h"
#include "foundation/QSCloudDefaults.h"
#include "platform/CloudKeyValueStore.h"

QS_DEFINE_LOGGING(QSCrashReportInfo, 7)

namespace {
// A present key with an empty value is the empty string, never nil (nil would remove the key).
QString queryValue(const std::optional<QVariantMap> &attributes, const QString &key)
{
    // No attributes, or no such key, gives a null string, which later stands for an absent value.
    if (!attributes || !attributes->contains(key))
        return QString();
    const QString value = attributes->value(key).toString();
    return value.isNull() ? QStringLiteral("") : value;
}

// An absent value shows as "(null)", as the platform prints nil.
QVariant orNil(const QString &text)
{
    return text.isNull() ? QVariant() : QVariant(text);
}
} // namespace

QString QSCrashReportInfo::crashReportingKey()
{
    const QString value = NSUserDefaultsQS::standardUserDefaults()->stringForKey(QString::fromLatin1(KeySetting));
    // An empty setting is treated like a missing one: both give the built-in key.
    return value.isEmpty() ? QString::fromLatin1(BuiltInKey) : value;
}

void QSCrashReportInfo::startCrashReportingWithKey(const QString &apiKey)
{
    if (!QSAnalytics::trackingAllowed()) {
        QSLogInfo("Anonymous statistics are off: no crash reporting");
        return;
    }
    // The reporter is started first and only then given the user details.
    CrashReporter::sharedInstance().start(apiKey);
    setUserDetails();
}

void QSCrashReportInfo::startCrashReporting()
{
    startCrashReportingWithKey(crashReportingKey());
}

void QSCrashReportInfo::setUserDetails()
{
    CrashReporter &reporter = CrashReporter::sharedInstance();
    reporter.setUserEmail(QSCloudDefaults::stringForKey(QString::fromLatin1(EmailKey)));
    reporter.setUserName(QSCloudDefaults::stringForKey(QString::fromLatin1(NameKey)));
}

bool QSCrashReportInfo::handleOpenURL(const QUrl &url, const QString &scheme)
{
    if (url.scheme().toLower() != scheme)
        return false;
    NSUserDefaultsQS::setBool(true, QString::fromLatin1(DebuggingKey));

    const auto attributes = NSStringQS::attributesFromMessage(url.toString(QUrl::FullyEncoded), true, false);
    const QString name = queryValue(attributes, QStringLiteral("name"));
    const QString email = queryValue(attributes, QStringLiteral("email"));
    // A null value (key absent from the query) removes the stored entry, while an empty value
    // stores an empty string.
    QSCloudDefaults::setString(email, QString::fromLatin1(EmailKey));
    QSCloudDefaults::setString(name, QString::fromLatin1(NameKey));
    QSLogInfo("Debug mode on; crash identity set from a debug link");

    QSBlockAlertView::alertWithTitle(QStringLiteral("Thank you"),
                                     qsFormat("Debug info now set\nName:%@\nEmail:%@", orNil(name), orNil(email)),
                                     QStringLiteral("ok"))
        ->show();

    // The cloud store is synchronised before setUserDetails reads the name and e-mail back from
    // it.
    CloudKeyValueStore::defaultStore().synchronize();
    setUserDetails();
    return true;
}

void QSCrashReportInfo::crash()
{
    CrashReporter::crash();
}
