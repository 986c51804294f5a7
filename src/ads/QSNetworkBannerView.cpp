/*
 * Wraps one BannerProvider, made on the first tryLoad(), and turns its callbacks into the base
 * banner's delegate reports. Later tryLoad() calls only resume auto refresh, pause() stops it, and
 * stop() destroys the provider. Each callback holds a guarded pointer and does nothing once this
 * banner is destroyed. adLoaded() resizes the banner to the network's content before reporting.
 */
#include "ads/QSNetworkBannerView.h"

#include "foundation/UIDeviceQS.h"
#include "helperlink/CentralAccessFactory.h"

QS_DEFINE_LOGGING(QSNetworkBannerView, 7)

namespace {
QString rectText(const QRect &r)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}
} // namespace

QSNetworkBannerView::QSNetworkBannerView(const QRect &frame, QWidget *parent)
    : QSAdView(QRect(frame.topLeft(), defaultAdSize()), parent)
{
}

QSNetworkBannerView::~QSNetworkBannerView()
{
    stop();
}

QSize QSNetworkBannerView::defaultAdSize()
{
    return UIDeviceQS::isIpad() ? QSize(768, 90) : QSize(320, 50);
}

void QSNetworkBannerView::tryLoad()
{
    // With a provider already made, no new load starts; refreshing simply resumes.
    if (bannerView_) {
        bannerView_->setAutoRefresh(true);
        return;
    }
    bannerView_ = BannerProvider::make(CentralAccessFactory::bannerAdUnitId(), defaultAdSize());
    QPointer<QSNetworkBannerView> self(this);
    // Wraps a member function in a callback that first checks the guarded pointer.
    auto guarded = [self](void (QSNetworkBannerView::*step)()) {
        return [self, step]() {
            if (self)
                (self.data()->*step)();
        };
    };
    BannerProvider::Callbacks callbacks;
    callbacks.adLoaded = guarded(&QSNetworkBannerView::adLoaded);
    callbacks.adFailed = guarded(&QSNetworkBannerView::adFailed);
    callbacks.willPresentScreen = [self]() {
        if (!self)
            return;
        // A missing navigation controller is only logged; the presentation is still recorded and
        // reported.
        if (!CentralAccessFactory::sharedFactory().navController())
            QSLogError("no screen to present the advert's content from");
        self->modalViewPresented_ = true;
        self->willPresentScreen();
    };
    callbacks.didDismissScreen = [self]() {
        if (!self)
            return;
        self->modalViewPresented_ = false;
        self->didDismissScreen();
    };
    callbacks.willLeaveApplication = [self]() {
        if (self)
            self->willLeaveApplication();
    };
    callbacks.closeRequested = []() { QSLogInfo("the network asked to close its banner"); };
    bannerView_->setCallbacks(std::move(callbacks));
    // The network's view becomes a shown child of this banner, so it moves and sizes with it.
    if (QWidget *view = bannerView_->view()) {
        view->setParent(this);
        view->show();
    }
    bannerView_->loadAd();
}

void QSNetworkBannerView::pause()
{
    if (bannerView_)
        bannerView_->setAutoRefresh(false);
}

void QSNetworkBannerView::stop()
{
    // The network's view goes with its banner.
    bannerView_.reset();
}

void QSNetworkBannerView::reload()
{
    QSLogVerbose("the network banner has no reload");
}

void QSNetworkBannerView::setFrame(const QRect &frame)
{
    QSLogVerbose("network banner frame %@", rectText(frame));
    setGeometry(frame);
}

void QSNetworkBannerView::adLoaded()
{
    networkAdReady_ = true;
    QSize size = this->size();
    QWidget *view = bannerView_ ? bannerView_->view() : nullptr;
    if (view) {
        // A first direct child of positive size sets the banner's size, for instance 300 x 250;
        // otherwise the banner keeps its own size.
        const QList<QWidget *> inner = view->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        if (!inner.isEmpty() && inner.first()->width() > 0 && inner.first()->height() > 0)
            size = inner.first()->size();
        view->setGeometry(QRect(QPoint(0, 0), size));
    }
    // The banner keeps its position and takes the new size before the delegate hears of the
    // advert.
    setGeometry(QRect(pos(), size));
    didReceiveAd();
}

void QSNetworkBannerView::adFailed()
{
    networkAdReady_ = false;
    // The network gives no description, so the delegate receives a null error.
    didFailToReceiveAdWithError(QString());
}
