#pragma once

#include "platform/Scheduler.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

// Fetches one online page for the web page screen: https only (an http address is asked for over
// https), at most MaxBytes, given up after TimeoutMs; a non-2xx answer is a failure. A newer
// fetch cancels the one under way without calling its completion. Main thread only.
class PageLoader final : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 MaxBytes = 2 * 1024 * 1024;
    static constexpr qint64 TimeoutMs = 20000;

    // ok: the page arrived; body: its bytes; error: why not.
    using Completion = std::function<void(bool ok, const QByteArray &body, const QString &error)>;

    explicit PageLoader(QObject *parent = nullptr);
    ~PageLoader() override;

    // The address actually fetched: https for http, nothing for any other scheme.
    static QUrl secureUrl(const QUrl &url);
    void fetch(const QUrl &url, Completion completion);
    void cancel();
    bool isLoading() const { return !reply_.isNull(); }

private:
    void finish(bool ok, const QByteArray &body, const QString &error);

    QNetworkAccessManager *manager_;
    QPointer<QNetworkReply> reply_;
    Completion completion_;
    Scheduler::TaskId timeout_ = 0;
};
