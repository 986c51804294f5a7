/*
 * Stands in for the application delegate's services by appending one text entry to calls for each
 * call it receives, adding the argument where there is one. Calls that take callbacks also store
 * them: confirmations in a list, and the fetch and session completions in single fields, for the
 * test to call later. The URL handlers record the URL and answer with a fixed result, except the
 * Dropbox one, which answers dropboxTakes.
 */
#pragma once

#include "screens/AppServices.h"

#include <QList>
#include <QStringList>
#include <QUrl>

// Records every call the application delegate makes, by name (with its argument where it has
// one), in order. The URL takers answer as told; confirmations wait for the test to answer.
class RecordingAppServices final : public AppServices
{
public:
    QStringList calls;
    // The answer to dropboxHandleOpenURL; false unless the test sets it.
    bool dropboxTakes = false;
    struct Confirmation
    {
        QString title;
        QString message;
        // The test calls this to act as the user accepting; nothing here calls it.
        std::function<void()> accepted;
    };
    QList<Confirmation> confirmations;
    QList<QPair<QString, QString>> banners;
    // Only the completion from the latest startBackgroundFetch is kept; an earlier one is
    // replaced.
    Completion fetchCompletion;
    // Likewise only the latest completion is kept.
    std::function<void()> sessionCompletion;

    void applyAppearance() override { calls << QStringLiteral("applyAppearance"); }
    // For example configureLogging(5) records "configureLogging 5".
    void configureLogging(int maxFiles) override { calls << QStringLiteral("configureLogging %1").arg(maxFiles); }
    void createKeyWindow() override { calls << QStringLiteral("createKeyWindow"); }
    void installDrawerRoot() override { calls << QStringLiteral("installDrawerRoot"); }
    void showKeyWindow() override { calls << QStringLiteral("showKeyWindow"); }
    void prepareVideos() override { calls << QStringLiteral("prepareVideos"); }
    void synchronizeStandardSettings() override { calls << QStringLiteral("synchronizeStandardSettings"); }
    void startAnalyticsSession(const QString &apiKey) override { calls << QStringLiteral("startAnalyticsSession ") + apiKey; }
    void startWebAnalyticsSession(const QString &id) override { calls << QStringLiteral("startWebAnalyticsSession ") + id; }
    void startCrashReporting() override { calls << QStringLiteral("startCrashReporting"); }
    void startOpenUriManager(const QString &campaign) override { calls << QStringLiteral("startOpenUriManager ") + campaign; }
    void setUpGroupDefaults(const QString &groupId) override { calls << QStringLiteral("setUpGroupDefaults ") + groupId; }
    void saveRemotes() override { calls << QStringLiteral("saveRemotes"); }
    void setCopyManagerPaused(bool paused) override
    {
        // Records YES or NO instead of the bool's own text.
        calls << (paused ? QStringLiteral("setCopyManagerPaused YES") : QStringLiteral("setCopyManagerPaused NO"));
    }
    void emptyInbox() override { calls << QStringLiteral("emptyInbox"); }
    void startCloudSync() override { calls << QStringLiteral("startCloudSync"); }
    void stopCloudSync() override { calls << QStringLiteral("stopCloudSync"); }
    void wipePasswords() override { calls << QStringLiteral("wipePasswords"); }
    void showRemotesList() override { calls << QStringLiteral("showRemotesList"); }
    void restartDownloads() override { calls << QStringLiteral("restartDownloads"); }
    void logAppLaunched() override { calls << QStringLiteral("logAppLaunched"); }
    void showLaunchMessage() override { calls << QStringLiteral("showLaunchMessage"); }
    void showSetup() override { calls << QStringLiteral("showSetup"); }
    bool dropboxHandleOpenURL(const QUrl &url) override
    {
        calls << QStringLiteral("dropbox ") + url.toString();
        return dropboxTakes;
    }
    bool crashReportHandleOpenURL(const QUrl &url) override
    {
        calls << QStringLiteral("crashReport ") + url.toString();
        // Always takes the URL, as do the transfer and movie controller handlers below.
        return true;
    }
    bool transferHandleOpenURL(const QUrl &url) override
    {
        calls << QStringLiteral("transfer ") + url.toString();
        return true;
    }
    bool movieControllerHandleURL(const QUrl &url) override
    {
        calls << QStringLiteral("movieController ") + url.toString();
        return true;
    }
    void confirm(const QString &title, const QString &message, std::function<void()> accepted) override
    {
        calls << QStringLiteral("confirm ") + title;
        // Each call adds a confirmation, so repeated confirmations pile up in order.
        confirmations << Confirmation{title, message, std::move(accepted)};
    }
    void startBackgroundFetch(Completion completion) override
    {
        calls << QStringLiteral("startBackgroundFetch");
        fetchCompletion = std::move(completion);
    }
    void setBackgroundSessionCompletion(std::function<void()> completion) override
    {
        calls << QStringLiteral("setBackgroundSessionCompletion");
        sessionCompletion = std::move(completion);
    }
    void showBanner(const QString &title, const QString &detail) override
    {
        calls << QStringLiteral("showBanner");
        banners << qMakePair(title, detail);
    }
};
