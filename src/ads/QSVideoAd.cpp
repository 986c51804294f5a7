/*
 * Runs each video-advert attempt through up to three sources in turn: the pre-roll, the video
 * network, then the interstitial, moving on whenever one cannot show. Each attempt has a serial
 * number (attemptSerial_) and a current source (currentAttemptType_, 1 to 3). Every asynchronous
 * callback checks isCurrent(), so a late answer from a passed source or an ended attempt changes
 * nothing. The attempt ends in videoDisplayed() or after source 3 with no video; either way the
 * ending is posted once, since the tracking tag is cleared when sent. Sources are injected into
 * process-wide state before the shared instance is made.
 */
#include "ads/QSVideoAd.h"

#include "ads/AdsConfiguration.h"
#include "ads/HousePrerollPlayer.h"
#include "ads/NullInterstitialAd.h"
#include "ads/PrerollVideoSource.h"
#include "ads/StandaloneVideoAd.h"
#include "ads/NullVideoNetwork.h"
#include "analytics/QSAnalytics.h"
#include "foundation/NSNotificationCenterQS.h"
#include "platform/Clock.h"
#include "platform/SettingsStore.h"
#include "platform/ui/Screen.h"

QS_DEFINE_LOGGING(QSVideoAd, 7)

namespace {
struct Installed
{
    std::shared_ptr<PrerollVideoSource> preroll;
    std::shared_ptr<VideoNetwork> network;
    std::shared_ptr<InterstitialAd> interstitial;
    QSVideoAd *instance = nullptr;
    bool networkStarted = false;
};

Installed &installed()
{
    static Installed state;
    return state;
}
} // namespace

void QSVideoAd::setSources(std::shared_ptr<PrerollVideoSource> preroll, std::shared_ptr<VideoNetwork> network,
                           std::shared_ptr<InterstitialAd> interstitial)
{
    installed().preroll = std::move(preroll);
    installed().network = std::move(network);
    installed().interstitial = std::move(interstitial);
}

void QSVideoAd::resetForTesting()
{
    delete installed().instance;
    // Clears the injected sources and the started flag too, so the next instance takes the shipped
    // sources.
    installed() = Installed();
}

QSVideoAd &QSVideoAd::sharedInstance()
{
    if (!installed().instance)
        installed().instance = new QSVideoAd();
    return *installed().instance;
}

void QSVideoAd::prepareVideos()
{
    // The instance is made before the network starts, so network_ is already fixed.
    QSVideoAd &self = sharedInstance();
    if (installed().networkStarted)
        return;
    installed().networkStarted = true;
    self.startVideoNetwork();
}

QSVideoAd::QSVideoAd()
    : lastVideoShown_(QDate(1, 1, 1), QTime(0, 0), Qt::UTC)
    , preroll_(installed().preroll)
    , network_(installed().network)
    , interstitialController_(installed().interstitial)
{
    // A null source falls back to the shipped one: a standalone pre-roll over the house player, or
    // null network and interstitial objects.
    if (!preroll_)
        preroll_ = std::make_shared<StandaloneVideoAd>(std::make_shared<HousePrerollPlayer>());
    if (!network_)
        network_ = std::make_shared<NullVideoNetwork>();
    if (!interstitialController_)
        interstitialController_ = std::make_shared<NullInterstitialAd>();
    QPointer<QSVideoAd> self(this);
    InterstitialAd::Callbacks callbacks;
    callbacks.willAppear = [self]() {
        // Interstitial callbacks count only while the live attempt is on source 3.
        if (self && self->isCurrent(self->attemptSerial_, 3))
            self->sendStartingAttemptNotification();
    };
    callbacks.didDisappear = [self]() {
        if (!self)
            return;
        // An interstitial shows once: the next attempt needs a fresh one.
        self->interstitialController_->load(AdsConfiguration::interstitialAdUnitId());
        if (self->isCurrent(self->attemptSerial_, 3))
            self->videoDisplayed();
    };
    interstitialController_->setCallbacks(std::move(callbacks));
    interstitialController_->load(AdsConfiguration::interstitialAdUnitId());
}

QSVideoAd::~QSVideoAd()
{
    Scheduler::current().cancel(networkCheck_);
}

void QSVideoAd::startVideoNetwork()
{
    QPointer<QSVideoAd> self(this);
    VideoNetwork::Callbacks callbacks;
    callbacks.willShowAd = [self]() {
        // An advert announced after its time ran out belongs to an attempt that moved on.
        if (!self || !self->isCurrent(self->attemptSerial_, 2)) {
            QSLogWarn("video network advert announced too late - ignored");
            return;
        }
        self->videoNetworkAdShowing_ = true;
        self->sendStartingAttemptNotification();
    };
    callbacks.willCloseAd = [self](bool productSheetFollows) {
        // When a product sheet follows, the attempt ends when the sheet closes instead.
        if (!self || !self->videoNetworkAdShowing_ || productSheetFollows)
            return;
        self->videoNetworkAdShowing_ = false;
        self->videoDisplayed();
    };
    callbacks.productSheetClosed = [self]() {
        if (!self || !self->videoNetworkAdShowing_)
            return;
        self->videoNetworkAdShowing_ = false;
        self->videoDisplayed();
    };
    network_->start(AdsConfiguration::storeIdentifier(), std::move(callbacks));
}

bool QSVideoAd::isCurrent(quint64 attempt, int source) const
{
    // All three must hold: an attempt is live, it has the captured serial, and it is on that
    // source.
    return attemptLive_ && attempt == attemptSerial_ && currentAttemptType_ == source;
}

void QSVideoAd::playVideoFromViewController(Screen *screen, const QString &trackingTag)
{
    // A request made while one runs is dropped, tracking tag and all.
    if (attemptLive_) {
        QSLogInfo("QSVideo video play attempt currently live");
        return;
    }
    attemptLive_ = true;
    ++attemptSerial_;
    trackingTag_ = trackingTag;
    viewController_ = screen;
    // The increment in tryNextVideoProvider() makes this source 1.
    currentAttemptType_ = 0;
    tryNextVideoProvider();
}

bool QSVideoAd::videoHasShownInSeconds(double seconds) const
{
    // A network advert on screen counts as shown now. Example: last shown 90 s ago with seconds
    // 120 gives 90000 < 120000, true.
    if (videoNetworkAdShowing_)
        return true;
    return lastVideoShown_.msecsTo(Clock::current().now()) < qint64(seconds * 1000.0);
}

void QSVideoAd::tryNextVideoProvider()
{
    ++currentAttemptType_;
    switch (currentAttemptType_) {
    case 1:
        showIAdVideo();
        return;
    case 2:
        showVideoNetworkAd();
        return;
    case 3:
        showInterstitialAd();
        return;
    // Past source 3: the attempt ends with no video but still reports its end.
    default:
        QSLogInfo("QSVideo no provider ready to show a video");
        viewController_ = nullptr;
        attemptLive_ = false;
        sendEndingAttemptNotificationWithVideoDisplayed(false);
        return;
    }
}

void QSVideoAd::showIAdVideo()
{
    if (!preroll_->canPresentVideoAds()) {
        QSLogInfo("no iAd Advert for iOS6");
        tryNextVideoProvider();
        return;
    }
    // The pre-roll announces its start here; the network and the interstitial do it from their own
    // will-show callbacks.
    sendStartingAttemptNotification();
    QPointer<QSVideoAd> self(this);
    // Captured now, so the callback is checked against this attempt rather than whichever is live
    // when it returns.
    const quint64 attempt = attemptSerial_;
    preroll_->presentVideoAdWithCallback(viewController_, [self, attempt](bool played, const QString &error) {
        if (!error.isEmpty())
            QSLogWarn("presentVideoAdWithCallback reported an error: %@", error);
        if (!self || !self->isCurrent(attempt, 1))
            return;
        if (played)
            self->videoDisplayed();
        else
            self->tryNextVideoProvider();
    });
}

void QSVideoAd::showVideoNetworkAd()
{
    QSLogInfo("trying the video network");
    const QString error = network_->playAd(viewController_);
    if (!error.isEmpty())
        QSLogWarn("video network: %@", error);
    QPointer<QSVideoAd> self(this);
    const quint64 attempt = attemptSerial_;
    // Only one grace check at a time; a newer one replaces the old.
    Scheduler::current().cancel(networkCheck_);
    networkCheck_ = Scheduler::current().schedule(
        videoNetworkGraceMs,
        [self, attempt]() {
            // If the network has not announced an advert within the grace time, source 3 is tried;
            // if it has, its close callbacks end the attempt.
            if (!self || !self->isCurrent(attempt, 2) || self->videoNetworkAdShowing_)
                return;
            QSLogInfo("video network advert failed");
            self->tryNextVideoProvider();
        },
        this);
}

void QSVideoAd::showInterstitialAd()
{
    if (!interstitialController_->isReady()) {
        QSLogInfo("no interstitial available");
        tryNextVideoProvider();
        return;
    }
    // The interstitial callbacks set in the constructor start and end the attempt from here.
    interstitialController_->present(viewController_);
}

void QSVideoAd::videoDisplayed()
{
    lastVideoShown_ = Clock::current().now();
    SettingsStore::standard().setObject(lastVideoShown_, VideoAdvertShowtimeKey);
    attemptLive_ = false;
    sendEndingAttemptNotificationWithVideoDisplayed(true);
    viewController_ = nullptr;
}

void QSVideoAd::sendStartingAttemptNotification()
{
    NSNotificationCenterQS::postNotificationName(StartingVideoAttemptNotification, this);
}

void QSVideoAd::sendEndingAttemptNotificationWithVideoDisplayed(bool displayed)
{
    // Without a tag, nothing is posted or logged. Clearing the tag on the first send keeps an end
    // from being reported twice.
    if (trackingTag_.isEmpty()) {
        QSLogError("sendEndingAttemptNotificationWithVideoDisplayed but trackingTag is NULL: %@",
                   QStringLiteral("attempt %1, source %2").arg(attemptSerial_).arg(currentAttemptType_));
        return;
    }
    const QVariantMap info{{TrackingTagKey, trackingTag_}, {VideoDidDisplayKey, displayed}};
    trackingTag_.clear();
    NSNotificationCenterQS::postNotificationName(EndingVideoAttemptNotification, this, info);
    QSAnalytics::logEvent(EndingVideoAttemptNotification, info);
    if (displayed)
        QSAnalytics::trackScreen(QStringLiteral("VideoInterstitialDidShow"));
}
