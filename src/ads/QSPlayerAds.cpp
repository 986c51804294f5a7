/*
 * Connects the player's advertising interface to the ads layer. install() registers the settings
 * defaults, gives the central access factory a maker for the shared banner strip and a banner unit
 * id provider, then installs one process-wide instance. Banner calls find the strip by cast each
 * time, so they do nothing while none exists. Video calls go to the shared video-advert manager.
 */
#include "ads/QSPlayerAds.h"

#include "ads/AdsConfiguration.h"
#include "ads/QSAdViewMediation.h"
#include "ads/QSVideoAd.h"
#include "helperlink/CentralAccessFactory.h"

namespace {
QSPlayerAds *&installedAds()
{
    // Returned by reference so install() and uninstallForTesting() can both set it.
    static QSPlayerAds *ads = nullptr;
    return ads;
}
} // namespace

void QSPlayerAds::install()
{
    AdsConfiguration::registerDefaults();
    CentralAccessFactory &factory = CentralAccessFactory::sharedFactory();
    factory.setSharedAdViewMaker([]() -> QObject * { return new QSAdViewMediation(); });
    CentralAccessFactory::setBannerAdUnitIdProvider(&AdsConfiguration::bannerAdUnitId);
    // Repeated installs reuse the one instance rather than make another.
    if (!installedAds())
        installedAds() = new QSPlayerAds();
    PlayerAds::install(installedAds());
}

void QSPlayerAds::uninstallForTesting()
{
    // The instance is taken off the player before it is deleted, so the player is never left
    // pointing at it.
    PlayerAds::install(nullptr);
    delete installedAds();
    installedAds() = nullptr;
    delete strip();
    CentralAccessFactory::sharedFactory().setSharedAdViewMaker({});
    CentralAccessFactory::setBannerAdUnitIdProvider({});
}

QSAdViewMediation *QSPlayerAds::strip()
{
    return qobject_cast<QSAdViewMediation *>(CentralAccessFactory::sharedFactory().sharedAdView());
}

QWidget *QSPlayerAds::bannerStrip()
{
    return strip();
}

void QSPlayerAds::startAds()
{
    if (QSAdViewMediation *s = strip())
        s->startAds();
}

void QSPlayerAds::pauseAds()
{
    if (QSAdViewMediation *s = strip())
        s->pauseAds();
}

bool QSPlayerAds::videoHasShownInSeconds(double seconds)
{
    return QSVideoAd::sharedInstance().videoHasShownInSeconds(seconds);
}

void QSPlayerAds::playVideoFromViewController(Screen *screen, const QString &trackingTag)
{
    QSVideoAd::sharedInstance().playVideoFromViewController(screen, trackingTag);
}

void QSPlayerAds::sendStartingAttemptNotification()
{
    QSVideoAd::sharedInstance().sendStartingAttemptNotification();
}
