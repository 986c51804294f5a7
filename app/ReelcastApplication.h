#pragma once

#include "app/AppHubScreens.h"
#include "foundation/FingerprintUnlock.h"
#include "foundation/WidgetAlertPresenter.h"
#include "platform/AppLifecycle.h"
#include "platform/DBusScreenSleepInhibitor.h"
#include "platform/DesktopNotifier.h"
#include "platform/EdsAddressBook.h"
#include "platform/ui/ModalPresenter.h"
#include "screens/AppController.h"
#include "screens/DefaultAppServices.h"
#include "screens/DropboxLinkChooser.h"
#include "screens/shell/HubMovieScreens.h"

#include <QStringList>
#include <memory>

class QSWindow;

// The application as the program starts it: the process-wide services, the key window with the
// drawer root and its screens, the application delegate and the life cycle following the window.
// The program's main() makes one after the QApplication (tests do too, to drive the real
// application); the destructor takes the installed interfaces down again. Main thread only.
class ReelcastApplication final
{
public:
    ReelcastApplication();
    ~ReelcastApplication();
    ReelcastApplication(const ReelcastApplication &) = delete;
    ReelcastApplication &operator=(const ReelcastApplication &) = delete;

    // Launches, shows the window and activates; then hands over the links given at start. The
    // program also turns SIGTERM and SIGINT into a quit, from before the first activation on.
    void launch(const QStringList &incoming = {}, bool quitOnSignals = false);
    // Links handed in later (by a second launch).
    void open(const QStringList &links);

    QSWindow *window() const { return window_; }
    AppController &controller() { return *controller_; }

private:
    void wireServices();

    DBusScreenSleepInhibitor screenSleep_;
    // The fingerprint reader behind the Touch ID lock, looked for from the start.
    FingerprintUnlock fingerprintUnlock_;
    EdsAddressBook addressBook_;
    WidgetAlertPresenter alerts_;
    QSWindow *window_ = nullptr;
    std::unique_ptr<ModalPresenter> presenter_;
    AppHubScreens hubScreens_;
    HubMovieScreens movieScreens_;
    DropboxLinkChooser dropboxChooser_;
    DefaultAppServices services_;
    std::unique_ptr<AppController> controller_;
    DesktopNotifier notifier_;
    std::unique_ptr<AppLifecycle> lifecycle_;
};
