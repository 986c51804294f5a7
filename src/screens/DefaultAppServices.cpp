/*
 * Implements the application's service interface by forwarding each call to the component that
 * does the work: styling, logging, analytics, crash reporting, settings, cloud sync, saved
 * remotes, the movie controller and downloads. Calls that need the window or screens go through
 * the Hooks closures given to setHooks. run calls a hook when it is set and otherwise logs at info
 * level and returns. The URL handlers return whether their component took the URL, and a missing
 * Dropbox hook answers false.
 */
#include "screens/DefaultAppServices.h"

#include "analytics/QSAnalytics.h"
#include "analytics/QSCrashReportInfo.h"
#include "foundation/QSBlockAlertView.h"
#include "foundation/QSCloudDefaults.h"
#include "foundation/QSGroupUserDefaults.h"
#include "foundation/QSOpenUriManager.h"
#include "foundation/QS_Logging.h"
#include "helperlink/CentralAccessFactory.h"
#include "helperlink/SavedRemotes.h"
#include "library/controller/MovieController.h"
#include "library/controller/MovieTransfer.h"
#include "library/downloads/DownloadManager2.h"
#include "platform/SettingsStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/InAppBanner.h"
#include "screens/style/UIViewReelcastStyling.h"

QS_DEFINE_LOGGING(DefaultAppServices, 7)

void DefaultAppServices::run(const std::function<void()> &hook, const char *what)
{
    // An empty std::function tests false, so a hook left unset skips the work; what only names the
    // feature in the log line.
    if (hook)
        hook();
    else
        QSLogInfo("%@: not available in this build yet", QString::fromLatin1(what));
}

void DefaultAppServices::applyAppearance()
{
    UIViewReelcastStyling::styleReelcast();
}

void DefaultAppServices::configureLogging(int maxFiles)
{
    QS_Logging::configureLogging(maxFiles);
}

void DefaultAppServices::createKeyWindow()
{
    run(hooks_.createKeyWindow, "key window");
}

void DefaultAppServices::installDrawerRoot()
{
    run(hooks_.installDrawerRoot, "drawer root");
}

void DefaultAppServices::showKeyWindow()
{
    run(hooks_.showKeyWindow, "showing the window");
}

void DefaultAppServices::prepareVideos()
{
    run(hooks_.prepareVideos, "video adverts");
}

void DefaultAppServices::synchronizeStandardSettings()
{
    SettingsStore::standard().synchronize();
}

void DefaultAppServices::startAnalyticsSession(const QString &apiKey)
{
    QSAnalytics::startSession(apiKey);
}

void DefaultAppServices::startWebAnalyticsSession(const QString &propertyId)
{
    QSAnalytics::startWebAnalyticsSession(propertyId);
}

void DefaultAppServices::startCrashReporting()
{
    QSCrashReportInfo::startCrashReporting();
}

void DefaultAppServices::startOpenUriManager(const QString &campaign)
{
    QSOpenUriManager::startManaging().setCampaign(campaign);
}

void DefaultAppServices::setUpGroupDefaults(const QString &groupId)
{
    // The defaults object returned here is discarded; only the call is made.
    QSGroupUserDefaults::groupDefaultsWithId(groupId);
}

void DefaultAppServices::saveRemotes()
{
    // The factory may have no saved remotes; then nothing is saved.
    if (SavedRemotes *remotes = CentralAccessFactory::sharedFactory().savedRemotes())
        remotes->save();
}

void DefaultAppServices::setCopyManagerPaused(bool paused)
{
    // Not routed through run because this hook takes an argument; the fallback logs in the same
    // way.
    if (hooks_.setCopyManagerPaused)
        hooks_.setCopyManagerPaused(paused);
    else
        QSLogInfo("one-at-a-time copies: not available in this build yet");
}

void DefaultAppServices::emptyInbox()
{
    MovieController::emptyInbox();
}

void DefaultAppServices::startCloudSync()
{
    QSCloudDefaults::startSyncing();
}

void DefaultAppServices::stopCloudSync()
{
    QSCloudDefaults::stopSyncing();
}

void DefaultAppServices::wipePasswords()
{
    CentralAccessFactory::sharedFactory().wipePasswords();
}

void DefaultAppServices::showRemotesList()
{
    run(hooks_.showRemotesList, "computers list");
}

void DefaultAppServices::restartDownloads()
{
    // restartDownloads uses the restartCopyManager hook and logs under the copies name when it is
    // unset.
    run(hooks_.restartCopyManager, "one-at-a-time copies");
}

void DefaultAppServices::logAppLaunched()
{
    QSAnalytics::qsLogAppLaunched();
}

void DefaultAppServices::showLaunchMessage()
{
    // Without a keyWindow hook the launch message is asked for with a null view.
    MovieTransfer::showLaunchMessageFromView(hooks_.keyWindow ? hooks_.keyWindow() : nullptr);
}

void DefaultAppServices::showSetup()
{
    run(hooks_.showSetup, "set-up screen");
}

bool DefaultAppServices::dropboxHandleOpenURL(const QUrl &url)
{
    // Short-circuit evaluation: with no hook the handler is never called and the result is false.
    return hooks_.dropboxHandleOpenURL && hooks_.dropboxHandleOpenURL(url);
}

bool DefaultAppServices::crashReportHandleOpenURL(const QUrl &url)
{
    // The crash reporter's debug scheme is passed with the URL, converted from its Latin-1
    // constant.
    return QSCrashReportInfo::handleOpenURL(url, QString::fromLatin1(QSCrashReportInfo::DebugScheme));
}

bool DefaultAppServices::transferHandleOpenURL(const QUrl &url)
{
    return MovieTransfer::handleOpenURL(url);
}

bool DefaultAppServices::movieControllerHandleURL(const QUrl &url)
{
    return MovieController::sharedInstance().handleIncomingURL(url);
}

void DefaultAppServices::confirm(const QString &title, const QString &message, std::function<void()> accepted)
{
    // Cancel runs nothing. Only OK runs accepted, which is moved into that button.
    auto alert = QSBlockAlertView::alertWithTitle(title, message, QStringLiteral("Cancel"));
    alert->addButtonWithTitle(QStringLiteral("OK"), std::move(accepted));
    alert->show();
}

void DefaultAppServices::startBackgroundFetch(Completion completion)
{
    MovieController::sharedInstance().startBackgroundFetchWithCompletionHandler(
        [completion](BackgroundServices::FetchResult result) { completion(int(result)); });
}

void DefaultAppServices::setBackgroundSessionCompletion(std::function<void()> completion)
{
    // With no download manager instance the completion is dropped and never called.
    if (DownloadManager2 *manager = DownloadManager2::sharedInstance())
        manager->setCompletionHandler(std::move(completion));
}

void DefaultAppServices::showBanner(const QString &title, const QString &detail)
{
    // Every banner uses the app icon image and the same fixed 5.0 value.
    InAppBanner::showBanner(title, detail, Image::named(QStringLiteral("AppIcon.png")), 5.0);
}
