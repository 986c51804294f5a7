#include "player/gstreamer/AddressCheck.h"

#include "platform/LogMasking.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <utility>

QS_DEFINE_LOGGING(AddressCheck, 7)

AddressCheck::AddressCheck(const QUrl &url, Done done, QObject *parent)
    : QObject(parent)
    , url_(url)
    , done_(std::move(done))
    // One of its own: an answer to this request is never another request's reused connection.
    , network_(new QNetworkAccessManager(this))
{
    QSLogInfo("asking %@ again", url_.toString(QUrl::RemoveUserInfo));
    reply_ = network_->get(QNetworkRequest(url_));
    // The status is known once the head is in: a server that then pauses has answered.
    connect(reply_, &QNetworkReply::metaDataChanged, this, &AddressCheck::read);
    connect(reply_, &QNetworkReply::readyRead, this, &AddressCheck::read);
    connect(reply_, &QNetworkReply::finished, this, &AddressCheck::read);
    timeout_ = Scheduler::current().schedule(timeoutMs, [this] {
        timeout_ = 0;
        QSLogInfo("%@ did not answer within %d s", url_.toString(QUrl::RemoveUserInfo), int(timeoutMs / 1000));
        finish({});
    }, this);
}

AddressCheck::~AddressCheck()
{
    Scheduler::current().cancel(timeout_);
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
    }
}

void AddressCheck::read()
{
    if (!reply_)
        return;
    const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Errors below 200 are the network's: the connection, the name, the proxy; no answer came.
    const QNetworkReply::NetworkError error = reply_->error();
    if (!status.isValid() && error != QNetworkReply::NoError && int(error) < 200) {
        // A password never reaches the log, nor through an error text that names the address.
        QSLogInfo("%@ did not answer: %@", url_.toString(QUrl::RemoveUserInfo),
                  LogMasking::withoutPasswords(reply_->errorString(), url_));
        finish({});
        return;
    }
    if (!status.isValid() && !reply_->isFinished())
        return; // the head is still to come
    QSLogInfo("%@ answered %d", url_.toString(QUrl::RemoveUserInfo), status.toInt());
    finish({true, status.toInt()});
}

void AddressCheck::finish(const Answer &answer)
{
    Scheduler::current().cancel(timeout_);
    timeout_ = 0;
    if (reply_) {
        // Only the head was wanted: the rest of a movie is not downloaded.
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
        reply_ = nullptr;
    }
    const Done done = std::exchange(done_, nullptr);
    deleteLater();
    if (done)
        done(answer);
}
