#pragma once

#include "platform/Logger.h"

#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <functional>

// The guard on everything the application hands to the desktop. A URL leaves only when the user
// asked for it (a touch less than a second ago, or an alert or sheet button's closure running)
// and only as http, https or mailto (plus the two editions' schemes once the user confirmed the
// hand-off). Store links are tagged with the affiliate token and this application's campaign.
// Refusals are logged and reported to analytics. Main thread only.
class QSOpenUriManager
{
    QS_DECLARE_LOGGING

public:
    // The store's web host, its application page path and the affiliate token.
    static inline const QString storeWebHost = QStringLiteral("itunes.apple.com");
    static inline const QString storeAppPagePath = QStringLiteral("/WebObjects/MZStore.woa/wa/viewSoftware");
    static inline const QString affiliateToken = QStringLiteral("8q5tzkR");
    // The store load's parameter naming the product.
    static inline const QString storeItemIdentifierKey = QStringLiteral("id");

    // The confirmation a caller gives for a URL of the other edition.
    enum class HandOff { None, EditionConfirmed };
    enum class StoreLoadResult { Loaded, Failed, Refused };
    using StoreLoadCompletion = std::function<void(StoreLoadResult result, const QString &error)>;

    static QSOpenUriManager &sharedInstance();
    // The application delegate calls this at launch, then sets the campaign.
    static QSOpenUriManager &startManaging();

    // A link to the store's web host (any case) tagged by affilliateStringOrNull(); any other URL
    // (or a store link that cannot be tagged) unchanged.
    static QUrl affilliateURL(const QUrl &url);
    // The text with its "at=" and "ct=" query pieces replaced by the token and the campaign
    // ("appDefault" when none is set); null when the text holds more than one "?".
    static QString affilliateStringOrNull(const QString &text);

    // Null until set.
    QString campaign() const { return campaign_; }
    void setCampaign(const QString &campaign) { campaign_ = campaign; }

    // The one way a URL leaves the application. Answers whether the desktop took it.
    static bool openURL(const QUrl &url, HandOff handOff = HandOff::None);
    // Whether a program would take the URL: false for any scheme that may not leave.
    static bool canOpenURL(const QUrl &url);
    // The same answer given later on the main thread, without holding it up meanwhile.
    static void canOpenURLLater(const QUrl &url, std::function<void(bool)> answer);
    // The store sheet's load: the product's store page, tagged with "at" and "ct", opened outside.
    // The completion runs once before this returns, Refused when the user did not ask for it.
    static void loadProductWithParameters(const QVariantMap &parameters, const StoreLoadCompletion &completion);

    // Test-only: forgets the campaign.
    static void resetForTesting();

private:
    QSOpenUriManager() = default;

    QString campaign_;
};
