#pragma once

#include "platform/Logger.h"
#include "platform/Scheduler.h"
#include "platform/ui/Screen.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <memory>

class InterstitialAd;
class PrerollVideoSource;
class VideoNetwork;

// Plays one full-screen video advert on request, trying the pre-roll, the video network and the
// interstitial in that order until one shows a video. Each request is an attempt with a tracking
// tag; its start and end are announced by notification (the player pauses and resumes around
// them) and its end is reported to analytics, exactly once. Callbacks of a source the attempt has
// left behind are ignored. Application-wide; main thread only.
class QSVideoAd final : public QObject
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    static inline const QString StartingVideoAttemptNotification = QStringLiteral("QSNotificationStartingVideoAttempt");
    static inline const QString EndingVideoAttemptNotification = QStringLiteral("QSNotificationEndingVideoAttempt");
    static inline const QString TrackingTagKey = QStringLiteral("trackingTag");
    static inline const QString VideoDidDisplayKey = QStringLiteral("QSVideoDidDisplayKey");
    static inline const QString VideoAdvertShowtimeKey = QStringLiteral("QSVideoAdvertShowtime");
    // How long the video network has to announce its advert.
    static constexpr qint64 videoNetworkGraceMs = 1000;

    // Sent once, shortly after launch: starts the video network and makes the shared instance.
    static void prepareVideos();
    static QSVideoAd &sharedInstance();
    // The three sources; before the shared instance is made (null: the shipped one of that kind).
    static void setSources(std::shared_ptr<PrerollVideoSource> preroll, std::shared_ptr<VideoNetwork> network,
                           std::shared_ptr<InterstitialAd> interstitial);
    // Test-only: the next sharedInstance() is made afresh, with the shipped sources.
    static void resetForTesting();

    bool videoNetworkAdShowing() const { return videoNetworkAdShowing_; }
    int currentAttemptType() const { return currentAttemptType_; }
    Screen *viewController() const { return viewController_; }
    bool isAttemptLive() const { return attemptLive_; }
    QDateTime lastVideoShown() const { return lastVideoShown_; }
    QString trackingTag() const { return trackingTag_; }

    void playVideoFromViewController(Screen *screen, const QString &trackingTag);
    bool videoHasShownInSeconds(double seconds) const;

    void tryNextVideoProvider();
    void showIAdVideo();
    void showVideoNetworkAd();
    void showInterstitialAd();
    void videoDisplayed();
    void sendStartingAttemptNotification();
    void sendEndingAttemptNotificationWithVideoDisplayed(bool displayed);

private:
    QSVideoAd();
    ~QSVideoAd() override;
    // Whether a callback of that source still belongs to the live attempt.
    bool isCurrent(quint64 attempt, int source) const;
    void startVideoNetwork();

    bool videoNetworkAdShowing_ = false;
    int currentAttemptType_ = 0;
    QPointer<Screen> viewController_;
    QDateTime lastVideoShown_;
    QString trackingTag_;
    bool attemptLive_ = false;
    quint64 attemptSerial_ = 0;
    Scheduler::TaskId networkCheck_ = 0;
    std::shared_ptr<PrerollVideoSource> preroll_;
    std::shared_ptr<VideoNetwork> network_;
    std::shared_ptr<InterstitialAd> interstitialController_;
};
