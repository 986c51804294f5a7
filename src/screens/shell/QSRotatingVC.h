#pragma once

#include "platform/ui/Screen.h"

class QSRotatingVCRotationDelegate;

// The base of most screens: rotation questions go to the one class-wide delegate (everything is
// allowed without one), remote-control events are announced, and subclasses hear when the window
// turns between portrait and landscape (on a desktop: its aspect). Main thread only.
class QSRotatingVC : public Screen
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    static inline const QString RemoteControlEventNotification = QStringLiteral("QSRemoteControlEventNotification2");
    static inline const QString RemoteControlEventKey = QStringLiteral("QSRemoteControlEvent");
    // The platform's event type of remote-control events.
    static constexpr int remoteControlEventType = 2;
    // Portrait, upside down, landscape left and right.
    static constexpr int allOrientations = 30;

    explicit QSRotatingVC(QObject *parent = nullptr);

    static void setClassRotationDelegate(QSRotatingVCRotationDelegate *delegate);
    static QSRotatingVCRotationDelegate *classRotationDelegate();
    QSRotatingVCRotationDelegate *rotationDelegate() const { return classRotationDelegate(); }
    // Trait handling (the vertical size class) rather than orientations: always on a desktop.
    bool traitMode() const { return traitMode_; }

    virtual bool shouldAutorotate() const;
    virtual int supportedInterfaceOrientations() const;
    virtual bool shouldAutorotateToInterfaceOrientation(int orientation) const;
    bool canBecomeFirstResponder() const { return true; }
    // Events of type 2 only: logs the subtype and posts "QSRemoteControlEventNotification2".
    void remoteControlReceivedWithEvent(int type, qint64 subtype);

    // Whether the screen is laid out in landscape: in trait mode when the vertical size class is
    // compact (the view wider than high and under 500 points high), else by the orientation.
    bool qs_isLandscape();
    // Called as the interface turns; here it only logs.
    virtual void qs_animateToOrientationLandscape(bool landscape);

protected:
    void viewDidLoad() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isCompact(const QSize &size) const;

    bool traitMode_ = true;
    bool lastLandscape_ = false;
};
