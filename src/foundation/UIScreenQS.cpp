/*
 * Finds screens through ScreenList: the available frame turned to match the interface orientation,
 * a mirror of the primary screen, the first external screen and a screen's mode size. Each lookup
 * returns null or empty when there is no GUI application.
 */
#include "foundation/UIScreenQS.h"

#include "platform/DeviceProfile.h"
#include "platform/ScreenList.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

namespace UIScreenQS {

namespace {
// Screens exist only when the application object is a QGuiApplication; with a plain
// QCoreApplication, or no application at all, this is false.
bool hasScreens()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}
} // namespace

QRect rotatedApplicationFrame(const QScreen *screen)
{
    if (!screen)
        return {};
    QRect frame = screen->availableGeometry();
    const int orientation = DeviceProfile::sharedInstance().interfaceOrientation();
    // Only the size is swapped and the top-left stays, e.g. 768 x 1004 becomes 1004 x 768.
    if (orientation == DeviceProfile::OrientationLandscapeLeft || orientation == DeviceProfile::OrientationLandscapeRight)
        frame.setSize(frame.size().transposed());
    return frame;
}

QScreen *qsMirroredScreen()
{
    if (!hasScreens())
        return nullptr;
    const QScreen *main = ScreenList::sharedInstance().primaryScreen();
    const QList<QScreen *> screens = ScreenList::sharedInstance().screens();
    for (QScreen *screen : screens) {
        // Without a primary screen nothing counts as a mirror; a mirror must have exactly the same
        // geometry as the primary screen.
        if (main && screen != main && screen->geometry() == main->geometry())
            return screen;
    }
    return nullptr;
}

QScreen *firstExternalScreen()
{
    if (!hasScreens())
        return nullptr;
    const QScreen *main = ScreenList::sharedInstance().primaryScreen();
    const QList<QScreen *> screens = ScreenList::sharedInstance().screens();
    for (QScreen *screen : screens) {
        // With no primary screen, the first screen in the list is returned.
        if (screen != main)
            return screen;
    }
    return nullptr;
}

QSize setPreferredMode(const QScreen *screen)
{
    return screen ? screen->geometry().size() : QSize();
}

} // namespace UIScreenQS
