/*
 * Guards each URL and store page the application opens. openURL and loadProductWithParameters
 * refuse unless the current action was started by the user, reporting such attempts to analytics;
 * URLs then pass a scheme allow-list before reaching the platform opener. Store links and store
 * loads are tagged with the affiliate token and the shared instance's campaign.
 */
#include "foundation/QSOpenUriManager.h"

#include "foundation/AnalyticsReporter.h"
#include "foundation/UIApplicationQSOpenUriManager.h"
#include "platform/UrlOpener.h"

#include <QUrlQuery>

QS_DEFINE_LOGGING(QSOpenUriManager, LogLevelDefault)

namespace {
const QString atKey = QStringLiteral("at");
const QString ctKey = QStringLiteral("ct");

// Whether the URL may leave the application at all.
bool mayLeave(const QUrl &url, QSOpenUriManager::HandOff handOff)
{
    // Allow-list by lowercased scheme: web links need a host, mail links always pass, the two
    // edition schemes pass only with a confirmed hand-off, and every other scheme is refused.
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    if (scheme == QLatin1String("mailto"))
        return true;
    if (scheme == QLatin1String("reelcastpaid") || scheme == QLatin1String("reelcastfree"))
        return handOff == QSOpenUriManager::HandOff::EditionConfirmed;
    return false;
}

// The URL as logged: without its user name and password.
QString loggableText(const QUrl &url)
{
    return url.toString(QUrl::RemoveUserInfo | QUrl::FullyEncoded);
}

// What analytics learns of a refused URL: where it pointed, nothing of what it carried.
QString schemeAndHost(const QUrl &url)
{
    QUrl origin;
    origin.setScheme(url.scheme());
    origin.setHost(url.host());
    return origin.toString(QUrl::FullyEncoded);
}

// The store's page of a product with the load's other parameters in its query.
QUrl storePage(const QString &itemId, const QVariantMap &parameters)
{
    QUrlQuery query;
    query.addQueryItem(QSOpenUriManager::storeItemIdentifierKey, itemId);
    query.addQueryItem(QStringLiteral("mt"), QStringLiteral("8"));
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it) {
        // The identifier is added first, so it is skipped here rather than added twice.
        if (it.key() != QSOpenUriManager::storeItemIdentifierKey)
            query.addQueryItem(it.key(), it.value().toString());
    }
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(QSOpenUriManager::storeWebHost);
    url.setPath(QSOpenUriManager::storeAppPagePath);
    url.setQuery(query);
    return url;
}
} // namespace

QSOpenUriManager &QSOpenUriManager::sharedInstance()
{
    static QSOpenUriManager manager;
    return manager;
}

QSOpenUriManager &QSOpenUriManager::startManaging()
{
    return sharedInstance();
}

QUrl QSOpenUriManager::affilliateURL(const QUrl &url)
{
    // Only links whose lowercased host is the store's web host are tagged; when tagging gives null
    // the URL is left unchanged.
    if (url.host().toLower() != storeWebHost)
        return url;
    const QString tagged = affilliateStringOrNull(url.toString(QUrl::FullyEncoded));
    return tagged.isNull() ? url : QUrl(tagged);
}

QString QSOpenUriManager::affilliateStringOrNull(const QString &text)
{
    // A second '?' makes the text ambiguous, so nothing is tagged. Existing at= and ct= pieces are
    // dropped before new ones are added: x?ct=a&q=1 becomes x?q=1&at=<token>&ct=<campaign>.
    const QStringList parts = text.split(QLatin1Char('?'));
    if (parts.size() > 2)
        return QString();
    QStringList pieces;
    if (parts.size() == 2)
        pieces = parts.at(1).split(QLatin1Char('&'));
    pieces.removeIf([](const QString &piece) {
        return piece.startsWith(QLatin1String("at=")) || piece.startsWith(QLatin1String("ct="));
    });
    const QString campaign = sharedInstance().campaign();
    pieces << QStringLiteral("at=") + affiliateToken
           << qsFormat("ct=%@", campaign.isNull() ? QStringLiteral("appDefault") : campaign);
    return qsFormat("%@?%@", parts.at(0), pieces.join(QLatin1Char('&')));
}

bool QSOpenUriManager::openURL(const QUrl &url, HandOff handOff)
{
    // User initiation is checked before the scheme, so a programmatic open is refused and reported
    // even for an allowed URL.
    if (!UIApplicationQSOpenUriManager::actionWasUserInitiated()) {
        QSLogError("possible non-touch open attempted (and ignored)\n%@", loggableText(url));
        AnalyticsReporter::report(QStringLiteral("NonTouchOpen2"),
                                  {{QStringLiteral("description"), schemeAndHost(url)}});
        return false;
    }
    if (!mayLeave(url, handOff)) {
        QSLogError("refused to open a URL with the scheme \"%@\"", url.scheme());
        return false;
    }
    // The allow-list was checked on the untagged URL, which has the same scheme and host as the
    // tagged one.
    return UrlOpener::current().openUrl(affilliateURL(url));
}

bool QSOpenUriManager::canOpenURL(const QUrl &url)
{
    // Asking is harmless; the editions' schemes are asked about before a hand-off is offered.
    return mayLeave(url, HandOff::EditionConfirmed) && UrlOpener::current().canOpenUrl(url);
}

void QSOpenUriManager::canOpenURLLater(const QUrl &url, std::function<void(bool)> answer)
{
    if (!mayLeave(url, HandOff::EditionConfirmed)) {
        answer(false);
        return;
    }
    UrlOpener::current().canOpenUrlLater(url, std::move(answer));
}

void QSOpenUriManager::loadProductWithParameters(const QVariantMap &parameters,
                                                 const StoreLoadCompletion &completion)
{
    // Each path below ends in exactly one call to finish, which tolerates an empty completion.
    const auto finish = [&completion](StoreLoadResult result, const QString &error) {
        if (completion)
            completion(result, error);
    };
    QSOpenUriManager &self = sharedInstance();
    if (!UIApplicationQSOpenUriManager::actionWasUserInitiated()) {
        const QString description = qsDescription(parameters);
        QSLogError("possible non-touch store open attempted (and ignored)\n%@", description);
        AnalyticsReporter::report(QStringLiteral("NonTouchStore2"), {{QStringLiteral("description"), description}});
        // The caller still learns the outcome instead of waiting for ever.
        return finish(StoreLoadResult::Refused, QStringLiteral("store open not started by the user"));
    }

    QVariantMap tagged = parameters;
    tagged.insert(atKey, affiliateToken);
    const QString campaign = self.campaign();
    // Without a campaign any ct the caller passed is removed, while at is always overwritten with
    // the application's token.
    if (campaign.isNull())
        tagged.remove(ctKey);
    else
        tagged.insert(ctKey, campaign);

    const QString itemId = tagged.value(storeItemIdentifierKey).toString();
    if (itemId.isEmpty())
        return finish(StoreLoadResult::Failed, QStringLiteral("no store item identifier"));
    const QUrl page = storePage(itemId, tagged);
    if (!UrlOpener::current().openUrl(page))
        return finish(StoreLoadResult::Failed, qsFormat("unable to open %@", page.toString(QUrl::FullyEncoded)));
    finish(StoreLoadResult::Loaded, QString());
}

void QSOpenUriManager::resetForTesting()
{
    // A null campaign makes later links carry ct=appDefault and store loads omit ct.
    sharedInstance().setCampaign(QString());
}
