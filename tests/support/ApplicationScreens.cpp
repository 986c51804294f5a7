/*
 * Takes down the process-lived screens through each class's reset hook in a fixed order: both
 * players, the movie list, the hub, the window, then the movie controller.
 */
#include "support/ApplicationScreens.h"

#include "library/controller/MovieController.h"
#include "player/gstreamer/AVMovieViewController.h"
#include "player/vlc/VLCMovieViewController.h"
#include "screens/MovieListViewController.h"
#include "screens/shell/HubController.h"
#include "screens/shell/QSWindow.h"

void ApplicationScreens::takeDown()
{
    VLCMovieViewController::resetSharedForTesting();
    AVMovieViewController::resetSharedForTesting();
    MovieListViewController::resetForTesting();
    HubController::resetForTesting();
    QSWindow::resetForTesting();
    MovieController::resetForTesting();
}
