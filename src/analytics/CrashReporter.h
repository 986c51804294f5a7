#pragma once

#include "analytics/JsonPoster.h"
#include "platform/Logger.h"

#include <QObject>
#include <QString>
#include <QStringList>

// Our crash reporter: once started, a crash leaves one report in the reports folder
// (CrashHandler, with the last log lines of CrashLogRing, which the logging set-up feeds), and the
// reports earlier runs left are sent to the endpoint of the standard setting
// "QSCrashReportEndpoint" (empty by default: they stay on the device). Before each report it
// reads the opt-out again. Main thread only.
//
// Each report is one request: {"apiKey", "userName", "userEmail" (null when unset), "file" (the
// report's file name), "report" (its text)}; one the endpoint accepted (2xx) is deleted.
class CrashReporter final : public QObject
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    static constexpr const char *EndpointSetting = "QSCrashReportEndpoint";

    static CrashReporter &sharedInstance();
    // Test-only: removes the handlers and the log sink and forgets key and user.
    static void resetForTesting();

    // Installs the handlers and the log sink, then sends what earlier runs left. Once per process:
    // a second start only changes the key.
    void start(const QString &apiKey);
    bool isStarted() const { return started_; }
    QString apiKey() const { return apiKey_; }

    void setUserName(const QString &name) { userName_ = name; }
    QString userName() const { return userName_; }
    void setUserEmail(const QString &email) { userEmail_ = email; }
    QString userEmail() const { return userEmail_; }

    // Sends the waiting reports one after another, when an endpoint is set and statistics are
    // allowed; stops at the first failure. False when nothing was started (or sending already runs).
    bool sendPendingReports();

    // The reporter's test crash.
    static void crash();

Q_SIGNALS:
    // After a sendPendingReports() run has ended.
    void sendingFinished();

private:
    CrashReporter() = default;
    static QUrl endpoint();
    void sendNext(QStringList remaining);

    JsonPoster poster_;
    bool started_ = false;
    bool sending_ = false;
    QString apiKey_;
    QString userName_;
    QString userEmail_;
};
