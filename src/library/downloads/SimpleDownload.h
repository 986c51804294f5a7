#pragma once

#include "platform/Logger.h"
#include "platform/Scheduler.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class SimpleDownloadDelegate;

// Fetches one address into memory and tells its delegate whether that worked; a failed connection
// is tried again up to maxRetries times. It answers one Digest challenge per fetch with its user
// and password (then forgets the password) and keeps an accepted login for the session, which
// later downloads of the same protection space use when useCachedCredential is on; a challenge is
// answered only for the address's own origin, and the password is never logged. Only a 2xx reply
// succeeds. While it runs it keeps itself alive, so a caller may let go of it. Main thread only.
// Nothing in the application uses it yet.
class SimpleDownload final : public QObject, public std::enable_shared_from_this<SimpleDownload>
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    // Seconds without progress before an attempt counts as a failed connection, when timeout is 0.
    static constexpr int DefaultTimeoutSeconds = 5;

    // A download made for its delegate (not owned: it outlives the download or cancels it first).
    static std::shared_ptr<SimpleDownload> initWithDelegate(SimpleDownloadDelegate *delegate);
    ~SimpleDownload() override;

    // Starts fetching the address; false when it is no http or https address or a fetch runs.
    bool downloadAddress(const QString &address);
    // Stops the fetch without telling the delegate.
    void cancel();
    // The data as UTF-8 text; null when it is not valid UTF-8.
    QString downloadedDataAsString() const;
    // Forgets every login kept for the session.
    static void clearCredentialsCache();

    SimpleDownloadDelegate *delegate() const { return delegate_; }
    void setDelegate(SimpleDownloadDelegate *delegate) { delegate_ = delegate; }
    bool finished() const { return finished_; }
    // The server asked for a Digest login; it was refused or could not be given.
    bool requiredAuth() const { return requiredAuth_; }
    bool failedAuth() const { return failedAuth_; }
    bool useCachedCredential() const { return useCachedCredential_; }
    void setUseCachedCredential(bool use) { useCachedCredential_ = use; }
    int maxRetries() const { return maxRetries_; }
    void setMaxRetries(int retries) { maxRetries_ = retries; }
    QString addressString() const { return addressString_; }
    // The last reply's HTTP status; 0 before one arrived.
    int status() const { return status_; }
    // The last failed connection's error; empty when none failed.
    QString error() const { return error_; }
    QString user() const { return user_; }
    void setUser(const QString &user) { user_ = user; }
    QString pass() const { return pass_; }
    void setPass(const QString &pass) { pass_ = pass; }
    QVariant userData() const { return userData_; }
    void setUserData(const QVariant &data) { userData_ = data; }
    int timeout() const { return timeout_; }
    void setTimeout(int seconds) { timeout_ = seconds; }
    QByteArray downloadData() const { return downloadData_; }

private:
    explicit SimpleDownload(SimpleDownloadDelegate *delegate);
    void startConnection(const QUrl &url, const QByteArray &authorization);
    void restartTimeout();
    void replyFinished();
    // The Authorization answering a 401 reply, or empty when it is not answered.
    QByteArray answerChallenge(QNetworkReply *reply);
    void connectionFailed(const QString &error);
    void complete(bool success);
    void dropConnection();
    QString protectionSpace(const QByteArray &realm) const;

    SimpleDownloadDelegate *delegate_ = nullptr;
    std::shared_ptr<SimpleDownload> self_; // set while a fetch runs
    QNetworkAccessManager *manager_ = nullptr;
    QPointer<QNetworkReply> connection_;
    Scheduler::TaskId timeoutTask_ = 0;
    bool timedOut_ = false;
    QUrl url_;
    bool finished_ = false;
    bool requiredAuth_ = false;
    bool failedAuth_ = false;
    bool useCachedCredential_ = true;
    bool answeredChallenge_ = false;
    QString answeredSpace_; // the protection space of the login sent, kept when it is accepted
    QString answeredPass_;
    int maxRetries_ = 0;
    QString addressString_;
    int status_ = 0;
    QString error_;
    QString user_;
    QString pass_;
    QVariant userData_;
    int timeout_ = 0;
    QByteArray downloadData_;
};
