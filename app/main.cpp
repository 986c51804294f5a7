#include "foundation/QS_Logging.h"
#include "platform/SecretServiceKeychainStore.h"
#include "screens/AppController.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Reelcast"));
    QApplication::setApplicationVersion(QStringLiteral(REELCAST_VERSION));

    AppController::initialize();
    QS_Logging::configureLogging(1);
    // Before anything reads a stored password digest.
    SecretServiceKeychainStore::installForSecrets();

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Reelcast"));
    window.resize(1024, 700);
    window.show();
    return app.exec();
}
