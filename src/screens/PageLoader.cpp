/*
 * Fetches one page at a time over https with Qt's network manager and ends each fetch in finish,
 * which runs the stored completion and cancels everything else. A fetch can end in three ways: the
 * finished signal, download progress past MaxBytes, or the scheduled timeout. Whichever comes
 * first calls finish, whose cancel disconnects the reply and removes the timer so that the others
 * cannot fire afterwards.
 */
#include "screens/PageLoader.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

PageLoader::PageLoader(QObject *parent)
    : QObject(parent)
    , manager_(new QNetworkAccessManager(this))
{
}

PageLoader::~PageLoader()
{
    cancel();
}

QUrl PageLoader::secureUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return url;
    if (scheme != QLatin1String("http"))
        return {};
    QUrl secure = url;
    secure.setScheme(QStringLiteral("https"));
    // An explicit port 80 is dropped so the https request uses its default port; any other port is
    // kept.
    if (secure.port() == 80)
        secure.setPort(-1);
    return secure;
}

void PageLoader::cancel()
{
    // The completion is dropped and the reply disconnected before abort, so an aborted reply calls
    // no completion.
    completion_ = nullptr;
    if (timeout_) {
        Scheduler::current().cancel(timeout_);
        timeout_ = 0;
    }
    if (QNetworkReply *reply = reply_.data()) {
        reply_.clear();
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void PageLoader::fetch(const QUrl &url, Completion completion)
{
    cancel();
    const QUrl secure = secureUrl(url);
    // Non-web schemes give an empty URL and fail at once, inside this call, before any request is
    // made.
    if (!secure.isValid() || secure.host().isEmpty()) {
        completion(false, {}, QStringLiteral("only https pages are fetched"));
        return;
    }
    completion_ = std::move(completion);
    QNetworkRequest request(secure);
    // Redirects from https to http are not followed, and at most five are followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    QNetworkReply *reply = manager_->get(request);
    reply_ = reply;
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64 total) {
        // Signals from a reply that has already been replaced are ignored; total is checked too,
        // so an announced size over the limit stops the fetch early.
        if (reply == reply_ && (received > MaxBytes || total > MaxBytes))
            finish(false, {}, QStringLiteral("the page is larger than the limit"));
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        if (reply != reply_)
            return;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError)
            finish(false, {}, reply->errorString());
        else if (status < 200 || status > 299)
            finish(false, {}, QStringLiteral("the server answered %1").arg(status));
        else
            finish(true, reply->readAll().left(MaxBytes), {});
    });
    timeout_ = Scheduler::current().schedule(
        TimeoutMs, [this] {
            timeout_ = 0;
            finish(false, {}, QStringLiteral("the page took too long to arrive"));
        },
        this);
}

void PageLoader::finish(bool ok, const QByteArray &body, const QString &error)
{
    // Moved out before cancel clears it, so the completion runs at most once and may start a new
    // fetch without that fetch being cancelled.
    Completion completion = std::move(completion_);
    cancel();
    if (completion)
        completion(ok, body, error);
}
