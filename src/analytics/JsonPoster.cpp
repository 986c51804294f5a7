/*
 * Sends one JSON POST at a time through its own network manager. A request counts as a success
 * only with a 2xx status and no network error.
 */
#include "analytics/JsonPoster.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

QS_DEFINE_LOGGING(JsonPoster, 7)

JsonPoster::JsonPoster(QObject *parent)
    : QObject(parent)
    , manager_(new QNetworkAccessManager(this))
{
}

JsonPoster::~JsonPoster() = default;

QUrl JsonPoster::endpointUrl(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    return url;
}

bool JsonPoster::post(const QUrl &url, const QByteArray &body, Completion done)
{
    // The URL is checked again by the same rules that apply to a setting's text.
    if (busy_ || !endpointUrl(url.toString()).isValid())
        return false;
    busy_ = true;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setTransferTimeout(TimeoutMs);
    QNetworkReply *reply = manager_->post(request, body);
    connect(reply, &QNetworkReply::finished, this, [this, reply, url, done = std::move(done)] {
        reply->deleteLater();
        // busy_ is cleared before done runs, so done may start the next post.
        busy_ = false;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Without an HTTP answer the status reads 0, which counts as a failure.
        const bool ok = reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
        if (!ok)
            QSLogWarn("Posting to %@ failed: status %@, %@", url.host(), status, reply->errorString());
        done(ok);
    });
    return true;
}
