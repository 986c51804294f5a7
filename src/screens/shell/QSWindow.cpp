/*
 * Creates the single window lazily and makes it the current last-touch source. An event filter on
 * the whole application stamps each press, double click, touch or key press aimed at this window's
 * widgets with a global position and a monotonic time. timeSinceLastTouch and
 * lastTouchConvertedToView read that record. Resizes are passed on to the device profile before
 * the base handling runs.
 */
#include "screens/shell/QSWindow.h"

#include "foundation/NSNotificationCenterQS.h"
#include "platform/Clock.h"
#include "platform/DeviceProfile.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTouchEvent>

QS_DEFINE_LOGGING(QSWindow, 7)

namespace {
// Returns a reference to the one pointer, so sharedInstance and resetForTesting work on the same
// slot.
QSWindow *&instance()
{
    static QSWindow *window = nullptr;
    return window;
}
} // namespace

QSWindow &QSWindow::sharedInstance()
{
    // Main thread only, like every widget: the first call makes it.
    if (!instance())
        instance() = new QSWindow;
    return *instance();
}

void QSWindow::resetForTesting()
{
    // Deleting runs the destructor, which drops this window as the last-touch source if it still
    // is.
    delete instance();
    instance() = nullptr;
}

QSWindow::QSWindow()
{
    const QSize screen = DeviceProfile::sharedInstance().screenSize();
    // An empty profile size leaves the window at its default size.
    if (!screen.isEmpty())
        resize(screen);
    qApp->installEventFilter(this);
    LastTouchSource::setCurrent(this);
}

QSWindow::~QSWindow()
{
    if (LastTouchSource::current() == this)
        LastTouchSource::setCurrent(nullptr);
}

double QSWindow::timeSinceLastTouch() const
{
    const qint64 now = Clock::current().monotonicMs();
    // A reading of 0 on either side means no usable time. For example, a touch at 3500 ms with the
    // clock at 5000 ms gives 1.5 s.
    if (lastTouch_.timestampMs == 0 || now == 0) {
        QSLogError("unable to calculate time since last touch");
        return 0;
    }
    return double(now - lastTouch_.timestampMs) / 1000.0;
}

QRect QSWindow::lastTouchConvertedToView(QWidget *view) const
{
    QPoint centre;
    // Without a view or a touch the centre stays at (0, 0), which gives the rect -2, -2, 4 x 4; a
    // touch that maps to (100, 50) gives 98, 48, 4 x 4.
    if (view && lastTouch_.timestampMs != 0)
        centre = view->mapFromGlobal(lastTouch_.globalPosition.toPoint());
    return QRect(centre.x() - 2, centre.y() - 2, 4, 4);
}

void QSWindow::motionEnded(int motion)
{
    if (motion != motionShake)
        return;
    QSLogInfo("shake");
    NSNotificationCenterQS::postNotificationName(ShakeNotification, this);
}

bool QSWindow::eventFilter(QObject *watched, QEvent *event)
{
    QPointF global;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        global = static_cast<QMouseEvent *>(event)->globalPosition();
        break;
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
        const auto *touch = static_cast<QTouchEvent *>(event);
        // A touch event with no points records the origin.
        if (!touch->points().isEmpty())
            global = touch->points().constFirst().globalPosition();
        break;
    }
    // Key presses carry no position; one is chosen below, once the target has been checked.
    case QEvent::KeyPress:
        break;
    default:
        return Window::eventFilter(watched, event);
    }
    // Only what is aimed at this window's own widgets (the filter sees every object's events).
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget->window() != this)
        return Window::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        const QWidget *focus = QApplication::focusWidget();
        // A key press counts as a touch at the centre of the focus widget, or at the centre of
        // this window when nothing has focus.
        global = focus ? QPointF(focus->mapToGlobal(focus->rect().center())) : QPointF(mapToGlobal(rect().center()));
    }
    lastTouch_.globalPosition = global;
    // A monotonic reading of 0 would read as "no touch".
    lastTouch_.timestampMs = qMax<qint64>(1, Clock::current().monotonicMs());
    return Window::eventFilter(watched, event);
}

void QSWindow::resizeEvent(QResizeEvent *event)
{
    // The size class follows the window: it is known before the screens inside are laid out.
    DeviceProfile::sharedInstance().setWindowSize(size());
    Window::resizeEvent(event);
}
