#include "foundation/QS_Logging.h"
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

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Reelcast"));
    window.resize(1024, 700);
    window.show();
    return app.exec();
}
