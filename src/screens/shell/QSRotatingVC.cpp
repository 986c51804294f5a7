/*
 * Answers rotation questions through the class-wide delegate held by QSRotatingVCProxySingleton,
 * and allows everything when no delegate is set. It also turns remote-control events into a
 * notification. After viewDidLoad the screen filters its own view's resize events and recomputes
 * qs_isLandscape. It calls qs_animateToOrientationLandscape only when that answer flips, keeping
 * the last answer in lastLandscape_.
 */
#include "screens/shell/QSRotatingVC.h"

#include "foundation/NSNotificationCenterQS.h"
#include "screens/shell/QSRotatingVCProxySingleton.h"
#include "screens/shell/QSRotatingVCRotationDelegate.h"

#include <QEvent>
#include <QWidget>

QS_DEFINE_LOGGING(QSRotatingVC, 7)

namespace {
// Below this height a wide view counts as a compact vertical size class (a phone on its side).
constexpr int compactHeight = 500;
} // namespace

QSRotatingVC::QSRotatingVC(QObject *parent)
    : Screen(parent)
{
}

void QSRotatingVC::setClassRotationDelegate(QSRotatingVCRotationDelegate *delegate)
{
    // Every instance shares this one delegate, and no instance owns it.
    QSRotatingVCProxySingleton::setClassRotationDelegate(delegate);
}

QSRotatingVCRotationDelegate *QSRotatingVC::classRotationDelegate()
{
    return QSRotatingVCProxySingleton::classRotationDelegate();
}

bool QSRotatingVC::shouldAutorotate() const
{
    QSRotatingVCRotationDelegate *delegate = rotationDelegate();
    return delegate ? delegate->shouldAutorotate() : true;
}

int QSRotatingVC::supportedInterfaceOrientations() const
{
    QSRotatingVCRotationDelegate *delegate = rotationDelegate();
    // Without a delegate, all orientations (allOrientations) are reported.
    return delegate ? delegate->supportedInterfaceOrientations() : allOrientations;
}

bool QSRotatingVC::shouldAutorotateToInterfaceOrientation(int orientation) const
{
    QSRotatingVCRotationDelegate *delegate = rotationDelegate();
    return delegate ? delegate->shouldAutorotateToInterfaceOrientation(orientation) : true;
}

void QSRotatingVC::remoteControlReceivedWithEvent(int type, qint64 subtype)
{
    // Events of any other type are dropped without a log.
    if (type != remoteControlEventType)
        return;
    QSLogInfo("app level remote control : %ld", long(subtype));
    // The event goes out as a map of type and subtype under RemoteControlEventKey, with this
    // screen as the notification's object.
    const QVariantMap event{{QStringLiteral("type"), type}, {QStringLiteral("subtype"), subtype}};
    NSNotificationCenterQS::postNotificationName(RemoteControlEventNotification, this,
                                                 {{RemoteControlEventKey, event}});
}

bool QSRotatingVC::isCompact(const QSize &size) const
{
    // The size must be wider than high and under 500 high: 800 x 400 is compact, while 800 x 600
    // and 400 x 800 are not.
    return size.width() > size.height() && size.height() < compactHeight;
}

bool QSRotatingVC::qs_isLandscape()
{
    QWidget *v = view();
    // Measures the top-level window that holds the view, which is the view itself when it has no
    // parent.
    const QSize size = v->window() ? v->window()->size() : v->size();
    // traitMode_ starts true and nothing here clears it, so the compact test decides.
    if (traitMode_)
        return isCompact(size);
    return size.width() > size.height();
}

void QSRotatingVC::qs_animateToOrientationLandscape(bool landscape)
{
    QSLogVerbose("animate to - landscape: %d", int(landscape));
}

void QSRotatingVC::viewDidLoad()
{
    Screen::viewDidLoad();
    view()->installEventFilter(this);
    // Seeds the last answer so that the first resize reports only a real change.
    lastLandscape_ = qs_isLandscape();
}

bool QSRotatingVC::eventFilter(QObject *watched, QEvent *event)
{
    // The window's aspect stands for the orientation: tell subclasses when it turns.
    if (isViewLoaded() && watched == view() && event->type() == QEvent::Resize) {
        const bool landscape = qs_isLandscape();
        // Resizes that keep the same answer are not reported.
        if (landscape != lastLandscape_) {
            lastLandscape_ = landscape;
            qs_animateToOrientationLandscape(landscape);
        }
    }
    return Screen::eventFilter(watched, event);
}
