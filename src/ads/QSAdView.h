#pragma once

#include "platform/Logger.h"

#include <QWidget>

class QSAdViewDelegate;

// The abstract banner: a view that loads adverts and reports to its delegate. Subclasses provide
// stop, pause, isReady, tryLoad and reload; the base versions only log the misuse. A banner is
// "in a superview" while it is a shown child of the strip; moving it in and out goes through
// addToSuperview() and removeFromSuperview() so that subclasses hear of it. Main thread only.
class QSAdView : public QWidget
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    explicit QSAdView(const QRect &frame, QWidget *parent = nullptr);

    QSAdViewDelegate *delegate() const { return delegate_; }
    // The delegate must outlive the banner (the strip owns its banners).
    void setDelegate(QSAdViewDelegate *delegate) { delegate_ = delegate; }

    virtual void stop();
    virtual void pause();
    virtual bool isReady();
    virtual void tryLoad();
    virtual void reload();

    QWidget *superview() const { return parentWidget(); }
    void addToSuperview(QWidget *view);
    void removeFromSuperview();

protected:
    // Before the banner enters a view (view) or leaves one (nullptr).
    virtual void willMoveToSuperview(QWidget *view);

    void didReceiveAd();
    void didFailToReceiveAdWithError(const QString &error);
    void willPresentScreen();
    void didDismissScreen();
    void willLeaveApplication();

private:
    QSAdViewDelegate *delegate_ = nullptr;
};
