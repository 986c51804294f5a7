/*
 * Declares the concrete service implementation, whose overrides forward to the components that own
 * the work. It also declares a Hooks struct of closures that start-up fills in for work this class
 * cannot reach itself. setHooks replaces the whole set at once, while hooks() returns a mutable
 * reference so single closures can be set later. An empty closure means the feature is not
 * available: void hooks log and return, the Dropbox handler returns false and a missing keyWindow
 * gives a null view.
 */
#pragma once

#include "platform/Logger.h"
#include "screens/AppServices.h"

#include <functional>

// The application's own services: each call goes to the component that owns the work. The
// window, the drawer root and the screens and services later issues add are closures the
// start-up installs; one not installed yet logs and does nothing. Main thread only.
class DefaultAppServices final : public AppServices
{
    QS_DECLARE_LOGGING
public:
    struct Hooks
    {
        std::function<void()> createKeyWindow;
        std::function<void()> installDrawerRoot;
        std::function<void()> showKeyWindow;
        std::function<void()> showRemotesList;
        std::function<void()> showSetup;
        std::function<void()> prepareVideos;
        // Takes the paused flag; setCopyManagerPaused calls it directly rather than through run.
        std::function<void(bool)> setCopyManagerPaused;
        std::function<void()> restartCopyManager;
        // Returns whether the URL was handled; if left empty, dropboxHandleOpenURL answers false.
        std::function<bool(const QUrl &)> dropboxHandleOpenURL;
        // Supplies the view the launch message is shown from; if left empty, null is passed.
        std::function<QWidget *()> keyWindow;
    };

    // Replaces every closure, so any field left empty in the argument clears an earlier one.
    void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }
    Hooks &hooks() { return hooks_; }

    void applyAppearance() override;
    void configureLogging(int maxFiles) override;
    void createKeyWindow() override;
    void installDrawerRoot() override;
    void showKeyWindow() override;
    void prepareVideos() override;
    void synchronizeStandardSettings() override;
    void startAnalyticsSession(const QString &apiKey) override;
    void startWebAnalyticsSession(const QString &propertyId) override;
    void startCrashReporting() override;
    void startOpenUriManager(const QString &campaign) override;
    void setUpGroupDefaults(const QString &groupId) override;

    void saveRemotes() override;
    void setCopyManagerPaused(bool paused) override;
    void emptyInbox() override;
    void startCloudSync() override;
    void stopCloudSync() override;
    void wipePasswords() override;
    void showRemotesList() override;
    void restartDownloads() override;
    void logAppLaunched() override;
    void showLaunchMessage() override;
    void showSetup() override;

    bool dropboxHandleOpenURL(const QUrl &url) override;
    bool crashReportHandleOpenURL(const QUrl &url) override;
    bool transferHandleOpenURL(const QUrl &url) override;
    bool movieControllerHandleURL(const QUrl &url) override;
    void confirm(const QString &title, const QString &message, std::function<void()> accepted) override;

    void startBackgroundFetch(Completion completion) override;
    void setBackgroundSessionCompletion(std::function<void()> completion) override;
    void showBanner(const QString &title, const QString &detail) override;

private:
    void run(const std::function<void()> &hook, const char *what);

    Hooks hooks_;
};
