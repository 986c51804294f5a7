#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVariantMap>

// One network service found by a NetServiceBrowser (the platform's network service): its name,
// and once resolved its host, port, TXT data and addresses. Main thread only.
class NetService : public QObject
{
    Q_OBJECT
public:
    // Told how a resolution ended, on the main thread; a resolution that cannot start fails from
    // inside resolve().
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        virtual void netServiceDidResolveAddress(NetService *service) = 0;
        virtual void netServiceDidNotResolve(NetService *service, const QString &error) = 0;
    };

    NetService(const QString &name, const QString &type, const QString &domain);
    ~NetService() override;

    QString name() const { return name_; }
    QString type() const { return type_; }
    QString domain() const { return domain_; }
    // Empty, -1, empty and none until resolved.
    QString hostName() const { return hostName_; }
    int port() const { return port_; }
    // The TXT record in its DNS wire form (length-prefixed strings).
    QByteArray TXTRecordData() const { return txtRecordData_; }
    // Every address known for the host, the resolver's own first, each once.
    QList<QHostAddress> addresses() const { return addresses_; }
    // Where the browser currently sees the service: interface index and protocol of each
    // instance (kept by the browser; empty once the service is gone).
    QList<QPair<int, int>> instances() const { return instances_; }

    void setDelegate(Delegate *delegate) { delegate_ = delegate; }
    Delegate *delegate() const { return delegate_; }

    // Starts finding host, port, TXT data and addresses; the delegate hears the end. There is no
    // time limit here: the caller ends a resolution that takes too long with stop().
    virtual void resolve() = 0;
    // Ends a resolution in progress; the delegate hears nothing more of it. Known values stay.
    virtual void stop() = 0;

    // The platform's TXT decoding: key → value data. Untrusted input: an entry that runs past the
    // end, an empty key (a leading "=") or a repeated key (the first counts) is skipped; a key
    // without "=" has empty data. Keys are read as Latin-1 text.
    static QVariantMap dictionaryFromTXTRecordData(const QByteArray &data);
    // The wire form of a dictionary of QByteArray or QString values, entries over 255 bytes left
    // out; an empty dictionary gives the single empty string the DNS needs.
    static QByteArray dataFromTXTRecordDictionary(const QVariantMap &dictionary);

protected:
    // For the backends: what a resolution found.
    void setResolvedValues(const QString &hostName, int port, const QByteArray &txtRecordData,
                           const QList<QHostAddress> &addresses);
    void reportResolved();
    void reportNotResolved(const QString &error);

private:
    friend class NetServiceBrowser;

    QString name_;
    QString type_;
    QString domain_;
    QString hostName_;
    int port_ = -1;
    QByteArray txtRecordData_;
    QList<QHostAddress> addresses_;
    QList<QPair<int, int>> instances_;
    Delegate *delegate_ = nullptr;
};
