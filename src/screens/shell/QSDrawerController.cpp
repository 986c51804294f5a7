/*
 * Answers the drawer container's rotation questions by asking the main stack, which is fetched
 * from the central access factory on each call and cast to QSNavigationController. When that stack
 * is missing or of another type, no top screen is reported, rotation is allowed, and the base
 * class decides the supported orientations. Rotation therefore follows the main stack whatever a
 * drawer shows.
 */
#include "screens/shell/QSDrawerController.h"

#include "helperlink/CentralAccessFactory.h"
#include "screens/shell/QSNavigationController.h"

Screen *QSDrawerController::topViewContoller() const
{
    auto *nav = qobject_cast<QSNavigationController *>(CentralAccessFactory::sharedFactory().navController());
    return nav ? nav->topViewController() : nullptr;
}

bool QSDrawerController::shouldAutorotate() const
{
    auto *nav = qobject_cast<QSNavigationController *>(CentralAccessFactory::sharedFactory().navController());
    return nav ? nav->shouldAutorotate() : true;
}

int QSDrawerController::supportedInterfaceOrientations() const
{
    auto *nav = qobject_cast<QSNavigationController *>(CentralAccessFactory::sharedFactory().navController());
    return nav ? nav->supportedInterfaceOrientations() : DrawerController::supportedInterfaceOrientations();
}

bool QSDrawerController::shouldAutorotateToInterfaceOrientation(int orientation) const
{
    auto *nav = qobject_cast<QSNavigationController *>(CentralAccessFactory::sharedFactory().navController());
    return nav ? nav->shouldAutorotateToInterfaceOrientation(orientation) : true;
}
