#pragma once

#include "platform/Logger.h"

#include <QByteArray>
#include <QObject>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;

// Fetches the house-ad list: one plain GET over https, answered on the main thread. Only https
// addresses are fetched; a non-2xx status, a body over 1 MiB, a failure or a 30 s silence is a
// failure. Main thread only.
class AdvertListFetcher final : public QObject
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    static constexpr qint64 maximumBytes = 1024 * 1024;
    static constexpr int timeoutMs = 30000;
    // ok is false on failure (body is then empty).
    using Completion = std::function<void(bool ok, const QByteArray &body)>;

    explicit AdvertListFetcher(QObject *parent = nullptr);

    // Answers false (and never calls back) when the address is not https.
    bool fetch(const QUrl &url, Completion completion);

private:
    QNetworkAccessManager *manager_;
};
