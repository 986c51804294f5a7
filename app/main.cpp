#include "app/ReelcastApplication.h"

#include "platform/Paths.h"
#include "platform/SingleInstance.h"
#include "screens/FirstPaintReporter.h"
#include "screens/UrlDropTarget.h"
#include "screens/shell/QSWindow.h"

#include <QApplication>
#include <QDir>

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
    QApplication app(argc, argv);
    FirstPaintReporter::reportPhase("qapplication");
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
    FirstPaintReporter::reportPhase("single-instance");

    ReelcastApplication reelcast;
    FirstPaintReporter::reportPhase("services");
    reelcast.launch(incoming, true);
    FirstPaintReporter::reportPhase("launched");
    QObject::connect(&instance, &SingleInstance::argumentsReceived, &reelcast.controller(),
                     [&reelcast](const QStringList &arguments) {
                         raise(reelcast.window());
                         reelcast.open(arguments);
                     });
    // The process-wide objects that hold timers, threads or servers (the movie library, the
    // copies, the on-device server) are taken down when `app` goes, before anything of Qt's own
    // (ProcessTeardown), never by static destruction.
    return app.exec();
}
