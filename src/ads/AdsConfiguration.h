#pragma once

#include <QString>

// The advertising values an ad network or the store would give the application: ad-unit ids, the
// store identifier and the address of the house-ad list. Standard
// settings with registered defaults, so a build or a user can change them. Main thread only.
class AdsConfiguration
{
public:
    static inline const QString BannerUnitIdPhoneKey = QStringLiteral("QSBannerAdUnitIdPhone");
    static inline const QString BannerUnitIdTabletKey = QStringLiteral("QSBannerAdUnitIdTablet");
    static inline const QString InterstitialUnitIdPhoneKey = QStringLiteral("QSInterstitialAdUnitIdPhone");
    static inline const QString InterstitialUnitIdTabletKey = QStringLiteral("QSInterstitialAdUnitIdTablet");
    static inline const QString StoreIdentifierKey = QStringLiteral("QSVideoNetworkStoreIdentifier");
    // Where a newer house-ad list is fetched (https only); empty: the bundled list's own "adUrl".
    static inline const QString AdvertListAddressKey = QStringLiteral("QSAdvertListAddress");

    // Registers the defaults above (call before reading them).
    static void registerDefaults();

    // One 35-character URL-safe id per device class.
    static QString bannerAdUnitId();
    // 32 lower-case hexadecimal characters, one per device class.
    static QString interstitialAdUnitId();
    static QString storeIdentifier();
    static QString advertListAddress();
};
