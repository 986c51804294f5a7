#include "AppHubScreens.h"

#include "ads/QSPlayerAds.h"
#include "ads/QSVideoAd.h"
#include "analytics/QSAnalytics.h"
#include "foundation/WidgetAlertPresenter.h"
#include "helperlink/CentralAccessFactory.h"
#include "library/controller/LibraryFactories.h"
#include "library/controller/MovieController.h"
#include "library/server/LocalServerControl.h"
#include "platform/AppLifecycle.h"
#include "platform/DBusScreenSleepInhibitor.h"
#include "platform/DesktopNotifier.h"
#include "platform/Paths.h"
#include "platform/SecretServiceKeychainStore.h"
#include "platform/SingleInstance.h"
#include "screens/AppController.h"
#include "screens/DefaultAppServices.h"
#include "screens/FirstPaintReporter.h"
#include "screens/UrlDropTarget.h"
#include "library/downloads/DownloadManager.h"
#include "platform/ui/ModalPresenter.h"
#include "screens/DropboxLinkChooser.h"
#include "screens/shell/HubController.h"
#include "screens/shell/HubMovieScreens.h"
#include "screens/shell/QSDrawerController.h"
#include "screens/shell/QSNavigationController.h"
#include "screens/shell/QSWindow.h"

#include <QApplication>
#include <QDir>
#include <QShortcut>
#include <memory>

namespace {
void raise(QWidget *window)
{
    if (window->isMinimized())
        window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Reelcast"));
    QApplication::setApplicationVersion(QStringLiteral(REELCAST_VERSION));

    // A second launch hands its files and links to the running instance and leaves.
    QStringList incoming;
    for (const QUrl &url : UrlDropTarget::urlsFromArguments(QApplication::arguments().mid(1), QDir::currentPath()))
        incoming << url.toString(QUrl::FullyEncoded);
    Paths::ensureDir(Paths::dataRoot());
    SingleInstance instance(Paths::dataRoot());
    if (instance.sendToRunning(incoming))
        return 0;
    instance.listen();

    AppController::initialize();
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
    QSAnalytics::installReporter();
    // The player's banner strip and video adverts.
    QSPlayerAds::install();

    WidgetAlertPresenter alerts;
    QSWindow *window = nullptr;
    std::unique_ptr<ModalPresenter> presenter;
    // The screens the drawer root shows; installed before the drawer root is made.
    AppHubScreens hubScreens;
    HubScreens::install(&hubScreens);
    AppHubScreens::installMovieListRoutes();
    AppHubScreens::installNewsScreen();
    HubMovieScreens movieScreens;
    DropboxLinkChooser dropboxChooser;
    dropboxChooser.setTopScreenProvider([]() -> QWidget * {
        Screen *top = HubController::sharedInstance().mainNavController()->topViewController();
        return top ? top->view() : nullptr;
    });
    dropboxChooser.setSharingPageShower([] { HubController::sharedInstance().showSharingPage(); });
    DropboxChooser::install(&dropboxChooser);

    DefaultAppServices services;
    DefaultAppServices::Hooks &hooks = services.hooks();
    hooks.createKeyWindow = [&window] {
        window = &QSWindow::sharedInstance();
        window->setWindowTitle(QStringLiteral("Reelcast"));
        window->resize(1024, 700);
    };
    hooks.installDrawerRoot = [&window, &presenter, &movieScreens] {
        presenter = std::make_unique<ModalPresenter>(window);
        ScreenPresenter::setCurrent(presenter.get());
        window->setRootScreen(HubController::sharedInstance().drawerController());
        // Movies and players reach the screens through the drawer root.
        movieScreens.install();
    };
    hooks.showKeyWindow = [&window] {
        FirstPaintReporter::installIfAsked(window);
        window->makeKeyAndVisible();
    };
    hooks.keyWindow = [&window]() -> QWidget * { return window; };
    hooks.showRemotesList = [] { HubController::sharedInstance().showRemotesList(); };
    hooks.showSetup = [] { HubController::sharedInstance().showSetup(); };
    hooks.prepareVideos = &QSVideoAd::prepareVideos;
    hooks.setCopyManagerPaused = [](bool paused) { DownloadManager::sharedDM().setPaused(paused); };
    hooks.restartCopyManager = [] { DownloadManager::sharedDM().restartDownloads(); };

    AppController controller(services);
    DesktopNotifier notifier;
    controller.setSystemNotifier([&notifier](const QString &title, const QString &detail) {
        notifier.notify(title, detail);
    });
    LocalNotificationService::install(&controller);
    controller.didFinishLaunching();

    AppLifecycle lifecycle(controller);
    lifecycle.watch(window);
    lifecycle.installSignalHandlers();
    auto *quit = new QShortcut(QKeySequence::Quit, window);
    quit->setContext(Qt::ApplicationShortcut);
    QObject::connect(quit, &QShortcut::activated, &lifecycle, &AppLifecycle::quit);
    new UrlDropTarget(window, [&controller](const QUrl &url) { controller.handleOpenURL(url); });
    QObject::connect(&instance, &SingleInstance::argumentsReceived, &controller,
                     [&controller, &window](const QStringList &arguments) {
                         raise(window);
                         for (const QString &argument : arguments)
                             controller.handleOpenURL(QUrl(argument, QUrl::StrictMode));
                     });
    lifecycle.activate();
    for (const QString &argument : incoming)
        controller.handleOpenURL(QUrl(argument, QUrl::StrictMode));

    const int status = app.exec();
    LocalNotificationService::install(nullptr);
    DropboxChooser::install(nullptr);
    ScreenPresenter::setCurrent(nullptr);
    HubScreens::install(nullptr);
    CentralAccessFactory::sharedFactory().setIdleTimerHook({});
    return status;
}
