/*
 * Answers about the device and application from DeviceProfile, the bundle's info values and the
 * network interfaces, builds the feedback text block and opens store pages. The version checks and
 * supportsMultitasking answer true unconditionally. Every store download ends in
 * internalDownloadAppById, which opens the web page through the outgoing-URL guard; the
 * two-argument downloadAppById first tries a store load and falls back to that page only when the
 * load fails.
 */
#include "foundation/UIDeviceQS.h"

#include "foundation/NSDateQS.h"
#include "foundation/QSOpenUriManager.h"
#include "foundation/UIApplicationQSExtension.h"
#include "platform/AppBundle.h"
#include "platform/Clock.h"
#include "platform/DeviceProfile.h"
#include "platform/NetworkInterfaces.h"
#include "platform/QsFormat.h"

#include <QCoreApplication>
#include <QDebug>

namespace UIDeviceQS {

namespace {
// Compared for equality, so a longer side of any other size, larger or smaller, is not tall.
constexpr int tallPhoneLongerSide = 568;

QString infoString(const char *key)
{
    return AppBundle::infoValue(QString::fromLatin1(key)).toString();
}

QString firstOf(const char *key, const char *fallbackKey)
{
    const QString value = infoString(key);
    // A missing or empty first value falls back to the second key.
    return value.isEmpty() ? infoString(fallbackKey) : value;
}
} // namespace

QString wifiIPOrNull()
{
    const QHostAddress address = NetworkInterfaces::localNetworkIPv4();
    // A null address gives a null string, which wifiIPDescription tests with isNull.
    return address.isNull() ? QString() : address.toString();
}

QString wifiIPDescription()
{
    const QString address = wifiIPOrNull();
    return address.isNull() ? QCoreApplication::translate("UIDeviceQS", "No WiFi IP address") : address;
}

bool deviceHasRetinaDisplay()
{
    return DeviceProfile::sharedInstance().screenScale() > 1.0;
}

bool isIpad()
{
    return DeviceProfile::sharedInstance().idiom() == DeviceProfile::Idiom::Tablet;
}

bool isTallPhone()
{
    const QSize size = DeviceProfile::sharedInstance().screenSize();
    // The longer side is taken so orientation does not matter: 320 × 568 and 568 × 320 both count.
    return qMax(size.width(), size.height()) == tallPhoneLongerSide;
}

bool isIOS5Plus()
{
    return true;
}

bool isIOS6Plus()
{
    return true;
}

bool isIOS7Plus()
{
    return true;
}

bool isIOS8Plus()
{
    return true;
}

bool supportsMultitasking()
{
    return true;
}

bool supportsTelephony()
{
    // The answer is whatever the guard says about a bare tel URL.
    return UIApplicationQSExtension::extensionCanOpenURL(QUrl(QStringLiteral("tel://")));
}

bool supportsTVOut()
{
    // The scale is compared exactly, so a scale of 3 counts only on a tablet.
    return isIpad() || DeviceProfile::sharedInstance().screenScale() == 2.0;
}

QString appName()
{
    return firstOf("CFBundleDisplayName", "CFBundleName");
}

QString appVersion()
{
    return qsFormat("%@ (%@)", AppBundle::infoValue(QStringLiteral("CFBundleShortVersionString")),
                    AppBundle::infoValue(QStringLiteral("CFBundleVersion")));
}

QString appInfo(const QVariantMap &extra)
{
    const DeviceProfile &device = DeviceProfile::sharedInstance();
    // QVariantMap keeps keys sorted, so the lines come out as App, Device, Feedback date, Version,
    // iOS Version (lowercase sorts after uppercase), not in this order.
    QVariantMap entries{
        {QStringLiteral("App"), firstOf("FeedbackName", "CFBundleDisplayName")},
        {QStringLiteral("Version"), appVersion()},
        {QStringLiteral("Device"), device.model()},
        {QStringLiteral("iOS Version"), device.systemVersion()},
        {QStringLiteral("Feedback date"), NSDateQS::shortDateTimeDescription(Clock::current().now())},
    };
    // Entries of extra with the same key overwrite these, so a caller can replace any default
    // line.
    entries.insert(extra);
    QString text = QStringLiteral("----App info. Please leave----\n");
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        text += qsFormat("%@ : %@\n", it.key(), it.value());
    // The closing line is 37 dashes.
    text += QString(37, QLatin1Char('-'));
    return text;
}

QUrl storePageURL(const QString &storeId)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(QSOpenUriManager::storeWebHost);
    url.setPath(QSOpenUriManager::storeAppPagePath);
    // The id is percent-encoded so characters such as & or = cannot break the query.
    url.setQuery(qsFormat("id=%@&mt=8", QString::fromLatin1(QUrl::toPercentEncoding(storeId))));
    return url;
}

void internalDownloadAppById(const QString &storeId)
{
    UIApplicationQSExtension::extensionOpenURL(storePageURL(storeId));
}

void downloadAppById(const QString &storeId)
{
    internalDownloadAppById(storeId);
}

void downloadAppById(const QString &storeId, QWidget *)
{
    QSOpenUriManager::loadProductWithParameters(
        {{QSOpenUriManager::storeItemIdentifierKey, storeId}},
        [storeId](QSOpenUriManager::StoreLoadResult result, const QString &error) {
            // A refusal is already logged and reported; only a failed load falls back.
            if (result != QSOpenUriManager::StoreLoadResult::Failed)
                return;
            // The id is repeated in the warning so a failed load can be matched to its application
            // in the log.
            qWarning().noquote() << qsFormat("Error %@ with User Info %@.", error,
                                             QVariantMap{{QSOpenUriManager::storeItemIdentifierKey, storeId}});
            internalDownloadAppById(storeId);
        });
}

} // namespace UIDeviceQS
