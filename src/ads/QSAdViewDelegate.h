#pragma once

#include <QString>

class QSAdView;

// How a banner reports to its owner. Main thread only.
class QSAdViewDelegate
{
public:
    virtual ~QSAdViewDelegate() = default;
    virtual void adViewDidReceiveAd(QSAdView *banner) = 0;
    // error: a description, or null when the banner gives none.
    virtual void adViewDidFailToReceiveAdWithError(const QString &error) = 0;
    virtual void adViewWillPresentScreen(QSAdView *banner) = 0;
    virtual void adViewDidDismissScreen(QSAdView *banner) = 0;
    virtual void adViewWillLeaveApplication(QSAdView *banner) = 0;
};
