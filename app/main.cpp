#include "analytics/QSAnalytics.h"
#include "foundation/WidgetAlertPresenter.h"
#include "helperlink/CentralAccessFactory.h"
#include "library/controller/LibraryFactories.h"
#include "library/controller/MovieController.h"
#include "library/server/LocalServerControl.h"
#include "platform/AppLifecycle.h"
#include "platform/DBusScreenSleepInhibitor.h"
#include "platform/DesktopNotifier.h"
#include "platform/LocalNotifications.h"
#include "platform/Paths.h"
#include "platform/SecretServiceKeychainStore.h"
#include "platform/SingleInstance.h"
#include "screens/AppController.h"
#include "screens/DefaultAppServices.h"
#include "screens/FirstPaintReporter.h"
#include "screens/UrlDropTarget.h"
#include "screens/WindowMovieScreens.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QShortcut>
#include <QStackedWidget>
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

    WidgetAlertPresenter alerts;
    std::unique_ptr<QMainWindow> window;
    std::unique_ptr<WindowMovieScreens> movieScreens;
    DefaultAppServices services;
    DefaultAppServices::Hooks &hooks = services.hooks();
    hooks.createKeyWindow = [&window] {
        window = std::make_unique<QMainWindow>();
        window->setWindowTitle(QStringLiteral("Reelcast"));
        window->resize(1024, 700);
    };
    // The player screens are shown over the window's content when a movie plays.
    hooks.installDrawerRoot = [&window, &movieScreens] {
        auto *content = new QStackedWidget(window.get());
        content->addWidget(new QWidget(content));
        window->setCentralWidget(content);
        movieScreens = std::make_unique<WindowMovieScreens>(content);
        movieScreens->install();
    };
    hooks.showKeyWindow = [&window] {
        FirstPaintReporter::installIfAsked(window.get());
        window->show();
    };
    hooks.keyWindow = [&window]() -> QWidget * { return window.get(); };

    AppController controller(services);
    DesktopNotifier notifier;
    controller.setSystemNotifier([&notifier](const QString &title, const QString &detail) {
        notifier.notify(title, detail);
    });
    LocalNotifications::setCurrent(&controller);
    controller.didFinishLaunching();

    AppLifecycle lifecycle(controller);
    lifecycle.watch(window.get());
    lifecycle.installSignalHandlers();
    auto *quit = new QShortcut(QKeySequence::Quit, window.get());
    quit->setContext(Qt::ApplicationShortcut);
    QObject::connect(quit, &QShortcut::activated, &lifecycle, &AppLifecycle::quit);
    new UrlDropTarget(window.get(), [&controller](const QUrl &url) { controller.handleOpenURL(url); });
    QObject::connect(&instance, &SingleInstance::argumentsReceived, &controller,
                     [&controller, &window](const QStringList &arguments) {
                         raise(window.get());
                         for (const QString &argument : arguments)
                             controller.handleOpenURL(QUrl(argument, QUrl::StrictMode));
                     });
    lifecycle.activate();
    for (const QString &argument : incoming)
        controller.handleOpenURL(QUrl(argument, QUrl::StrictMode));

    const int status = app.exec();
    LocalNotifications::setCurrent(nullptr);
    CentralAccessFactory::sharedFactory().setIdleTimerHook({});
    return status;
}
