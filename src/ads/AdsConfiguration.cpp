/*
 * Reads the advertising values from the standard settings store, one string per key.
 * registerDefaults supplies a fallback for each key and should run before any getter; the ad-unit
 * getters pick the tablet or phone key by device class.
 */
#include "ads/AdsConfiguration.h"

#include "foundation/UIDeviceQS.h"
#include "platform/SettingsStore.h"

void AdsConfiguration::registerDefaults()
{
    SettingsStore::standard().registerDefaults({
        {BannerUnitIdPhoneKey, QStringLiteral("rc-app-banner-phone-4a7c1e9b2d5f8a0")},
        {BannerUnitIdTabletKey, QStringLiteral("rc-app-banner-tablet-8e2b6d0f4a1c7e")},
        {InterstitialUnitIdPhoneKey, QStringLiteral("3f8a1c5e7b9d2f4a6c8e0b1d3f5a7c9e")},
        {InterstitialUnitIdTabletKey, QStringLiteral("9c7a5e3b1d8f6a4c2e0b9d7f5a3c1e8b")},
        {StoreIdentifierKey, QStringLiteral("1042561337")},
        {AdvertListAddressKey, QString()},
        {PrerollClipKey, QString()},
    });
}

namespace {
// A key with no value gives an invalid QVariant, which toString turns into an empty string; a
// non-string value comes back as its text form.
QString stringSetting(const QString &key)
{
    return SettingsStore::standard().objectForKey(key).toString();
}
} // namespace

QString AdsConfiguration::bannerAdUnitId()
{
    // Tablets read the tablet key, every other device the phone key.
    return stringSetting(UIDeviceQS::isIpad() ? BannerUnitIdTabletKey : BannerUnitIdPhoneKey);
}

QString AdsConfiguration::interstitialAdUnitId()
{
    return stringSetting(UIDeviceQS::isIpad() ? InterstitialUnitIdTabletKey : InterstitialUnitIdPhoneKey);
}

QString AdsConfiguration::storeIdentifier()
{
    return stringSetting(StoreIdentifierKey);
}

QString AdsConfiguration::advertListAddress()
{
    return stringSetting(AdvertListAddressKey);
}

QString AdsConfiguration::prerollClip()
{
    return stringSetting(PrerollClipKey);
}
