#include "library/downloads/SimpleGDownload.h"

#include "helperlink/HelperRequest.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryFile>
#include <QStringDecoder>

QS_DEFINE_LOGGING(SimpleGDownload, 7)

namespace {

bool isSuccess(int status)
{
    return status >= 200 && status <= 299;
}

// One manager for every fetcher (all on the main thread): fetches one after another keep using
// its open connection to a host instead of each setting up a manager and a connection of its own.
QNetworkAccessManager &sharedManager()
{
    static QPointer<QNetworkAccessManager> manager;
    if (!manager)
        manager = new QNetworkAccessManager(QCoreApplication::instance());
    return *manager;
}

} // namespace

SimpleGDownload::SimpleGDownload(const QUrl &url)
    : url_(url)
{
}

SimpleGDownload::~SimpleGDownload()
{
    stopTimeout();
    dropReply();
}

std::unique_ptr<SimpleGDownload> SimpleGDownload::httpFetcherWithAddress(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return nullptr;
    return std::unique_ptr<SimpleGDownload>(new SimpleGDownload(url));
}

void SimpleGDownload::setTimeout(double seconds)
{
    timeoutSeconds_ = seconds > 0 ? seconds : DefaultTimeoutSeconds;
}

void SimpleGDownload::setMaxRetries(int retries)
{
    maxRetries_ = retries > 0 ? retries : 0;
}

void SimpleGDownload::setUser(const QString &user, const QString &pass)
{
    user_ = user;
    pass_ = pass;
}

QString SimpleGDownload::downloadedDataAsString() const
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(data_);
    return decoder.hasError() ? QString() : text;
}

bool SimpleGDownload::beginFetchWithDelegate(Finished finished, Failed failed)
{
    if (started_)
        return false;
    started_ = true;
    fetching_ = true;
    finished_ = std::move(finished);
    failed_ = std::move(failed);
    sendAttempt({});
    return true;
}

void SimpleGDownload::cancel()
{
    fetching_ = false;
    finished_ = nullptr;
    failed_ = nullptr;
    stopTimeout();
    dropReply();
    file_.reset();
}

void SimpleGDownload::sendAttempt(const QByteArray &authorization)
{
    dropReply();
    data_.clear();
    received_ = 0;
    status_ = 0;
    timedOut_ = false;
    bodyRefused_ = false;
    if (!downloadPath_.isEmpty()) {
        // Each attempt writes a fresh temporary file: a retry never adds to a half-written one.
        file_ = std::make_unique<QTemporaryFile>(downloadPath_ + QStringLiteral(".XXXXXX"));
        // Readable by others, as a file written in place would be (a temporary file is private).
        if (!file_->open() || !file_->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                     QFileDevice::ReadGroup | QFileDevice::ReadOther)) {
            const QString error = file_->errorString();
            file_.reset();
            deliverFailure(qsFormat("unable to write %@: %@", downloadPath_, error));
            return;
        }
    }
    QNetworkRequest request(url_);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // Credentials belong to this origin only: a redirect elsewhere ends the fetch instead.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    if (!authorization.isEmpty())
        request.setRawHeader("Authorization", authorization);
    QNetworkReply *reply = sharedManager().get(request);
    reply_ = reply;
    connect(reply, &QNetworkReply::readyRead, this, &SimpleGDownload::readBody);
    connect(reply, &QNetworkReply::finished, this, &SimpleGDownload::replyFinished);
    // An idle limit, as a request timeout is: data arriving keeps a long transfer alive.
    auto restartTimeout = [this] {
        stopTimeout();
        timeout_ = Scheduler::current().schedule(
            qint64(timeoutSeconds_ * 1000),
            [this] {
                timeout_ = 0;
                timedOut_ = true;
                if (reply_)
                    reply_->abort();
            },
            this);
    };
    connect(reply, &QNetworkReply::downloadProgress, this, restartTimeout);
    restartTimeout();
}

void SimpleGDownload::readBody()
{
    QNetworkReply *reply = reply_;
    if (!reply)
        return;
    status_ = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!isSuccess(status_) || bodyRefused_) {
        // An error page is no file: only its size matters.
        bodyRefused_ = true;
        reply->skip(reply->bytesAvailable());
        return;
    }
    const QByteArray chunk = reply->readAll();
    received_ += chunk.size();
    if (file_) {
        if (file_->write(chunk) != chunk.size())
            bodyRefused_ = true;
    } else {
        data_ += chunk;
    }
}

void SimpleGDownload::replyFinished()
{
    QNetworkReply *reply = reply_;
    if (!reply || !fetching_)
        return;
    stopTimeout();
    readBody();
    status_ = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply->error();
    const QString errorText = reply->errorString();

    if (status_ == 401) {
        QList<QByteArray> challenges;
        for (const auto &header : reply->rawHeaderPairs()) {
            if (header.first.compare("WWW-Authenticate", Qt::CaseInsensitive) == 0)
                challenges.append(header.second);
        }
        requiredAuth_ = !challenges.isEmpty();
        const qsizetype realmAt = challenges.isEmpty() ? -1 : challenges.first().indexOf("realm=\"");
        if (realmAt >= 0) {
            const QByteArray rest = challenges.first().mid(realmAt + 7);
            authenticationRealm_ = QString::fromUtf8(rest.left(rest.indexOf('"')));
        }
        if (!answeredChallenge_ && !pass_.isEmpty() && challengeAllowed()) {
            QByteArray target = url_.path(QUrl::FullyEncoded).toUtf8();
            if (target.isEmpty())
                target = "/";
            if (url_.hasQuery())
                target += '?' + url_.query(QUrl::FullyEncoded).toUtf8();
            const QByteArray authorization = HelperRequest::authorizationFor(challenges, pass_, target);
            if (!authorization.isEmpty()) {
                answeredChallenge_ = true;
                file_.reset();
                sendAttempt(authorization);
                return;
            }
        }
    }
    if (isSuccess(status_) && error == QNetworkReply::NoError && !bodyRefused_) {
        // A connection reset part-way may end the reply with no error: the part is no file.
        if (const std::optional<qint64> stated = statedLength(*reply); stated && received_ < *stated) {
            attemptFailed(qsFormat("connection closed after %lld of %lld bytes", received_, *stated), true);
            return;
        }
        if (file_ && !placeBody()) {
            const QString fileError = file_->errorString();
            file_.reset();
            attemptFailed(qsFormat("unable to write %@: %@", downloadPath_, fileError), false);
            return;
        }
        file_.reset();
        fetching_ = false;
        dropReply();
        Finished done = std::move(finished_);
        failed_ = nullptr;
        if (done)
            done(this, data_);
        else
            QSLogError("no selector for fetcher with success.  %@", url_.toDisplayString(QUrl::RemoveUserInfo));
        return;
    }
    if (timedOut_) {
        attemptFailed(QStringLiteral("timed out"), true);
    } else if (status_ != 0 && !isSuccess(status_)) {
        // Busy or failing servers may answer later; refusals will not change.
        const bool retryable = status_ == 408 || status_ >= 500;
        attemptFailed(qsFormat("HTTP status %d", status_), retryable);
    } else if (error != QNetworkReply::NoError) {
        // No answer, or one cut off part-way (a good status does not make the body whole).
        attemptFailed(errorText, error != QNetworkReply::InsecureRedirectError &&
                                     error != QNetworkReply::ProtocolUnknownError);
    } else {
        attemptFailed(qsFormat("unable to write %@", downloadPath_), false);
    }
}

bool SimpleGDownload::placeBody()
{
    // Renamed into place without waiting for the disk: a body can always be fetched again, and a
    // wait on every file would hold the copy back.
    file_->close();
    if (file_->error() != QFileDevice::NoError)
        return false;
    QFile::remove(downloadPath_);
    if (!QFile::rename(file_->fileName(), downloadPath_))
        return false;
    file_->setAutoRemove(false);
    return true;
}

std::optional<qint64> SimpleGDownload::statedLength(const QNetworkReply &reply)
{
    const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
    // A body decompressed on arrival has a length of its own; only one sent as it is compares.
    const QByteArray encoding = reply.rawHeader("Content-Encoding").trimmed().toLower();
    if (!length.isValid() || !(encoding.isEmpty() || encoding == "identity"))
        return std::nullopt;
    return length.toLongLong();
}

void SimpleGDownload::attemptFailed(const QString &error, bool retryable)
{
    file_.reset();
    dropReply();
    const int limit = maxRetries_ > 0 ? maxRetries_ : DefaultRetries;
    if (retryable && retryCount_ < limit) {
        ++retryCount_;
        QSLogVerbose("about to fire %lu retry", qulonglong(retryCount_));
        // A new attempt may be challenged afresh.
        answeredChallenge_ = false;
        sendAttempt({});
        return;
    }
    deliverFailure(error);
}

void SimpleGDownload::deliverFailure(const QString &error)
{
    fetching_ = false;
    dropReply();
    Failed failed = std::move(failed_);
    finished_ = nullptr;
    if (failed)
        failed(this, error);
    else
        QSLogError("no selector for fetcher with error. %@", url_.toDisplayString(QUrl::RemoveUserInfo));
}

void SimpleGDownload::stopTimeout()
{
    if (timeout_) {
        Scheduler::current().cancel(timeout_);
        timeout_ = 0;
    }
}

void SimpleGDownload::dropReply()
{
    if (QNetworkReply *reply = reply_) {
        reply_ = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

bool SimpleGDownload::challengeAllowed() const
{
    // The answer goes to the address the fetcher was made for, never to where a redirect led.
    return reply_ && reply_->url().host() == url_.host() && reply_->url().port(-1) == url_.port(-1) &&
           reply_->url().scheme() == url_.scheme();
}
