#include "app/ReelcastApplication.h"

#include "platform/AllocatorPolicy.h"
#include "platform/BackgroundStops.h"
#include "platform/Paths.h"
#include "platform/SingleInstance.h"
#include "screens/FirstPaintReporter.h"
#include "screens/UrlDropTarget.h"
#include "screens/shell/QSWindow.h"

#include <QApplication>
#include <QDir>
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
    FirstPaintReporter::reportPhase("main");
    // Before any thread or movie: the engines' picture buffers must not settle in the heaps for
    // good. The program's own choice, set here only: tests and measurements that make the
    // application's objects keep the allocator they run with.
    const bool allocatorPolicy = AllocatorPolicy::apply();
    QApplication app(argc, argv);
    if (allocatorPolicy)
        BackgroundStops::sharedInstance().setAfterStops(&AllocatorPolicy::releaseFreePages);
    FirstPaintReporter::reportPhase("qapplication");
    QApplication::setApplicationName(QStringLiteral("Reelcast"));
    QApplication::setApplicationVersion(QStringLiteral(REELCAST_VERSION));

    // A second launch hands its files and links to the running instance and leaves.
    QStringList incoming;
    for (const QUrl &url : UrlDropTarget::urlsFromArguments(QApplication::arguments().mid(1), QDir::currentPath()))
        incoming << url.toString(QUrl::FullyEncoded);
    Paths::ensureDir(Paths::dataRoot());
    auto instance = std::make_unique<SingleInstance>(Paths::dataRoot());
    if (instance->sendToRunning(incoming))
        return 0;
    instance->listen();
    FirstPaintReporter::reportPhase("single-instance");

    ReelcastApplication reelcast;
    FirstPaintReporter::reportPhase("services");
    reelcast.launch(incoming, true);
    FirstPaintReporter::reportPhase("launched");
    QObject::connect(instance.get(), &SingleInstance::argumentsReceived, &reelcast.controller(),
                     [&reelcast](const QStringList &arguments) {
                         raise(reelcast.window());
                         reelcast.open(arguments);
                     });
    const int code = app.exec();
    // A movie's engine may still be stopping (its helper holding back a segment). The window goes
    // at once and a new launch starts afresh, while the run loop goes on until the engines have let
    // go; only then does the program end. The process-wide objects that hold timers, threads or
    // servers (the movie library, the copies, the on-device server) are taken down when `app` goes,
    // before anything of Qt's own (ProcessTeardown), never by static destruction.
    instance.reset();
    if (QWidget *window = reelcast.window())
        window->hide();
    BackgroundStops::sharedInstance().finishAll(BackgroundStops::ExitLimitMs);
    return code;
}
