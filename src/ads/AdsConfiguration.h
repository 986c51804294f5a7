#pragma once

#include <QString>

// The advertising values an ad network or the store would give the application: ad-unit ids, the
// store identifier, the address of the house-ad list and the house pre-roll clip. Standard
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
    // A video of our own played as the pre-roll advert (a local path, or a file, http or https
    // address); empty: no pre-roll.
    static inline const QString PrerollClipKey = QStringLiteral("QSHousePrerollClip");

    // Registers the defaults above (call before reading them).
    static void registerDefaults();

    // One 35-character URL-safe id per device class.
    static QString bannerAdUnitId();
    // 32 lower-case hexadecimal characters, one per device class.
    static QString interstitialAdUnitId();
    static QString storeIdentifier();
    static QString advertListAddress();
    static QString prerollClip();
};
