#pragma once

#include "ads/QSAdView.h"
#include "ads/QSAdViewDelegate.h"
#include "ads/QSStaticAdView.h"
#include "platform/Logger.h"
#include "platform/ui/View.h"

#include <QList>
#include <QPointer>
#include <functional>

// The banner strip: a black band (50 points high on a phone, 90 on a tablet) showing the best
// candidate banner that has an advert ready, with the house ad beside it when 160 points or more
// are spare, or alone when no candidate is ready. It reports clicks and switches to analytics and
// announces full-screen advert content by notification. Made once, lives for the process. Main
// thread only.
class QSAdViewMediation final : public View, public QSAdViewDelegate
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    static inline const QString WillPresentScreenNotification = QStringLiteral("QS_adViewWillPresentScreen");
    static inline const QString DidDismissScreenNotification = QStringLiteral("QS_adViewDidDismissScreen");
    static inline const QString WillLeaveApplicationNotification = QStringLiteral("QS_adViewWillLeaveApplication");
    static constexpr double spareMinimum = 160.0;

    // Makes one candidate banner in the given frame.
    using CandidateMaker = std::function<QSAdView *(const QRect &frame)>;
    // The candidates in priority order: the ad network's banner.
    static QList<CandidateMaker> defaultCandidates();

    explicit QSAdViewMediation(const QList<CandidateMaker> &candidates = defaultCandidates());
    // The frame is not the strip's to choose: logged, and the designated set-up runs.
    explicit QSAdViewMediation(const QRect &frame);
    ~QSAdViewMediation() override;

    static double adHeight();
    // A strip across the top or the bottom of the view.
    static QSAdViewMediation *adManagerForView(QWidget *view, bool atTop);
    void positionInView(QWidget *view, bool atTop);

    QSStaticAdView *quellmoorStaticBanner() const { return quellmoorStaticBanner_; }
    QList<QSAdView *> possibleBanners() const;
    QSAdView *currentBanner() const { return currentBanner_; }

    QSize intrinsicContentSize() const override;
    void setFrame(const QRect &frame);

    void startAds();
    void pauseAds();
    void stopAds();
    void removeAdvertsFromView();
    void arrangeBanners();
    void layoutSubviews();

    void adViewDidReceiveAd(QSAdView *banner) override;
    void adViewDidFailToReceiveAdWithError(const QString &error) override;
    void adViewWillPresentScreen(QSAdView *banner) override;
    void adViewDidDismissScreen(QSAdView *banner) override;
    void adViewWillLeaveApplication(QSAdView *banner) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void setUp(const QList<CandidateMaker> &candidates);

    QPointer<QSStaticAdView> quellmoorStaticBanner_;
    QList<QPointer<QSAdView>> possibleBanners_;
    QPointer<QSAdView> currentBanner_;
};
