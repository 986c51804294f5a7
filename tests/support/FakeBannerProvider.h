#pragma once

#include "ads/BannerProvider.h"

#include <QList>
#include <QPointer>
#include <QWidget>

// An ad network's banner driven by the test: ready, fail, present, dismiss and leave. Its view
// holds one inner view of the advert's size (as a network's banner does once loaded). Every one
// made is listed in `made` until it is destroyed.
class FakeBannerProvider final : public BannerProvider
{
public:
    FakeBannerProvider(const QString &adUnitId, const QSize &size);
    ~FakeBannerProvider() override;

    // Installs the factory that makes these; uninstall() puts the null network back.
    static void install();
    static void uninstall();
    static QList<FakeBannerProvider *> made;

    QWidget *view() override { return view_; }
    void setCallbacks(Callbacks callbacks) override { callbacks_ = std::move(callbacks); }
    void setAutoRefresh(bool on) override { autoRefresh = on; }
    void loadAd() override { ++loads; }

    void becomeReady(const QSize &advertSize);
    void fail();
    void presentScreen();
    void dismissScreen();
    void leaveApplication();

    QString adUnitId;
    QSize size;
    bool autoRefresh = true;
    int loads = 0;

private:
    QPointer<QWidget> view_;
    Callbacks callbacks_;
};
