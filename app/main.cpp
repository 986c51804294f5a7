#include "app/ReelcastApplication.h"

#include "platform/Paths.h"
#include "platform/SingleInstance.h"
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

    ReelcastApplication reelcast;
    reelcast.launch(incoming, true);
    QObject::connect(&instance, &SingleInstance::argumentsReceived, &reelcast.controller(),
                     [&reelcast](const QStringList &arguments) {
                         raise(reelcast.window());
                         reelcast.open(arguments);
                     });
    return app.exec();
}
