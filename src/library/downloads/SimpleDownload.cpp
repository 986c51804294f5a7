/*
 * Fetches one http or https address into memory with Qt's network manager and answers a Digest
 * challenge once per connection. downloadAddress holds a shared_ptr to itself in self_ and starts
 * a connection. replyFinished then does one of three things: it resends with an Authorization from
 * answerChallenge, retries through connectionFailed, or ends in complete, which tells the delegate
 * and lets self_ go on a later loop turn. A scheduled idle timeout, restarted on each progress
 * signal, aborts the reply, and that counts as a failed connection. Accepted logins live in a
 * static table keyed by protection space and shared by every download during the run.
 */
#include "library/downloads/SimpleDownload.h"

#include "helperlink/HelperRequest.h"
#include "library/downloads/SimpleDownloadDelegate.h"

#include <QCoreApplication>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>

QS_DEFINE_LOGGING(SimpleDownload, 7)

namespace {

// A user and password pair; an empty pass means no login is available.
struct Credential
{
    QString user;
    QString pass;
};

// Logins accepted during this run, by protection space; kept in memory only.
QHash<QString, Credential> &sessionCredentials()
{
    // A function-local static, made on first use and shared by every SimpleDownload in the
    // process.
    static QHash<QString, Credential> credentials;
    return credentials;
}

bool isSuccess(int status)
{
    return status >= 200 && status <= 299;
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme() == b.scheme() && a.host() == b.host() && a.port(-1) == b.port(-1);
}

QByteArray pathAndQuery(const QUrl &url)
{
    QByteArray target = url.path(QUrl::FullyEncoded).toUtf8();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toUtf8();
    return target;
}

// Lets the download go on the next turn of the loop, never inside a call of its own reply.
void releaseLater(std::shared_ptr<SimpleDownload> download)
{
    // The lambda's captured copy holds the reference until the queued call has run and the lambda
    // is destroyed.
    if (download)
        QMetaObject::invokeMethod(QCoreApplication::instance(), [held = std::move(download)] {}, Qt::QueuedConnection);
}

} // namespace

SimpleDownload::SimpleDownload(SimpleDownloadDelegate *delegate)
    : delegate_(delegate)
{
}

SimpleDownload::~SimpleDownload()
{
    if (timeoutTask_)
        Scheduler::current().cancel(timeoutTask_);
    dropConnection();
}

// Uses new because the constructor is private; the object must live in a shared_ptr for
// shared_from_this in downloadAddress.
std::shared_ptr<SimpleDownload> SimpleDownload::initWithDelegate(SimpleDownloadDelegate *delegate)
{
    return std::shared_ptr<SimpleDownload>(new SimpleDownload(delegate));
}

bool SimpleDownload::downloadAddress(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // A set self_ means a fetch is running, so a second start is refused; a missing host rejects
    // an address such as "http:foo".
    if (self_ || !url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    // Every outcome field is reset, so a reused download reports only this fetch.
    url_ = url;
    addressString_ = address;
    finished_ = false;
    requiredAuth_ = false;
    failedAuth_ = false;
    answeredChallenge_ = false;
    status_ = 0;
    error_.clear();
    self_ = shared_from_this();
    startConnection(url_, {});
    return true;
}

void SimpleDownload::cancel()
{
    // The reply is disconnected before self_ is let go, so replyFinished never runs and the
    // delegate hears nothing.
    dropConnection();
    releaseLater(std::move(self_));
}

QString SimpleDownload::downloadedDataAsString() const
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(downloadData_);
    // Invalid UTF-8 anywhere yields a null QString rather than text with replacement characters.
    return decoder.hasError() ? QString() : text;
}

void SimpleDownload::clearCredentialsCache()
{
    QHash<QString, Credential> &credentials = sessionCredentials();
    for (auto it = credentials.cbegin(); it != credentials.cend(); ++it)
        QSLogInfo("cred to be removed: %@", it->user + QStringLiteral(" for ") + it.key());
    credentials.clear();
}

void SimpleDownload::startConnection(const QUrl &url, const QByteArray &authorization)
{
    dropConnection();
    // Each connection starts with empty data, so a resend after a 401 drops the challenge page's
    // body.
    downloadData_.clear();
    timedOut_ = false;
    // Made once and parented to this, so it is deleted with the download.
    if (!manager_)
        manager_ = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    // The cache is neither read nor written, so every fetch goes to the server.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Logins come only from this download, never from the manager's memory.
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    // A login goes to the origin that asked for it, never on through a redirect.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         authorization.isEmpty() ? QNetworkRequest::NoLessSafeRedirectPolicy
                                                 : QNetworkRequest::SameOriginRedirectPolicy);
    if (!authorization.isEmpty())
        request.setRawHeader("Authorization", authorization);
    QNetworkReply *reply = manager_->get(request);
    connection_ = reply;
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        status_ = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status_ >= 400)
            QSLogError("download status %ld - %@", qint64(status_), addressString_);
        else if (status_ >= 300)
            QSLogInfo("download status %ld - %@", qint64(status_), addressString_);
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] { downloadData_ += reply->readAll(); });
    connect(reply, &QNetworkReply::downloadProgress, this, &SimpleDownload::restartTimeout);
    connect(reply, &QNetworkReply::finished, this, &SimpleDownload::replyFinished);
    restartTimeout();
}

void SimpleDownload::restartTimeout()
{
    // An idle limit, as the platform's request timeout is: data arriving keeps a transfer alive.
    if (timeoutTask_)
        Scheduler::current().cancel(timeoutTask_);
    // A timeout of 0 or less uses DefaultTimeoutSeconds (5); setTimeout(30) schedules a 30000 ms
    // task.
    const int seconds = timeout_ > 0 ? timeout_ : DefaultTimeoutSeconds;
    timeoutTask_ = Scheduler::current().schedule(
        qint64(seconds) * 1000,
        [this] {
            timeoutTask_ = 0;
            // Set before the abort, because the aborted reply finishes and replyFinished reads
            // timedOut_ to report "timed out".
            timedOut_ = true;
            if (connection_)
                connection_->abort();
        },
        this);
}

void SimpleDownload::replyFinished()
{
    QNetworkReply *reply = connection_;
    // Null once dropConnection has let the reply go, so a late finished signal does nothing.
    if (!reply)
        return;
    if (timeoutTask_) {
        Scheduler::current().cancel(timeoutTask_);
        timeoutTask_ = 0;
    }
    downloadData_ += reply->readAll();
    status_ = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A 401 gets one resend to the reply's URL, which may be a redirect target; answerChallenge
    // gives nothing for another origin.
    if (status_ == 401) {
        const QByteArray authorization = answerChallenge(reply);
        if (!authorization.isEmpty()) {
            startConnection(reply->url(), authorization);
            return;
        }
    }
    // An error status is the server's answer; anything else that went wrong is the connection's.
    const bool answered = status_ != 0 && !isSuccess(status_);
    if (timedOut_ || (!answered && reply->error() != QNetworkReply::NoError)) {
        connectionFailed(timedOut_ ? QStringLiteral("timed out") : reply->errorString());
        return;
    }
    complete(isSuccess(status_));
}

QByteArray SimpleDownload::answerChallenge(QNetworkReply *reply)
{
    QList<QByteArray> challenges;
    // Every WWW-Authenticate header is gathered, since a server may offer several schemes.
    for (const auto &header : reply->rawHeaderPairs()) {
        if (header.first.compare("WWW-Authenticate", Qt::CaseInsensitive) == 0)
            challenges.append(header.second);
    }
    const std::optional<QByteArray> realm = HelperRequest::digestRealm(challenges);
    // Without a realm the 401 is left as a plain failure and requiredAuth stays false.
    if (!realm)
        return {};
    requiredAuth_ = true;
    QHash<QString, Credential> &credentials = sessionCredentials();
    if (answeredChallenge_) {
        // A second challenge: the login was refused, and is not kept.
        failedAuth_ = true;
        // Removed only when the entry still holds the password that was sent, so a different login
        // stored meanwhile survives.
        if (credentials.value(answeredSpace_).pass == answeredPass_)
            credentials.remove(answeredSpace_);
        return {};
    }
    // Keyed by the original address's origin, not by where a redirect led.
    const QString space = protectionSpace(*realm);
    Credential login{user_, pass_};
    // The download's own password comes first; the session table supplies one only when that is
    // empty and caching is on.
    if (login.pass.isEmpty() && useCachedCredential_)
        login = credentials.value(space);
    const QByteArray authorization =
        login.pass.isEmpty() || !sameOrigin(reply->url(), url_)
            ? QByteArray()
            : HelperRequest::authorizationFor(challenges, login.pass, pathAndQuery(reply->url()), 1, login.user);
    // Only a Digest login is given (one this side cannot compute, such as another algorithm's, is not).
    if (!authorization.startsWith("Digest ")) {
        failedAuth_ = true;
        return {};
    }
    answeredChallenge_ = true;
    answeredSpace_ = space;
    answeredPass_ = login.pass;
    // Used once: a later challenge of this fetch is a refusal.
    pass_.clear();
    // Stored before the server accepts it; a refusal on the next challenge removes it again.
    if (useCachedCredential_)
        credentials.insert(space, login);
    return authorization;
}

void SimpleDownload::connectionFailed(const QString &error)
{
    QSLogError("failed connection with error: %@", error);
    error_ = error;
    dropConnection();
    // Each failed connection uses up one retry and lowers maxRetries_ itself: with 2, three
    // connections are made before complete(false).
    if (maxRetries_ > 0) {
        --maxRetries_;
        QSLogInfo("retry counts %ld for %@", qint64(maxRetries_), addressString_);
        // A new connection may be challenged afresh.
        answeredChallenge_ = false;
        // Retries go to the original address with no login; pass_ was cleared after use, so only a
        // cached login can answer a new challenge.
        startConnection(url_, {});
        return;
    }
    complete(false);
}

void SimpleDownload::complete(bool success)
{
    // Set before the delegate runs, so finished() already reads true inside downloadFinished.
    finished_ = true;
    dropConnection();
    if (!success)
        QSLogError("failed: %@", addressString_);
    // Held until the delegate has been told, which may let go of the download.
    std::shared_ptr<SimpleDownload> held = std::move(self_);
    if (delegate_)
        delegate_->downloadFinished(this, success);
    releaseLater(std::move(held));
}

void SimpleDownload::dropConnection()
{
    if (timeoutTask_) {
        Scheduler::current().cancel(timeoutTask_);
        timeoutTask_ = 0;
    }
    if (QNetworkReply *reply = connection_) {
        connection_ = nullptr;
        // Disconnected before the abort, since aborting emits finished and would re-enter
        // replyFinished; deleteLater because the reply may be sending the current signal.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

QString SimpleDownload::protectionSpace(const QByteArray &realm) const
{
    return url_.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
               .toString()
        + QStringLiteral(" \"") + QString::fromUtf8(realm) + QLatin1Char('"');
}
