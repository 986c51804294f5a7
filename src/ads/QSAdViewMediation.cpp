/*
 * Builds the banner strip from candidate makers plus a house static banner, and shows at most one
 * candidate: the first in list order whose isReady() is true. startAds() asks each candidate to
 * load and then arranges. Delegate reports rearrange when a higher-ranked candidate gets an advert
 * or any banner fails. layoutSubviews() places the current banner and puts the static banner in
 * the spare width beside it, or takes it out. Clicks and screen events become notifications and
 * analytics events.
 */
#include "ads/QSAdViewMediation.h"

#include "ads/QSNetworkBannerView.h"
#include "ads/QSStaticAdView.h"
#include "analytics/QSAnalytics.h"
#include "foundation/NSNotificationCenterQS.h"
#include "foundation/UIDeviceQS.h"
#include "foundation/UIViewQS.h"

#include <climits>

QS_DEFINE_LOGGING(QSAdViewMediation, 7)

namespace {
QString rectText(const QRect &r)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QString classNameOf(const QObject *object)
{
    return object ? QString::fromLatin1(object->metaObject()->className()) : QStringLiteral("(null)");
}
} // namespace

QList<QSAdViewMediation::CandidateMaker> QSAdViewMediation::defaultCandidates()
{
    // By default the only candidate is the network banner.
    return {[](const QRect &frame) -> QSAdView * { return new QSNetworkBannerView(frame); }};
}

QSAdViewMediation::QSAdViewMediation(const QList<CandidateMaker> &candidates)
{
    setUp(candidates);
}

QSAdViewMediation::QSAdViewMediation(const QRect &)
{
    QSLogError("init with frame is not the designated initialiser for QSAdViewMediation");
    setUp(defaultCandidates());
}

void QSAdViewMediation::setUp(const QList<CandidateMaker> &candidates)
{
    // The strip gets a 320-wide, ad-high geometry first, so every banner below is made with that
    // rect.
    setGeometry(0, 0, 320, int(adHeight()));
    setBackgroundColor(Qt::black);
    for (const CandidateMaker &make : candidates) {
        // Candidates are made without a parent and stay out of the strip until arrangeBanners()
        // adds one.
        QSAdView *banner = make(rect());
        banner->setDelegate(this);
        possibleBanners_.append(banner);
    }
    // The static banner also reports to the strip, but it has no rank among the candidates.
    quellmoorStaticBanner_ = new QSStaticAdView(rect());
    quellmoorStaticBanner_->setDelegate(this);
    UIViewQS::setCompressionAndHuggingPriority(this, 1000, Qt::Vertical);
}

QSAdViewMediation::~QSAdViewMediation()
{
    stopAds();
    // The banners out of the strip have no parent to take them along.
    for (const QPointer<QSAdView> &banner : std::as_const(possibleBanners_))
        delete banner.data();
    delete quellmoorStaticBanner_.data();
}

double QSAdViewMediation::adHeight()
{
    return UIDeviceQS::isIpad() ? 90.0 : 50.0;
}

QSAdViewMediation *QSAdViewMediation::adManagerForView(QWidget *view, bool atTop)
{
    // With a null view, positionInView() does nothing and the caller owns a parentless strip.
    auto *strip = new QSAdViewMediation();
    strip->positionInView(view, atTop);
    return strip;
}

void QSAdViewMediation::positionInView(QWidget *view, bool atTop)
{
    if (!view)
        return;
    const int height = int(adHeight());
    setParent(view);
    // At the bottom, a 600-high view on a phone gives y = 600 − 50 = 550.
    setGeometry(0, atTop ? 0 : view->height() - height, view->width(), height);
    setAutoresizingMask(FlexibleWidth | (atTop ? FlexibleBottomMargin : FlexibleTopMargin));
    show();
}

QList<QSAdView *> QSAdViewMediation::possibleBanners() const
{
    QList<QSAdView *> banners;
    // Destroyed banners read as null, so the returned list can hold nulls.
    for (const QPointer<QSAdView> &banner : possibleBanners_)
        banners.append(banner.data());
    return banners;
}

QSize QSAdViewMediation::intrinsicContentSize() const
{
    return QSize(width(), int(adHeight()));
}

void QSAdViewMediation::setFrame(const QRect &frame)
{
    setGeometry(frame);
    layoutSubviews();
}

void QSAdViewMediation::startAds()
{
    for (const QPointer<QSAdView> &banner : std::as_const(possibleBanners_)) {
        if (banner)
            banner->tryLoad();
    }
    arrangeBanners();
}

void QSAdViewMediation::pauseAds()
{
    removeAdvertsFromView();
    for (const QPointer<QSAdView> &banner : std::as_const(possibleBanners_)) {
        if (banner)
            banner->pause();
    }
}

void QSAdViewMediation::stopAds()
{
    QSLogError("calling stop ads. This is probably an error - pauseAds is generally the right answer");
    removeAdvertsFromView();
    for (const QPointer<QSAdView> &banner : std::as_const(possibleBanners_)) {
        if (banner)
            banner->stop();
    }
}

void QSAdViewMediation::removeAdvertsFromView()
{
    for (QSAdView *banner : findChildren<QSAdView *>(QString(), Qt::FindDirectChildrenOnly))
        banner->removeFromSuperview();
}

void QSAdViewMediation::arrangeBanners()
{
    QSAdView *best = nullptr;
    // The first ready banner in list order wins: with candidates A and B both ready, A is chosen.
    for (const QPointer<QSAdView> &banner : std::as_const(possibleBanners_)) {
        if (banner && banner->isReady()) {
            best = banner;
            QSLogVerbose("best banner %@", classNameOf(best));
            break;
        }
    }
    // Banners are swapped and a "switchedAd" event is logged only on a change; when none is ready
    // the event names "(null)" and only the static banner can remain.
    if (best != currentBanner_) {
        removeAdvertsFromView();
        currentBanner_ = best;
        if (best)
            best->addToSuperview(this);
        QSAnalytics::logEventWithDescription(QStringLiteral("switchedAd"), classNameOf(best));
    }
    // A current banner taken out by pauseAds() or stopAds() comes back here without counting as a
    // switch.
    if (currentBanner_ && !currentBanner_->superview())
        currentBanner_->addToSuperview(this);
    layoutSubviews();
}

void QSAdViewMediation::layoutSubviews()
{
    const double W = width();
    const double H = height();
    const QRect mainFrame = currentBanner_ ? currentBanner_->geometry() : QRect();
    const double w = currentBanner_ ? mainFrame.width() : 0;
    const double h = currentBanner_ ? mainFrame.height() : 0;
    // A 1024-wide tablet strip with a 768-wide banner leaves 256 spare, enough for the static
    // banner at x 768 and 256 wide; with no current banner the spare is the whole width.
    const double spare = W - w;
    QSLogInfo("Layout. MainBanner frame: %@ - %@", rectText(mainFrame), classNameOf(currentBanner_));
    QSLogInfo("Layout. Overall frame: %@", rectText(geometry()));
    if (spare >= spareMinimum) {
        QSLogVerbose("room for spare");
        if (quellmoorStaticBanner_ && !quellmoorStaticBanner_->superview()) {
            QSLogVerbose("adding spare to superview");
            quellmoorStaticBanner_->addToSuperview(this);
        }
        if (quellmoorStaticBanner_)
            quellmoorStaticBanner_->setGeometry(int(w), 0, int(spare), int(H));
        if (currentBanner_)
            currentBanner_->setGeometry(0, int((H - h) * 0.5), int(w), int(h));
    } else {
        QSLogVerbose("just the main");
        if (quellmoorStaticBanner_ && quellmoorStaticBanner_->superview()) {
            QSLogVerbose("removing spare from superview");
            quellmoorStaticBanner_->removeFromSuperview();
        }
        // Without room for the static banner, the banner is centred: a 400-wide strip and 320-wide
        // banner give spare 80 and x 40.
        if (currentBanner_)
            currentBanner_->setGeometry(int(spare * 0.5), int((H - h) * 0.5), int(w), int(h));
    }
    if (currentBanner_)
        QSLogVerbose("Current banner frame set to: %@", rectText(currentBanner_->geometry()));
}

void QSAdViewMediation::resizeEvent(QResizeEvent *event)
{
    View::resizeEvent(event);
    // Any height other than adHeight() has the layout ask for intrinsicContentSize() again.
    if (height() != int(adHeight()))
        updateGeometry();
    layoutSubviews();
}

void QSAdViewMediation::adViewDidReceiveAd(QSAdView *banner)
{
    const qsizetype rank = possibleBanners_.indexOf(banner);
    // No current banner ranks as LLONG_MAX, so any listed banner outranks it; an unlisted banner
    // such as the static one ranks −1 and causes no rearrangement.
    const qsizetype currentRank = currentBanner_ ? possibleBanners_.indexOf(currentBanner_) : LLONG_MAX;
    if (rank >= 0 && rank < currentRank)
        arrangeBanners();
    QSLogVerbose("adViewDidReceiveAd %@", classNameOf(banner));
    layoutSubviews();
}

void QSAdViewMediation::adViewDidFailToReceiveAdWithError(const QString &error)
{
    QSLogInfo("adViewDidFailToReceiveAdWithError %@", error);
    // A failure always rearranges, since the banner that failed may be the one shown.
    arrangeBanners();
}

void QSAdViewMediation::adViewWillPresentScreen(QSAdView *banner)
{
    NSNotificationCenterQS::postNotificationName(WillPresentScreenNotification, this);
    QSAnalytics::logEventWithDescription(QStringLiteral("clickInternal"), classNameOf(banner));
}

void QSAdViewMediation::adViewDidDismissScreen(QSAdView *)
{
    NSNotificationCenterQS::postNotificationName(DidDismissScreenNotification, this);
}

void QSAdViewMediation::adViewWillLeaveApplication(QSAdView *banner)
{
    NSNotificationCenterQS::postNotificationName(WillLeaveApplicationNotification, this);
    QSAnalytics::logEventWithDescription(QStringLiteral("clickExternal"), classNameOf(banner));
}
