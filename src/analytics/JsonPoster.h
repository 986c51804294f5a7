#pragma once

#include "platform/Logger.h"

#include <QByteArray>
#include <QObject>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;

// Posts JSON bodies to a collection endpoint, one request at a time. Only http and https
// endpoints are used. A request succeeds only with a 2xx answer. Main thread only.
class JsonPoster final : public QObject
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    using Completion = std::function<void(bool ok)>;
    static constexpr int TimeoutMs = 30000;

    explicit JsonPoster(QObject *parent = nullptr);
    ~JsonPoster() override;

    // The endpoint text of a setting as a URL; invalid when empty or not http(s).
    static QUrl endpointUrl(const QString &text);

    // False (and done is not called) when a request is already running or the URL is not usable;
    // otherwise done runs once with the outcome.
    bool post(const QUrl &url, const QByteArray &body, Completion done);
    bool isBusy() const { return busy_; }

private:
    QNetworkAccessManager *manager_;
    bool busy_ = false;
};
