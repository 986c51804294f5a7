/*
 * Shows the shared application window at the given size with the hub's drawer as its root screen,
 * then waits until the window system has exposed it.
 */
#include "support/HubWindow.h"

#include "screens/shell/HubController.h"
#include "screens/shell/QSDrawerController.h"
#include "screens/shell/QSWindow.h"

#include <QTest>

bool HubWindow::show(const QSize &size)
{
    QSWindow &window = QSWindow::sharedInstance();
    window.resize(size);
    window.setRootScreen(HubController::sharedInstance().drawerController());
    window.makeKeyAndVisible();
    return QTest::qWaitForWindowExposed(&window);
}
