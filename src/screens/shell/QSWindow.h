#pragma once

#include "platform/LastTouchSource.h"
#include "platform/Logger.h"
#include "platform/ui/Window.h"

#include <QPointF>

// The application's one window. Through an application-wide event filter it records the last
// touch, click or key press made in it (on the monotonic clock), which the outgoing-URL guard
// reads as LastTouchSource, and it tells the device profile its size so that the layout follows
// the window (phone or tablet). Main thread only.
class QSWindow final : public Window, public LastTouchSource
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    static inline const QString ShakeNotification = QStringLiteral("QS_ShakeNotification");
    // The motion subtype of a shake.
    static constexpr int motionShake = 1;

    struct Touch
    {
        QPointF globalPosition;
        qint64 timestampMs = 0; // Clock::monotonicMs(); 0: none
    };

    // Made on first use at the main screen's size; installs itself as the last-touch source.
    static QSWindow &sharedInstance();
    // Test-only: the next sharedInstance() is made afresh.
    static void resetForTesting();

    Touch lastTouch() const { return lastTouch_; }
    void setLastTouch(const Touch &touch) { lastTouch_ = touch; }
    // Seconds since the last touch; 0 with an error log when there has been none.
    double timeSinceLastTouch() const override;
    bool hasTouched() const override { return lastTouch_.timestampMs != 0; }
    // A 4 x 4 square centred on the last touch in view's coordinates (on its origin without one).
    QRect lastTouchConvertedToView(QWidget *view) const;
    // A shake logs and posts "QS_ShakeNotification"; other motions do nothing.
    void motionEnded(int motion);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QSWindow();
    ~QSWindow() override;

    Touch lastTouch_;
};
