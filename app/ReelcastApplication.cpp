#include "app/ReelcastApplication.h"

#include "ads/QSPlayerAds.h"
#include "ads/QSVideoAd.h"
#include "analytics/QSAnalytics.h"
#include "foundation/UIViewQS.h"
#include "helperlink/CentralAccessFactory.h"
#include "library/controller/LibraryFactories.h"
#include "library/controller/MovieController.h"
#include "library/downloads/DownloadManager.h"
#include "library/server/LocalServerControl.h"
#include "platform/SecretServiceKeychainStore.h"
#include "screens/FirstPaintReporter.h"
#include "screens/UrlDropTarget.h"
#include "screens/shell/HubController.h"
#include "screens/shell/QSDrawerController.h"
#include "screens/shell/QSNavigationController.h"
#include "screens/shell/QSWindow.h"
#include "screens/style/ReelcastIcons.h"
#include "screens/style/UIColorReelcast2Styling.h"

#include <QShortcut>

ReelcastApplication::ReelcastApplication()
    : addressBook_(EdsAddressBook::defaultProgram())
{
    AppController::initialize();
    FirstPaintReporter::reportPhase("defaults");
    // The icons the screens name come from the desktop style where the application has no file.
    ReelcastIcons::install();
    // Before anything reads a stored password digest.
    SecretServiceKeychainStore::installForSecrets();
    FirstPaintReporter::reportPhase("keychain");
    // Remotes make library movies and folder pages; the on-device server answers the factory.
    LibraryFactories::install();
    LocalServerControl::install();
    // The local pseudo-remote is named like the local movies; the library makes and watches
    // its folder from the start.
    CentralAccessFactory::sharedFactory().setLocalTitleProvider(&MovieController::titleForLocalMovies);
    MovieController::sharedInstance();
    FirstPaintReporter::reportPhase("library");
    // Keeping the device awake (playing, serving local files) holds off the desktop's screensaver.
    CentralAccessFactory::sharedFactory().setIdleTimerHook(
        [this](bool disabled) { screenSleep_.setInhibited(disabled); });
    QSAnalytics::installReporter();
    // The set-up screen's find button and people picker read the desktop's address book.
    AddressBook::install(&addressBook_);
    // The player's banner strip and video adverts.
    QSPlayerAds::install();

    // The screens the drawer root shows; installed before the drawer root is made.
    HubScreens::install(&hubScreens_);
    AppHubScreens::installMovieListRoutes();
    AppHubScreens::installNewsScreen();
    dropboxChooser_.setTopScreenProvider([]() -> QWidget * {
        Screen *top = HubController::sharedInstance().mainNavController()->topViewController();
        return top ? top->view() : nullptr;
    });
    dropboxChooser_.setSharingPageShower([] { HubController::sharedInstance().showSharingPage(); });
    DropboxChooser::install(&dropboxChooser_);
    wireServices();
}

ReelcastApplication::~ReelcastApplication()
{
    LocalNotificationService::install(nullptr);
    DropboxChooser::install(nullptr);
    ScreenPresenter::setCurrent(nullptr);
    HubScreens::install(nullptr);
    AddressBook::install(nullptr);
    CentralAccessFactory::sharedFactory().setIdleTimerHook({});
}

void ReelcastApplication::wireServices()
{
    DefaultAppServices::Hooks &hooks = services_.hooks();
    hooks.createKeyWindow = [this] {
        window_ = &QSWindow::sharedInstance();
        window_->setWindowTitle(QStringLiteral("Reelcast"));
        window_->resize(1024, 700);
        window_->setBackgroundColor(QColor::fromRgbF(1.0f / 3, 1.0f / 3, 1.0f / 3));
        UIViewQS::safeSetTintColor(window_, UIColorReelcast2Styling::blueReelcast());
    };
    hooks.installDrawerRoot = [this] {
        FirstPaintReporter::reportPhase("key-window");
        presenter_ = std::make_unique<ModalPresenter>(window_);
        ScreenPresenter::setCurrent(presenter_.get());
        window_->setRootScreen(HubController::sharedInstance().drawerController());
        // Movies and players reach the screens through the drawer root.
        movieScreens_.install();
        FirstPaintReporter::reportPhase("drawer-root");
    };
    hooks.showKeyWindow = [this] {
        FirstPaintReporter::installIfAsked(window_);
        window_->makeKeyAndVisible();
        FirstPaintReporter::reportPhase("shown");
    };
    hooks.keyWindow = [this]() -> QWidget * { return window_; };
    hooks.showRemotesList = [] { HubController::sharedInstance().showRemotesList(); };
    hooks.showSetup = [] { HubController::sharedInstance().showSetup(); };
    hooks.prepareVideos = &QSVideoAd::prepareVideos;
    hooks.setCopyManagerPaused = [](bool paused) { DownloadManager::sharedDM().setPaused(paused); };
    hooks.restartCopyManager = [] { DownloadManager::sharedDM().restartDownloads(); };
    controller_ = std::make_unique<AppController>(services_);
    controller_->setSystemNotifier(
        [this](const QString &title, const QString &detail) { notifier_.notify(title, detail); });
    LocalNotificationService::install(controller_.get());
}

void ReelcastApplication::launch(const QStringList &incoming, bool quitOnSignals)
{
    controller_->didFinishLaunching();
    FirstPaintReporter::reportPhase("did-finish-launching");
    lifecycle_ = std::make_unique<AppLifecycle>(*controller_);
    lifecycle_->watch(window_);
    if (quitOnSignals)
        lifecycle_->installSignalHandlers();
    auto *quit = new QShortcut(QKeySequence::Quit, window_);
    quit->setContext(Qt::ApplicationShortcut);
    QObject::connect(quit, &QShortcut::activated, lifecycle_.get(), &AppLifecycle::quit);
    new UrlDropTarget(window_, [this](const QUrl &url) { controller_->handleOpenURL(url); });
    // The first activation comes as the platform delivers it: once launching is over (after the
    // links handed to the launch) and the window has shown its first frame, which the launch
    // counters, the cloud sync and the copies' restart then do not hold back.
    open(incoming);
    lifecycle_->activateAfterFirstFrame();
}

void ReelcastApplication::open(const QStringList &links)
{
    for (const QString &link : links)
        controller_->handleOpenURL(QUrl(link, QUrl::StrictMode));
}
