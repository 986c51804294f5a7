#pragma once

#include "platform/Logger.h"
#include "platform/Scheduler.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <functional>
#include <optional>

class QJsonDocument;
class QNetworkAccessManager;
class QNetworkReply;

// One GET of a helper command. It answers authentication (Basic or Digest) from its own password
// digest only: up front from the challenge its host last sent, then the first fresh challenge of
// its own and no further one, so a refused password ends with status 401 and a changed password
// is always tried. Success needs a 2xx status and a JSON body, an empty
// one or a single blank. A timeout (7 s from the send) and a cancel are told apart. Completion
// closures run on the main thread, once; the request then deletes itself. Neither the password
// nor any Authorization header is ever logged or described. Main thread only.
class HelperRequest final : public QObject
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    enum class Error { None, Cancelled, TimedOut, Transport, HttpStatus, BadBody };
    using Success = std::function<void(HelperRequest *request, const QVariant &reply)>;
    using Failure = std::function<void(HelperRequest *request)>;

    static constexpr qint64 TimeoutMs = 7000;

    HelperRequest(const QUrl &url, const QString &password, int type, Success success, Failure failure);
    ~HelperRequest() override;

    QUrl url() const { return url_; }
    int type() const { return type_; }
    // The host key requests are limited by ("host:port").
    QString hostKey() const;

    // Hands the request to the shared manager, which sends it when a slot for its host is free.
    void start();
    // Ends the request with Error::Cancelled; the failure closure runs (later, on the main loop).
    // Harmless once finished.
    void cancel();

    bool isFinished() const { return finished_; }
    bool isCancelled() const { return error_ == Error::Cancelled; }
    Error error() const { return error_; }
    QString errorString() const { return errorString_; }
    // The last reply's HTTP status; 0 when none arrived.
    int httpStatus() const { return httpStatus_; }
    QByteArray responseHeader(const QByteArray &name) const;
    QByteArray body() const { return body_; }
    // Whether the request asks with this password digest.
    bool asksWith(const QString &password) const { return password_ == password; }
    // A reply whose ETag is this one succeeds without its body being parsed (the caller already
    // has that content): its value is nil.
    void setUnchangedEtag(const QByteArray &etag) { unchangedEtag_ = etag; }
    // The body is parsed, and the document read by reader, on a worker thread: the success closure
    // gets the reader's value. For long replies whose handling would stall the main thread; the
    // reader must only touch the document and its own values. Set before the reply arrives.
    using BackgroundReader = std::function<QVariant(const QJsonDocument &document)>;
    void setBackgroundReader(BackgroundReader reader) { backgroundReader_ = std::move(reader); }
    // "GET <url> → <status>, <error>", without credentials.
    QString description() const;

    // Called by the manager when the request may go on the wire.
    void send(QNetworkAccessManager *manager);

    // Builds the Authorization header answering a WWW-Authenticate challenge (Digest preferred
    // over Basic) for a GET of target (path and query), with the Digest nonce count nc and the user
    // name (the helper's own requests send none); empty when no challenge can be answered.
    static QByteArray authorizationFor(const QList<QByteArray> &challenges, const QString &password,
                                       const QByteArray &target, quint32 nc = 1, const QString &user = {});
    // The realm of the first Digest challenge among the WWW-Authenticate values; nullopt when none
    // is a Digest challenge.
    static std::optional<QByteArray> digestRealm(const QList<QByteArray> &challenges);

signals:
    // Emitted once, after the closures ran.
    void done(HelperRequest *request);

private:
    void sendOnce(const QByteArray &authorization);
    QByteArray pathAndQuery() const;
    void replyFinished();
    void parseInBackground();
    void finish(Error error, const QString &errorString, const QVariant &reply = {});
    void timeoutFired();

    QUrl url_;
    QString password_;
    int type_ = 0;
    Success success_;
    QByteArray unchangedEtag_;
    BackgroundReader backgroundReader_;
    Failure failure_;
    QPointer<QNetworkAccessManager> manager_;
    QPointer<QNetworkReply> reply_;
    Scheduler::TaskId timeout_ = 0;
    bool started_ = false;
    bool sent_ = false;
    bool answeredChallenge_ = false;
    bool timedOut_ = false;
    bool finished_ = false;
    Error error_ = Error::None;
    QString errorString_;
    int httpStatus_ = 0;
    QList<QPair<QByteArray, QByteArray>> headers_;
    QByteArray body_;
};
