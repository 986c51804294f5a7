/*
 * Wraps one discovered network service for the rest of the program: it resolves the service under
 * a timeout, reads its TXT values and picks the IPv4 address to use. resolveWithTimeout() makes
 * this object the service's delegate and schedules a timeout. Whichever comes first, a delegate
 * call or the timeout, sets status_, and the others then find the status changed and return. The
 * address probe sends one HTTP request per IPv4 address through a private network manager. The
 * first reply body holding the required text sets confirmedIp_, which ipV4Address() then prefers
 * and which is announced with a notification.
 */
#include "helperlink/BonjourService.h"

#include "foundation/NSNotificationCenterQS.h"
#include "helperlink/NSNetServiceQS.h"
#include "platform/Clock.h"

#include <QCollator>
#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <cmath>

QS_DEFINE_LOGGING(BonjourService, 7)

namespace {
constexpr qint64 ProbeIntervalMs = 10000;
constexpr int ProbeTimeoutMs = 10000;
// A probe answer is a short page; anything larger is not a helper and is not read further.
constexpr qint64 MaxProbeReplyBytes = 1024 * 1024;

// Strict UTF-8: text from the network that is not valid UTF-8 reads as nil.
QString strictUtf8(const QByteArray &data)
{
    // Stateless decoding in one pass lets hasError() cover the whole buffer. Valid empty data is
    // turned into an empty string, so a null result means only invalid UTF-8.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(data);
    if (decoder.hasError())
        return {};
    if (text.isNull())
        text = QLatin1String("");
    return text;
}
} // namespace

BonjourService::BonjourService(std::shared_ptr<NetService> service)
    : service_(std::move(service))
    , cachedRequestManager_(new QNetworkAccessManager(this))
{
    // Probes ask one address each: a redirect would credit another host's answer to it.
    cachedRequestManager_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    cachedRequestManager_->setTransferTimeout(ProbeTimeoutMs);
}

BonjourService::~BonjourService()
{
    // The timeout and the probes refer to this object, and clearing the delegate before stop()
    // keeps the stopping service from calling back into it.
    endResolveTimeout();
    abortProbes();
    service_->setDelegate(nullptr);
    service_->stop();
}

void BonjourService::resolveWithTimeout(double seconds)
{
    if (status_ == StatusResolved || status_ == StatusResolving)
        return;
    status_ = StatusResolving;
    service_->setDelegate(this);
    // Clamped to 0..86400 s, with NaN or infinity taken as 0 ms: 2.5 gives 2500 ms, -1 gives 0,
    // and 1e9 gives 86400000.
    const qint64 ms = std::isfinite(seconds) ? qint64(qBound(0.0, seconds, 86400.0) * 1000.0) : 0;
    // Scheduling before resolve() means a result reported during resolve() still finds a timeout
    // to cancel.
    resolveTimeout_ = Scheduler::current().schedule(
        ms,
        [this] {
            resolveTimeout_ = 0;
            // A result that came first has already changed the status, so a late timeout does
            // nothing.
            if (status_ != StatusResolving)
                return;
            QSLogWarn("%@ did not resolve in time", name());
            service_->stop();
            status_ = StatusFailed;
        },
        this);
    service_->resolve();
}

void BonjourService::netServiceDidResolveAddress(NetService *)
{
    // A report that comes outside a resolve, such as after the timeout failed it, is ignored.
    if (status_ != StatusResolving)
        return;
    endResolveTimeout();
    status_ = StatusResolved;
    qDebug().noquote() << qsFormat("%@ resolved", description());
    NSNotificationCenterQS::postNotificationName(ServiceResolvedNotification, this);
}

void BonjourService::netServiceDidNotResolve(NetService *, const QString &error)
{
    if (status_ != StatusResolving)
        return;
    endResolveTimeout();
    QSLogWarn("%@ did not resolve: %@", name(), error);
    status_ = StatusFailed;
}

void BonjourService::endResolveTimeout()
{
    if (resolveTimeout_) {
        Scheduler::current().cancel(resolveTimeout_);
        resolveTimeout_ = 0;
    }
}

QString BonjourService::name() const
{
    return service_->name();
}

QByteArray BonjourService::TXTRecordData() const
{
    return service_->TXTRecordData();
}

QVariantMap BonjourService::TXTRecordDictionary() const
{
    return NSNetServiceQS::TXTRecordDictionary(*service_);
}

QString BonjourService::txtRecordStringForKey(const QString &key) const
{
    const QVariantMap dictionary = TXTRecordDictionary();
    const auto it = dictionary.constFind(key);
    if (it == dictionary.cend())
        return {};
    return strictUtf8(it->toByteArray());
}

QString BonjourService::ipV4Address() const
{
    if (!confirmedIp_.isEmpty())
        return confirmedIp_;
    const QString first = NSNetServiceQS::ipV4Address(*service_);
    if (first.isEmpty()) {
        QStringList all;
        for (const QHostAddress &address : service_->addresses())
            all.append(address.toString());
        qDebug().noquote() << qsFormat("ipv4 is NUll.\nArray: %@", all);
    }
    return first;
}

QStringList BonjourService::ipV4Addresses() const
{
    return NSNetServiceQS::ipV4Addresses(*service_);
}

void BonjourService::testAllAddressesWithUrl(const QString &format, const QString &response)
{
    const QDateTime now = Clock::current().now();
    // At most one round per 10 s. After a round at 0 s, a call at 4 s (elapsed 4000 ms) returns
    // and one at 10 s runs.
    if (testAllDate_.isValid()) {
        const qint64 elapsed = testAllDate_.msecsTo(now);
        // A clock set back must not block probes until it catches up.
        if (elapsed >= 0 && elapsed < ProbeIntervalMs)
            return;
    }
    // The date is taken even when no round follows, so a call that finds no addresses also starts
    // the 10 s wait.
    testAllDate_ = now;
    requiredResponse_ = response;

    const QStringList addresses = ipV4Addresses();
    if (addresses.isEmpty()) {
        QSLogError("testing addresses - but no ipv4 addresses available");
        return;
    }
    // With one address there is nothing to choose between, so it is confirmed without a request.
    if (addresses.size() == 1) {
        QSLogInfo("testing addresses - only one ipv4 addresses available");
        confirmedIp_ = addresses.first();
        return;
    }

    QSLogInfo("clearing confirmed IP");
    // While the round runs, ipV4Address() falls back to the first address, and the first matching
    // reply sets this again.
    confirmedIp_.clear();
    abortProbes();
    for (const QString &ip : addresses) {
        const QString url = qsFormat(format, ip);
        QSLogInfo("testing addresses : %@", url);
        QNetworkRequest request{QUrl(url)};
        QNetworkReply *reply = cachedRequestManager_->get(request);
        probes_.append(reply);
        // Both handlers are owned by the reply and go with it. An oversized body is aborted, and
        // probeFinished then counts it as failed.
        connect(reply, &QNetworkReply::sslErrors, reply, [reply] { reply->ignoreSslErrors(); });
        connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
            if (received > MaxProbeReplyBytes)
                reply->abort();
        });
        // The address travels with its reply so that a match is credited to it.
        connect(reply, &QNetworkReply::finished, this, [this, reply, ip] { probeFinished(reply, ip); });
    }
}

void BonjourService::probeFinished(QNetworkReply *reply, const QString &ip)
{
    reply->deleteLater();
    // Removing the reply first ensures abortProbes never touches a finished reply.
    probes_.removeAll(reply);
    // Any HTTP status is an answer; only a reply without one (no connection, timeout) failed.
    if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()
        || reply->error() == QNetworkReply::OperationCanceledError) {
        qDebug().noquote() << qsFormat("IPScan Error: %@", reply->errorString());
        return;
    }
    qDebug().noquote() << "IPScan Got response";
    // At most 1 MiB is read, the same bound the progress handler enforces.
    testAddressGotData(reply->read(MaxProbeReplyBytes), ip);
}

void BonjourService::abortProbes()
{
    // The list is emptied and each reply disconnected before abort(), because abort() emits
    // finished and probeFinished would otherwise change probes_. QPointer skips replies that are
    // already deleted.
    const QList<QPointer<QNetworkReply>> probes = std::exchange(probes_, {});
    for (const QPointer<QNetworkReply> &reply : probes) {
        if (reply) {
            reply->disconnect(this);
            reply->abort();
            reply->deleteLater();
        }
    }
}

void BonjourService::testAddressGotData(const QByteArray &data, const QString &ip)
{
    const QString text = strictUtf8(data);
    // An empty required text, or a body that is not valid UTF-8, never confirms an address.
    if (!text.isEmpty() && !requiredResponse_.isEmpty() && text.contains(requiredResponse_, Qt::CaseSensitive))
        validAddressFound(ip);
    else
        QSLogInfo("address didn't match requirement: %@", ip);
}

void BonjourService::validAddressFound(const QString &ip)
{
    QSLogInfo("address matched requirement: %@", ip);
    // The first matching reply wins; later ones in the same round only log.
    if (!confirmedIp_.isEmpty()) {
        QSLogInfo("confirmed address already set");
        return;
    }
    QSLogInfo("setting confirmed address: %@", ip);
    confirmedIp_ = ip;
    // Confirming restarts the 10 s window, so no new round begins right after a match.
    testAllDate_ = Clock::current().now();
    NSNotificationCenterQS::postNotificationName(HostChangedNotification, this);
}

int BonjourService::compareByName(const BonjourService &other) const
{
    return compareNames(name(), other.name());
}

int BonjourService::compareNames(const QString &a, const QString &b)
{
    // An explicit locale: under LANG=C the system collator has no numeric mode.
    thread_local QCollator collator = [] {
        // One collator per thread, built once. Numeric mode orders "Helper 2" before "Helper 10".
        QCollator c{QLocale(QLocale::English, QLocale::UnitedStates)};
        c.setNumericMode(true);
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    const int order = collator.compare(a, b);
    // The collator's result is reduced to -1, 0 or 1.
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

QString BonjourService::description() const
{
    return qsFormat("BonjourService %@  status %d", name(), status_);
}
