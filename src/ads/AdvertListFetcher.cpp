/*
 * Downloads one body with a GET and hands the outcome to a completion callback. fetch() checks the
 * address, sets a timeout and a redirect policy, then wires the reply: progress reports abort an
 * oversized download, and finished turns error, status and size into one completion call.
 */
#include "ads/AdvertListFetcher.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

QS_DEFINE_LOGGING(AdvertListFetcher, 7)

AdvertListFetcher::AdvertListFetcher(QObject *parent)
    : QObject(parent)
    , manager_(new QNetworkAccessManager(this))
{
}

bool AdvertListFetcher::fetch(const QUrl &url, Completion completion)
{
    // Relative addresses, host-less ones and other schemes stop here, so completion never runs;
    // the scheme test ignores case, so "HTTPS" passes.
    if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0
        || url.host().isEmpty()) {
        QSLogWarn("advert list not fetched: only https addresses are used");
        return false;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = manager_->get(request);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        // With maximumBytes at 1048576, a report of 1048577 received aborts the reply, which then
        // finishes with an error and fails below.
        if (received > maximumBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [reply, completion = std::move(completion)]() {
        reply->deleteLater();
        // An invalid status attribute reads as 0 and so fails the 200–299 check.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299) {
            QSLogInfo("advert list download failed: %@ (%d)", reply->errorString(), status);
            completion(false, {});
            return;
        }
        // Reading one byte past the limit tells an oversized body from one of exactly
        // maximumBytes.
        const QByteArray body = reply->read(maximumBytes + 1);
        if (body.size() > maximumBytes) {
            QSLogInfo("advert list too large");
            completion(false, {});
            return;
        }
        completion(true, body);
    });
    return true;
}
