/*
 * Runs one GET to a helper host, answers its Basic or Digest challenge, and turns the reply into a
 * success value or an Error. start() queues the request with the shared HelperRequestManager,
 * which later calls send(). send() arms the timeout, answers the host's last noted challenge up
 * front and calls sendOnce(). replyFinished() then either retries once with an answer to a fresh
 * challenge, or classifies the status and body. The manager keeps challenges and nonce counts per
 * host key, so requests to one host share them. Every outcome goes through finish(), which runs
 * one closure, emits done so the manager frees the slot, and schedules the object's deletion.
 */
#include "helperlink/HelperRequest.h"

#include "helperlink/HelperRequestManager.h"
#include "foundation/NSStringQS.h"
#include "platform/MainThread.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThreadPool>

QS_DEFINE_LOGGING(HelperRequest, 7)

namespace {

// One parsed challenge: the scheme lowercased, and its parameters keyed by lowercased name, with
// surrounding quotes and backslash escapes already removed.
struct Challenge
{
    QByteArray scheme;
    QHash<QByteArray, QByteArray> params;
};

// "Basic realm=\"x\", Digest realm=\"y\", nonce=\"z\"" → one entry per scheme.
QList<Challenge> parseChallenges(const QByteArray &header)
{
    QList<Challenge> result;
    qsizetype i = 0;
    const qsizetype n = header.size();
    // Spaces, tabs and commas all count as separators, so a comma between two schemes and a comma
    // between two parameters are handled alike.
    auto skip = [&] {
        while (i < n && (header[i] == ' ' || header[i] == ',' || header[i] == '\t'))
            ++i;
    };
    while (true) {
        skip();
        if (i >= n)
            break;
        // A token runs up to a space, '=' or ','; whether '=' follows decides if it is a parameter
        // name or a new scheme.
        const qsizetype start = i;
        while (i < n && header[i] != ' ' && header[i] != '=' && header[i] != ',')
            ++i;
        const QByteArray token = header.mid(start, i - start);
        while (i < n && header[i] == ' ')
            ++i;
        // Trace for `Digest realm="y"`: "Digest" has no '=' after it, so it opens a new scheme
        // "digest"; "realm" is followed by '=', so the quoted "y" becomes params["realm"] of that
        // scheme.
        if (i < n && header[i] == '=') {
            ++i;
            while (i < n && header[i] == ' ')
                ++i;
            QByteArray value;
            if (i < n && header[i] == '"') {
                ++i;
                while (i < n && header[i] != '"') {
                    // A backslash keeps the next byte as it is, so \" inside a quoted value does
                    // not end it.
                    if (header[i] == '\\' && i + 1 < n)
                        ++i;
                    value += header[i++];
                }
                // Steps over the closing quote; an unterminated quote leaves i past n, and the
                // next skip() ends the loop.
                ++i;
            } else {
                const qsizetype valueStart = i;
                while (i < n && header[i] != ',' && header[i] != ' ')
                    ++i;
                value = header.mid(valueStart, i - valueStart);
            }
            // A parameter that comes before any scheme has nothing to attach to and is dropped.
            if (!result.isEmpty())
                result.last().params.insert(token.toLower(), value);
        } else if (!token.isEmpty()) {
            result.append({token.toLower(), {}});
        }
    }
    return result;
}

// 32 lowercase hex digits, the form Digest hashes are compared in.
QByteArray md5Hex(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex();
}

// Used only by description(); the empty fallback covers values outside the enumerators.
QString errorName(HelperRequest::Error error)
{
    switch (error) {
    case HelperRequest::Error::None: return QStringLiteral("none");
    case HelperRequest::Error::Cancelled: return QStringLiteral("cancelled");
    case HelperRequest::Error::TimedOut: return QStringLiteral("timed out");
    case HelperRequest::Error::Transport: return QStringLiteral("transport error");
    case HelperRequest::Error::HttpStatus: return QStringLiteral("bad status");
    case HelperRequest::Error::BadBody: return QStringLiteral("reply not JSON");
    }
    return {};
}

} // namespace

HelperRequest::HelperRequest(const QUrl &url, const QString &password, int type, Success success, Failure failure)
    : url_(url)
    , password_(password)
    , type_(type)
    , success_(std::move(success))
    , failure_(std::move(failure))
{
}

// A request deleted before finishing still leaves its host's queue and gives back its slot, and
// release() also posts the start of the next waiting request. The pending timeout is cancelled so
// it cannot fire on a deleted object. The reply is disconnected before abort(), so abort's
// finished signal cannot reach replyFinished() during destruction.
HelperRequest::~HelperRequest()
{
    if (!finished_) {
        HelperRequestManager::sharedManager().remove(this);
        HelperRequestManager::sharedManager().release(this);
    }
    if (timeout_)
        Scheduler::current().cancel(timeout_);
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
    }
}

QString HelperRequest::hostKey() const
{
    return url_.host().toLower() + QLatin1Char(':') + QString::number(url_.port(80));
}

void HelperRequest::start()
{
    // Makes a repeated start, or a start after cancel, a no-op, so the request never enters the
    // queue twice.
    if (started_ || finished_)
        return;
    started_ = true;
    HelperRequestManager::sharedManager().enqueue(this);
}

void HelperRequest::cancel()
{
    if (finished_)
        return;
    // Only takes a not-yet-sent request out of the queue; a running one keeps its slot until
    // finish() emits done and release() runs.
    HelperRequestManager::sharedManager().remove(this);
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
        reply_ = nullptr;
    }
    // Marked at once so that a second cancel or a late reply does nothing; the closure runs
    // from the event loop, never inside the caller's loop over its requests.
    finished_ = true;
    error_ = Error::Cancelled;
    errorString_ = QStringLiteral("cancelled");
    QMetaObject::invokeMethod(
        this, [this] { finish(Error::Cancelled, errorString_); }, Qt::QueuedConnection);
}

QByteArray HelperRequest::responseHeader(const QByteArray &name) const
{
    // The first header matching case-insensitively wins; an absent header and an empty one both
    // give an empty array.
    for (const auto &header : headers_) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return {};
}

QString HelperRequest::description() const
{
    // RemoveUserInfo keeps any user name or password in the URL out of the text, and the status is
    // added only once a reply set it.
    QString text = QStringLiteral("GET ") + url_.toString(QUrl::RemoveUserInfo);
    if (httpStatus_)
        text += QStringLiteral(" → ") + QString::number(httpStatus_);
    if (error_ != Error::None)
        text += QStringLiteral(", ") + errorName(error_) + QStringLiteral(" (") + errorString_ + QLatin1Char(')');
    return text;
}

void HelperRequest::send(QNetworkAccessManager *manager)
{
    if (finished_)
        return;
    // manager_ is a QPointer, so a deleted network manager shows up as null in sendOnce().
    manager_ = manager;
    sent_ = true;
    // The 7000 ms count from the first send and also cover the one retry after a 401.
    timeout_ = Scheduler::current().schedule(TimeoutMs, [this] { timeoutFired(); }, this);
    // Up front, the request answers the challenge its host last sent; a refusal still gets its
    // own fresh challenge answered once.
    QByteArray authorization;
    if (!password_.isEmpty()) {
        auto &shared = HelperRequestManager::sharedManager();
        // nextNonceCount() counts up on every answer: after noteChallenges() reset it to 0, the
        // first answer sends nc 1, the next nc 2.
        const QList<QByteArray> challenges = shared.challengesFor(hostKey());
        if (!challenges.isEmpty())
            authorization = authorizationFor(challenges, password_, pathAndQuery(), shared.nextNonceCount(hostKey()));
    }
    sendOnce(authorization);
}

QByteArray HelperRequest::pathAndQuery() const
{
    return url_.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
}

void HelperRequest::sendOnce(const QByteArray &authorization)
{
    // Without a network manager the request fails at once as a transport error instead of waiting
    // for the timeout.
    if (!manager_) {
        finish(Error::Transport, QStringLiteral("no network manager"));
        return;
    }
    QNetworkRequest request(url_);
    // Every request goes to the network, and no reply is stored in a cache.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Manual stops the network manager from adding credentials it kept, so only the Authorization
    // header set here authenticates.
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    if (!authorization.isEmpty())
        request.setRawHeader("Authorization", authorization);
    // On the retry path the previous reply was already taken out of reply_ in replyFinished(), so
    // nothing is overwritten while still running.
    reply_ = manager_->get(request);
    connect(reply_, &QNetworkReply::finished, this, &HelperRequest::replyFinished);
}

void HelperRequest::timeoutFired()
{
    // The task has already run, so its id is cleared first and finish() does not try to cancel it.
    timeout_ = 0;
    if (finished_)
        return;
    timedOut_ = true;
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
        reply_ = nullptr;
    }
    finish(Error::TimedOut, QStringLiteral("no answer within 7 s"));
}

void HelperRequest::replyFinished()
{
    // Taking the reply out and clearing reply_ keeps the destructor and cancel() from aborting a
    // completed reply, and a reply arriving after finish() is ignored.
    QNetworkReply *reply = reply_;
    reply_ = nullptr;
    if (!reply || finished_)
        return;
    reply->deleteLater();
    // Stays 0 when no HTTP response arrived at all, e.g. a refused connection; that case ends as
    // Transport below.
    httpStatus_ = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    headers_ = reply->rawHeaderPairs();
    body_ = reply->readAll();

    // Every WWW-Authenticate value is noted for the host, even when no retry follows. A retry
    // happens only once (answeredChallenge_) and only with a password. An empty answer (no Basic
    // or MD5 Digest challenge) falls through and ends as HttpStatus 401.
    if (httpStatus_ == 401) {
        QList<QByteArray> challenges;
        for (const auto &header : std::as_const(headers_)) {
            if (header.first.compare("WWW-Authenticate", Qt::CaseInsensitive) == 0)
                challenges.append(header.second);
        }
        auto &shared = HelperRequestManager::sharedManager();
        shared.noteChallenges(hostKey(), challenges);
        const QByteArray authorization =
            answeredChallenge_ || password_.isEmpty()
                ? QByteArray()
                : authorizationFor(challenges, password_, pathAndQuery(), shared.nextNonceCount(hostKey()));
        if (!authorization.isEmpty()) {
            answeredChallenge_ = true;
            sendOnce(authorization);
            return;
        }
    }
    if (httpStatus_ >= 200 && httpStatus_ <= 299) {
        // An empty body, a single blank, or an ETag equal to unchangedEtag_ all succeed with a
        // null QVariant, without parsing.
        if (body_.isEmpty() || body_ == " "
            || (!unchangedEtag_.isEmpty() && responseHeader("etag") == unchangedEtag_)) {
            finish(Error::None, {});
            return;
        }
        if (backgroundReader_) {
            parseInBackground();
            return;
        }
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(body_, &parseError);
        if (parseError.error != QJsonParseError::NoError) {
            finish(Error::BadBody, parseError.errorString());
            return;
        }
        finish(Error::None, {}, document.toVariant());
        return;
    }
    // Any other status, including a 401 after the single retry, is a status error.
    if (httpStatus_ != 0) {
        finish(Error::HttpStatus, QStringLiteral("HTTP status %1").arg(httpStatus_));
        return;
    }
    // The reply is only scheduled for deletion, so its error text can still be read here.
    finish(Error::Transport, reply->errorString());
}

void HelperRequest::parseInBackground()
{
    // The reply came in time: what is left is this side's work, not the helper's.
    if (timeout_) {
        Scheduler::current().cancel(timeout_);
        timeout_ = 0;
    }
    // The worker gets copies and hands back plain values; the request itself is only touched
    // on the main thread, and not at all once it was cancelled or deleted.
    QThreadPool::globalInstance()->start([self = QPointer<HelperRequest>(this), body = body_,
                                          reader = backgroundReader_] {
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
        const bool parsed = parseError.error == QJsonParseError::NoError;
        // The reader runs only on a document that parsed; otherwise the error text is carried back
        // instead.
        QVariant value = parsed ? reader(document) : QVariant();
        runOnMain([self, parsed, error = parseError.errorString(), value = std::move(value)] {
            // self is null once the request was deleted, and finished_ is set once it was
            // cancelled; either way the result is dropped.
            if (!self || self->finished_)
                return;
            if (parsed)
                self->finish(Error::None, {}, value);
            else
                self->finish(Error::BadBody, error);
        });
    });
}

void HelperRequest::finish(Error error, const QString &errorString, const QVariant &reply)
{
    // Cancelled passes even with finished_ set, because cancel() sets finished_ itself before
    // queuing this call; any other later call is dropped.
    if (finished_ && error != Error::Cancelled)
        return;
    finished_ = true;
    error_ = error;
    errorString_ = errorString;
    if (timeout_) {
        Scheduler::current().cancel(timeout_);
        timeout_ = 0;
    }
    if (error == Error::None) {
        if (success_)
            success_(this, reply);
    } else {
        QSLogDebug("request failed: %@", description());
        if (failure_)
            failure_(this);
    }
    // Clearing the closures after their single run releases whatever they captured before the
    // object is deleted.
    success_ = nullptr;
    failure_ = nullptr;
    // done is emitted before deleteLater(), so the manager's release() still sees a live request
    // and its host key.
    emit done(this);
    deleteLater();
}

std::optional<QByteArray> HelperRequest::digestRealm(const QList<QByteArray> &headers)
{
    // Headers are searched in order, and the first Digest challenge wins; a Digest challenge
    // without a realm gives an empty array, not nullopt.
    for (const QByteArray &header : headers) {
        for (const Challenge &challenge : parseChallenges(header)) {
            if (challenge.scheme == "digest")
                return challenge.params.value("realm");
        }
    }
    return std::nullopt;
}

QByteArray HelperRequest::authorizationFor(const QList<QByteArray> &headers, const QString &password,
                                           const QByteArray &target, quint32 nc, const QString &user)
{
    // A quote or backslash in the name would end the quoted field early.
    const QByteArray name = user.toUtf8().replace('\\', "\\\\").replace('"', "\\\"");
    QList<Challenge> challenges;
    for (const QByteArray &header : headers)
        challenges += parseChallenges(header);
    const QByteArray secret = password.toUtf8();
    // Any MD5 Digest challenge is preferred over every Basic challenge, whatever the header order.
    // A Digest challenge naming another algorithm is skipped and the next one tried.
    for (const Challenge &challenge : std::as_const(challenges)) {
        if (challenge.scheme != "digest")
            continue;
        const QByteArray algorithm = challenge.params.value("algorithm", "MD5");
        if (algorithm.compare("MD5", Qt::CaseInsensitive) != 0)
            continue;
        const QByteArray realm = challenge.params.value("realm");
        const QByteArray nonce = challenge.params.value("nonce");
        const QByteArray opaque = challenge.params.value("opaque");
        const QList<QByteArray> qops = challenge.params.value("qop").split(',');
        bool qopAuth = false;
        for (const QByteArray &qop : qops)
            qopAuth = qopAuth || qop.trimmed() == "auth";
        // The hash uses the raw user name; only the quoted header field gets the escaped one.
        const QByteArray ha1 = md5Hex(user.toUtf8() + ':' + realm + ':' + secret);
        const QByteArray ha2 = md5Hex(QByteArray("GET:") + target);
        const QByteArray cnonce = NSStringQS::randomString(16).toLatin1();
        // nc in 8 hex digits: 1 gives "00000001", 255 gives "000000ff".
        const QByteArray ncText = QByteArray::number(nc, 16).rightJustified(8, '0');
        const QByteArray response = qopAuth ? md5Hex(ha1 + ':' + nonce + ':' + ncText + ':' + cnonce + ":auth:" + ha2)
                                            : md5Hex(ha1 + ':' + nonce + ':' + ha2);
        QByteArray header = "Digest username=\"" + name + "\", realm=\"" + realm + "\", nonce=\"" + nonce + "\", uri=\""
            + target + "\", algorithm=MD5, response=\"" + response + '"';
        if (qopAuth)
            header += ", qop=auth, nc=" + ncText + ", cnonce=\"" + cnonce + '"';
        if (!opaque.isEmpty())
            header += ", opaque=\"" + opaque + '"';
        return header;
    }
    for (const Challenge &challenge : std::as_const(challenges)) {
        if (challenge.scheme == "basic")
            return "Basic " + (user.toUtf8() + ':' + secret).toBase64();
    }
    return {};
}
