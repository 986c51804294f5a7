#pragma once

#include "platform/Logger.h"
#include "platform/Scheduler.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class QNetworkReply;
class QTemporaryFile;

// Fetches one address over HTTP and reports to the closures given at the start. It answers the
// first authentication challenge (Basic or Digest) of each attempt from its own credential, and
// only for the address's own host and port; a redirect to another origin is not followed. Only a
// 2xx reply succeeds: anything else is an error, never a file. A download path gets the body
// through a temporary file renamed into place on success, written afresh by every attempt. The
// password and the Authorization header are never logged. Main thread only.
class SimpleGDownload final : public QObject
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    using Finished = std::function<void(SimpleGDownload *fetcher, const QByteArray &data)>;
    using Failed = std::function<void(SimpleGDownload *fetcher, const QString &error)>;

    // Default request timeout, and the retries without a limit of our own.
    static constexpr double DefaultTimeoutSeconds = 60.0;
    static constexpr int DefaultRetries = 2;

    ~SimpleGDownload() override;

    // A fetcher for a plain GET of the address; null when it is no http or https address.
    static std::unique_ptr<SimpleGDownload> httpFetcherWithAddress(const QString &address);

    // Starts the fetch; false when one is running or has been run.
    bool beginFetchWithDelegate(Finished finished, Failed failed);
    // Seconds an attempt may take before it counts as a failure.
    void setTimeout(double seconds);
    // Retries after a failed attempt (0 = the fetcher's own limit).
    void setMaxRetries(int retries);
    int maxRetries() const { return maxRetries_; }
    // The credential for challenges; kept for this fetcher only.
    void setUser(const QString &user, const QString &pass);
    QString password() const { return pass_; }
    // Where the body goes; empty keeps it in memory.
    void setDownloadPath(const QString &path) { downloadPath_ = path; }
    QString downloadPath() const { return downloadPath_; }
    // Stops the fetch; no closure runs afterwards.
    void cancel();

    bool isFetching() const { return fetching_; }
    QUrl url() const { return url_; }
    int statusCode() const { return status_; }
    int retryCount() const { return retryCount_; }
    bool requiredAuth() const { return requiredAuth_; }
    QString authenticationRealm() const { return authenticationRealm_; }
    QByteArray downloadedData() const { return data_; }
    // The fetched data as UTF-8 text; null when it is not valid UTF-8.
    QString downloadedDataAsString() const;

private:
    explicit SimpleGDownload(const QUrl &url);
    void sendAttempt(const QByteArray &authorization);
    void readBody();
    // Moves the finished body to the download path; false when it cannot.
    bool placeBody();
    // The body's length as its head gives it, when the body arrives as it was sent; a shorter
    // body was cut off, whatever the reply says.
    static std::optional<qint64> statedLength(const QNetworkReply &reply);
    void replyFinished();
    void attemptFailed(const QString &error, bool retryable);
    void deliverFailure(const QString &error);
    void stopTimeout();
    void dropReply();
    bool challengeAllowed() const;

    QUrl url_;
    QPointer<QNetworkReply> reply_;
    std::unique_ptr<QTemporaryFile> file_; // the attempt's body, removed unless placed
    Finished finished_;
    Failed failed_;
    QString user_;
    QString pass_;
    QString downloadPath_;
    QString authenticationRealm_;
    QByteArray data_;
    qint64 received_ = 0; // the attempt's body bytes taken
    Scheduler::TaskId timeout_ = 0;
    double timeoutSeconds_ = DefaultTimeoutSeconds;
    int maxRetries_ = 0;
    int retryCount_ = 0;
    int status_ = 0;
    bool started_ = false;
    bool fetching_ = false;
    bool answeredChallenge_ = false;
    bool requiredAuth_ = false;
    bool timedOut_ = false;
    bool bodyRefused_ = false;
};
