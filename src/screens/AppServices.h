#pragma once

#include <QString>
#include <QUrl>
#include <functional>

// Everything the application delegate starts, stops or asks, one call per collaborator, so the
// delegate's order and rules can be checked on a recording set. The application installs
// DefaultAppServices; tests install their own. Main thread only.
class AppServices
{
public:
    using Completion = std::function<void(int result)>;

    virtual ~AppServices() = default;

    // ---- launch
    virtual void applyAppearance() = 0;
    virtual void configureLogging(int maxFiles) = 0;
    virtual void createKeyWindow() = 0;
    virtual void installDrawerRoot() = 0;
    virtual void showKeyWindow() = 0;
    virtual void prepareVideos() = 0;
    virtual void synchronizeStandardSettings() = 0;
    virtual void startAnalyticsSession(const QString &apiKey) = 0;
    virtual void startWebAnalyticsSession(const QString &propertyId) = 0;
    virtual void startCrashReporting() = 0;
    virtual void startOpenUriManager(const QString &campaign) = 0;
    virtual void setUpGroupDefaults(const QString &groupId) = 0;

    // ---- life cycle
    virtual void saveRemotes() = 0;
    virtual void setCopyManagerPaused(bool paused) = 0;
    virtual void emptyInbox() = 0;
    virtual void startCloudSync() = 0;
    virtual void stopCloudSync() = 0;
    virtual void wipePasswords() = 0;
    virtual void showRemotesList() = 0;
    virtual void restartDownloads() = 0;
    virtual void logAppLaunched() = 0;
    virtual void showLaunchMessage() = 0;
    virtual void showSetup() = 0;

    // ---- URL takers; each answers whether it took the URL
    virtual bool dropboxHandleOpenURL(const QUrl &url) = 0;
    virtual bool crashReportHandleOpenURL(const QUrl &url) = 0;
    virtual bool transferHandleOpenURL(const QUrl &url) = 0;
    virtual bool movieControllerHandleURL(const QUrl &url) = 0;
    // Asks the user; accepted runs only on "OK".
    virtual void confirm(const QString &title, const QString &message, std::function<void()> accepted) = 0;

    // ---- background work and notices
    virtual void startBackgroundFetch(Completion completion) = 0;
    virtual void setBackgroundSessionCompletion(std::function<void()> completion) = 0;
    virtual void showBanner(const QString &title, const QString &detail) = 0;
};
