/*
 * Coordinates the application's life cycle through the AppServices it is given. initialize
 * registers the standard and synced defaults. didFinishLaunching builds the window, hooks up
 * notifications and the rating prompt, and starts the services. The activity callbacks save state,
 * record when the app went to the background and, on return, may wipe passwords or send the user
 * back to the remotes list. handleOpenURL routes incoming links, asking the user before links that
 * change settings or move movies. presentLocalNotificationNow decides between a system
 * notification and an in-app banner.
 */
#include "screens/AppController.h"

#include "analytics/QSAnalytics.h"
#include "foundation/NSNotificationCenterQS.h"
#include "foundation/QSCloudDefaults.h"
#include "platform/Clock.h"
#include "platform/QsFormat.h"
#include "platform/Scheduler.h"
#include "platform/SettingsStore.h"
#include "screens/player/GesturesViewController.h"

QS_DEFINE_LOGGING(AppController, 7)

void AppController::initialize()
{
    // The standard defaults go in one registration.
    SettingsStore::standard().registerDefaults({
        {QStringLiteral("QSAspectRatio"), qint64(1)},
        {QStringLiteral("QSSimpleSettingsChoice"), qint64(1)},
        {QStringLiteral("QSForceLocalFolderMovieToUseVLC"), true},
        {QStringLiteral("QSEnableTvOut"), false},
    });

    // The synced defaults, one by one in this order.
    QSCloudDefaults::addDefault(true, QStringLiteral("QSSavePasswords"));
    QSCloudDefaults::addDefault(true, QStringLiteral("QSShowRecents"));
    QSCloudDefaults::addDefault(QStringLiteral("AVLayerVideoGravityResizeAspect"), QStringLiteral("QSAVAspectRatio"));
    QSCloudDefaults::addDefault(true, QStringLiteral("QSPauseOnClose"));
    QSCloudDefaults::addDefault(QStringLiteral("DEFAULT"), QStringLiteral("QSVLCAspectRatio"));

    // Gestures are reset to their defaults only when no gesture actions are stored yet, so a
    // user's own set survives later launches.
    if (!QSCloudDefaults::objectForKey(QString::fromLatin1(GesturesViewController::kGestureActionsKey)).isValid())
        GesturesViewController::resetGestures();
}

AppController::AppController(AppServices &services, QObject *parent)
    : QObject(parent)
    , services_(services)
{
}

AppController::~AppController()
{
    // The service is cleared only when it still points at this controller, so a later replacement
    // is left alone.
    if (&LocalNotificationService::current() == this)
        LocalNotificationService::install(nullptr);
    NSNotificationCenterQS::removeObserver(this);
}

bool AppController::didFinishLaunching()
{
    // Appearance and logging are set first, then the window is created, given its drawer root and
    // shown, in that order.
    services_.applyAppearance();
    services_.configureLogging(1);
    // A desktop window has no status bar to hide.
    services_.createKeyWindow();
    services_.installDrawerRoot();
    services_.showKeyWindow();
    registerForWebPageNotifications();
    initialiseRatingPrompt();
    // Video preparation is deferred by PrepareVideosDelayMs rather than run during launch.
    Scheduler::current().schedule(PrepareVideosDelayMs, [this] { services_.prepareVideos(); }, this);
    services_.synchronizeStandardSettings();
    services_.startAnalyticsSession(QSAnalytics::apiKey());
    services_.startWebAnalyticsSession(QSAnalytics::trackingId());
    services_.startCrashReporting();
    services_.startOpenUriManager(Campaign);
    services_.setUpGroupDefaults(GroupId);
    return true;
}

void AppController::registerForWebPageNotifications()
{
    NSNotificationCenterQS::addObserver(this, SetupHelperNotification,
                                        [this](const Notification &) { services_.showSetup(); });
}

void AppController::initialiseRatingPrompt()
{
    rating_.setAppId(RatingAppId);
    // The threshold is set before the launch is reported, so the first launch cannot prompt.
    rating_.setSignificantEventsUntilPrompt(SignificantEventsUntilPrompt);
    rating_.appLaunched(true);
    // Each SuccessfulMovieNotification counts as one significant event toward the prompt
    // threshold.
    NSNotificationCenterQS::addObserverOwnedBy(this, SuccessfulMovieNotification,
                                               [this](const Notification &) { rating_.userDidSignificantEvent(true); });
}

void AppController::doCorvaneSetup()
{
    // Turns off recents, password saving and analytics together.
    QSCloudDefaults::setBool(false, QStringLiteral("QSShowRecents"));
    QSCloudDefaults::setBool(false, SavePasswordsKey);
    SettingsStore::standard().setBool(true, QString::fromLatin1(QSAnalytics::DisabledKey));
}

double AppController::secondsSinceBackground() const
{
    const QVariant stored = SettingsStore::standard().objectForKey(BackgroundDateKey);
    if (!stored.isValid())
        return 0;
    // The stored moment is set by willResignActive. Stored 10:00:00 with now 10:02:30 gives 150000
    // ms, that is 150.0 s. With nothing stored the result is 0.
    return double(stored.toDateTime().msecsTo(Clock::current().now())) / 1000.0;
}

void AppController::willResignActive()
{
    active_ = false;
    services_.saveRemotes();
    services_.setCopyManagerPaused(false);
    QSLogInfo("applicationWillResignActive");
    services_.emptyInbox();
    // The time the app goes inactive is recorded here, for willEnterForeground to measure how long
    // the user was away.
    SettingsStore::standard().setObject(Clock::current().now(), BackgroundDateKey);
}

void AppController::didEnterBackground()
{
    QSLogInfo("applicationDidEnterBackground");
    services_.stopCloudSync();
}

void AppController::willEnterForeground()
{
    QSLogInfo("applicationWillEnterForeground");
    rating_.appEnteredForeground(true);
    const double away = secondsSinceBackground();
    // Passwords that are not to be saved are wiped once the absence exceeds PasswordWipeSeconds.
    if (!QSCloudDefaults::boolForKey(SavePasswordsKey) && away > PasswordWipeSeconds)
        services_.wipePasswords();
    // With Touch ID required and a long enough absence, the user is sent back to the remotes list
    // and playback is stopped.
    if (SettingsStore::standard().boolForKey(RequireTouchIdKey) && away > ReauthSeconds) {
        services_.showRemotesList();
        NSNotificationCenterQS::postNotificationName(StopPlaybackNotification, this);
    }
}

void AppController::didBecomeActive()
{
    active_ = true;
    QSLogInfo("applicationDidBecomeActive");
    services_.restartDownloads();
    services_.logAppLaunched();
    services_.startCloudSync();
    services_.showLaunchMessage();
}

void AppController::willTerminate()
{
    QSLogInfo("applicationWillTerminate");
}

QString AppController::loggableUrl(const QUrl &url)
{
    return url.toString(QUrl::RemoveUserInfo | QUrl::FullyEncoded);
}

bool AppController::handleOpenURL(const QUrl &url, const QString &sourceApplication)
{
    Q_UNUSED(sourceApplication);
    QSLogInfo("launched with url: %@", loggableUrl(url));
    // Dropbox gets the first chance to claim the link.
    if (services_.dropboxHandleOpenURL(url))
        return true;
    const QString scheme = url.scheme().toLower();
    if (scheme == DebugScheme) {
        // A link can come from anywhere: the settings change only when the user agrees.
        services_.confirm(QStringLiteral("Debug information"),
                          QStringLiteral("A link asks to switch on debugging and set the name and email sent with "
                                         "crash reports. Allow it?"),
                          [this, url] { services_.crashReportHandleOpenURL(url); });
        return true;
    }
    if (scheme == PaidScheme || scheme == FreeScheme) {
        services_.confirm(QStringLiteral("Transfer movies"),
                          QStringLiteral("A link asks to send your local movies to the other edition of the "
                                         "application. Allow it?"),
                          [this, url] { services_.transferHandleOpenURL(url); });
        return true;
    }
    // A link in the application's own scheme is accepted without any action.
    if (scheme == AppScheme)
        return true;
    // Every other link goes to the movie controller, and the method reports it as handled.
    services_.movieControllerHandleURL(url);
    return true;
}

void AppController::performFetch(AppServices::Completion completion)
{
    services_.startBackgroundFetch(std::move(completion));
}

void AppController::handleEventsForBackgroundURLSession(const QString &identifier, std::function<void()> completion)
{
    Q_UNUSED(identifier);
    QSLogInfo("handleEventsForBackgroundURLSession");
    services_.setBackgroundSessionCompletion(std::move(completion));
}

void AppController::didReceiveLocalNotification(const QVariantMap &userInfo, int state)
{
    QSLogInfo("state - %ld", qint64(state));
    // Only state 0 shows the in-app banner.
    if (state != 0)
        return;
    services_.showBanner(userInfo.value(QStringLiteral("title")).toString(),
                         userInfo.value(QStringLiteral("detail")).toString());
}

void AppController::presentLocalNotificationNow(const QString &alertBody, const QVariantMap &userInfo)
{
    // While inactive, the system notifier receives the title and detail, or just the alert body
    // when there is no title.
    if (!active_ && systemNotifier_) {
        const QString title = userInfo.value(QStringLiteral("title")).toString();
        if (title.isEmpty())
            systemNotifier_(alertBody, QString());
        else
            systemNotifier_(title, userInfo.value(QStringLiteral("detail")).toString());
    }
    // The state is 0 when active and 2 otherwise, so the banner appears only while active and a
    // system notification only while inactive.
    didReceiveLocalNotification(userInfo, active_ ? 0 : 2);
}
