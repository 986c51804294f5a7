#pragma once

#include "helperlink/NetService.h"
#include "platform/Logger.h"
#include "platform/Scheduler.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

// One helper found on the local network: wraps its network service, resolves it, reads its TXT
// values and, when requests to the helper fail, probes every IPv4 address of the helper to find
// one that really answers. Main thread only.
class BonjourService final : public QObject,
                             public std::enable_shared_from_this<BonjourService>,
                             private NetService::Delegate
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    // Sent by the service when it resolved its addresses.
    static inline const QString ServiceResolvedNotification = QStringLiteral("QS_ServiceResolvedNotif");
    // Sent by the service when a probe confirmed a new address.
    static inline const QString HostChangedNotification = QStringLiteral("QS_BonjourServiceNotifHostChanged");

    enum Status { StatusFailed = -1, StatusNew = 0, StatusResolving = 1, StatusResolved = 2 };

    explicit BonjourService(std::shared_ptr<NetService> service);
    // Stops the network service.
    ~BonjourService() override;

    std::shared_ptr<NetService> service() const { return service_; }
    // Whatever the owner attaches (the computers list attaches the Remote).
    QVariant userInfo() const { return userInfo_; }
    void setUserInfo(const QVariant &userInfo) { userInfo_ = userInfo; }
    int status() const { return status_; }
    // The IPv4 address that last answered the probe with the required text; null until then and
    // while a probe of several addresses runs.
    QString confirmedIp() const { return confirmedIp_; }
    QString requiredResponse() const { return requiredResponse_; }
    QDateTime testAllDate() const { return testAllDate_; }
    // Used only for probes: raw replies, any status, any content type, invalid certificates
    // accepted, 10 s per request.
    QNetworkAccessManager *cachedRequestManager() const { return cachedRequestManager_; }

    // Status 1 and resolving; status 2 when done, -1 when it fails or takes longer than seconds.
    // A resolved service is not resolved again, nor one that is resolving.
    void resolveWithTimeout(double seconds);

    QString name() const;
    QByteArray TXTRecordData() const;
    QVariantMap TXTRecordDictionary() const;
    // The value as UTF-8 text; null when the key is absent or its value is not valid UTF-8.
    QString txtRecordStringForKey(const QString &key) const;

    // confirmedIp when set, else the service's first IPv4 address, else null.
    QString ipV4Address() const;
    // Every IPv4 address in dotted form, each once, sorted as text ignoring case.
    QStringList ipV4Addresses() const;

    // The probe. format holds one "%@" for the address; a reply whose body contains response
    // (literally, with case) confirms its address. At most one probe per 10 s; with a single
    // address that address is confirmed without asking.
    void testAllAddressesWithUrl(const QString &format, const QString &response);
    void testAddressGotData(const QByteArray &data, const QString &ip);
    void validAddressFound(const QString &ip);

    // The Finder-like order of the names: case ignored, digit runs compared as numbers.
    int compareByName(const BonjourService &other) const;
    static int compareNames(const QString &a, const QString &b);

    QString description() const;

private:
    void netServiceDidResolveAddress(NetService *service) override;
    void netServiceDidNotResolve(NetService *service, const QString &error) override;
    void endResolveTimeout();
    void probeFinished(QNetworkReply *reply, const QString &ip);
    void abortProbes();

    std::shared_ptr<NetService> service_;
    QVariant userInfo_;
    int status_ = StatusNew;
    QString confirmedIp_;
    QNetworkAccessManager *cachedRequestManager_ = nullptr;
    QString requiredResponse_;
    QDateTime testAllDate_;
    Scheduler::TaskId resolveTimeout_ = 0;
    QList<QPointer<QNetworkReply>> probes_;
};
