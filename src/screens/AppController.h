#pragma once

#include "platform/AppLifecycleDelegate.h"
#include "library/downloads/LocalNotificationService.h"
#include "platform/Logger.h"
#include "screens/AppServices.h"
#include "screens/RatingPrompt.h"

#include <QObject>
#include <QUrl>
#include <QVariantMap>
#include <functional>

// The application delegate: starts the process-wide services in a fixed order, reacts to the
// life-cycle changes, routes every URL handed to the application to the first component that
// takes it, and passes background work and local notifications on to their owners. Everything
// it starts or asks goes through AppServices. It also posts local notifications for other layers:
// a banner while active, the desktop's own notice otherwise. Main thread only.
class AppController final : public QObject, public AppLifecycleDelegate, public LocalNotificationService
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    static inline const QString BackgroundDateKey = QStringLiteral("QSDateAppWentToBackground");
    static inline const QString SavePasswordsKey = QStringLiteral("QSSavePasswords");
    static inline const QString RequireTouchIdKey = QStringLiteral("QSRequireTouchIdAuth");
    static inline const QString SetupHelperNotification = QStringLiteral("qs_setuphelper");
    static inline const QString StopPlaybackNotification = QStringLiteral("QSNotifRequestStopMoviePlayback");
    static inline const QString SuccessfulMovieNotification = QStringLiteral("QS_MoviePlayerSuccesfulMovie");
    static inline const QString AppScheme = QStringLiteral("reelcast");
    static inline const QString DebugScheme = QStringLiteral("reelcastdebug");
    static inline const QString PaidScheme = QStringLiteral("reelcastpaid");
    static inline const QString FreeScheme = QStringLiteral("reelcastfree");
    static inline const QString Campaign = QStringLiteral("appReelcast");
    static inline const QString GroupId = QStringLiteral("group.QuellmoorSoftware.ReelcastGroup");
    static inline const QString RatingAppId = QStringLiteral("364528791");
    static constexpr int SignificantEventsUntilPrompt = 3;
    static constexpr qint64 PasswordWipeSeconds = 60;
    static constexpr qint64 ReauthSeconds = 3600;
    static constexpr qint64 PrepareVideosDelayMs = 1000;
    static constexpr double BannerSeconds = 5.0;

    // Registers the standard and synced defaults, then stores the default gesture table when
    // the synced store holds none. Runs before anything reads a setting.
    static void initialize();

    // The services are not owned and must outlive the delegate.
    explicit AppController(AppServices &services, QObject *parent = nullptr);
    ~AppController() override;

    // Steps 1-15 of the launch; always true.
    bool didFinishLaunching();
    void willResignActive() override;
    void didEnterBackground() override;
    void willEnterForeground() override;
    void didBecomeActive() override;
    void willTerminate() override;
    void didReceiveMemoryWarning() {}

    // Every URL handed to the application. First taker wins; always true.
    bool handleOpenURL(const QUrl &url, const QString &sourceApplication = {});
    void performFetch(AppServices::Completion completion);
    void handleEventsForBackgroundURLSession(const QString &identifier, std::function<void()> completion);
    // state: 0 active, 1 inactive, 2 background (the platform's application states).
    void didReceiveLocalNotification(const QVariantMap &userInfo, int state);

    // A local notification posted now: a banner with the user info's "title" and "detail" while
    // active, else the desktop's notice (the detail under the title, or the alert body alone).
    void presentLocalNotificationNow(const QString &alertBody, const QVariantMap &userInfo) override;
    // The desktop's notice; none installed posts nothing.
    void setSystemNotifier(std::function<void(const QString &, const QString &)> notifier)
    {
        systemNotifier_ = std::move(notifier);
    }
    bool isActive() const { return active_; }

    void registerForWebPageNotifications();
    void initialiseRatingPrompt();
    void doCorvaneSetup();
    RatingPrompt &ratingPrompt() { return rating_; }

    // The address without user and password, as it may be logged.
    static QString loggableUrl(const QUrl &url);

private:
    double secondsSinceBackground() const;

    AppServices &services_;
    RatingPrompt rating_;
    std::function<void(const QString &, const QString &)> systemNotifier_;
    bool active_ = false;
};
