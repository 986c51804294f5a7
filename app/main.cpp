#include "analytics/QSAnalytics.h"
#include "analytics/QSCrashReportInfo.h"
#include "foundation/QSOpenUriManager.h"
#include "foundation/WidgetAlertPresenter.h"
#include "foundation/QS_Logging.h"
#include "helperlink/CentralAccessFactory.h"
#include "library/controller/LibraryFactories.h"
#include "library/server/LocalServerControl.h"
#include "library/controller/MovieController.h"
#include "platform/DBusScreenSleepInhibitor.h"
#include "platform/SecretServiceKeychainStore.h"
#include "screens/AppController.h"
#include "platform/ui/ModalPresenter.h"
#include "screens/shell/HubController.h"
#include "screens/shell/HubMovieScreens.h"
#include "screens/shell/QSDrawerController.h"
#include "screens/shell/QSWindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Reelcast"));
    QApplication::setApplicationVersion(QStringLiteral(REELCAST_VERSION));

    AppController::initialize();
    QS_Logging::configureLogging(1);
    // Before anything reads a stored password digest.
    SecretServiceKeychainStore::installForSecrets();
    // Remotes make library movies and folder pages; the on-device server answers the factory.
    LibraryFactories::install();
    LocalServerControl::install();
    // The local pseudo-remote is named like the local movies; the library makes and watches
    // its folder from the start.
    CentralAccessFactory::sharedFactory().setLocalTitleProvider(&MovieController::titleForLocalMovies);
    MovieController::sharedInstance();
    // Keeping the device awake (playing, serving local files) holds off the desktop's screensaver.
    DBusScreenSleepInhibitor screenSleep;
    CentralAccessFactory::sharedFactory().setIdleTimerHook(
        [&screenSleep](bool disabled) { screenSleep.setInhibited(disabled); });

    // Each of these respects the user's statistics opt-out itself.
    QSAnalytics::installReporter();
    QSAnalytics::startSession(QSAnalytics::apiKey());
    QSAnalytics::startWebAnalyticsSession(QSAnalytics::trackingId());
    QSCrashReportInfo::startCrashReporting();
    QSOpenUriManager::startManaging().setCampaign(QStringLiteral("appReelcast"));
    QSAnalytics::qsLogAppLaunched();

    QSWindow &window = QSWindow::sharedInstance();
    window.setWindowTitle(QStringLiteral("Reelcast"));
    window.resize(1024, 700);
    WidgetAlertPresenter alerts;
    ModalPresenter presenter(&window);
    ScreenPresenter::setCurrent(&presenter);
    // Movies and players reach the screens through the drawer root.
    HubMovieScreens movieScreens;
    movieScreens.install();
    window.setRootScreen(HubController::sharedInstance().drawerController());
    window.makeKeyAndVisible();
    const int status = app.exec();
    CentralAccessFactory::sharedFactory().setIdleTimerHook({});
    ScreenPresenter::setCurrent(nullptr);
    return status;
}
