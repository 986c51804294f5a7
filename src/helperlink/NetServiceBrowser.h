#pragma once

#include "platform/Scheduler.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <memory>

class NetService;

// Finds the services of one type in one domain and reports them by name (the platform's service
// browser). A backend such as avahi sees each service once per interface and protocol; this base
// folds those instances, so a name is found when its first instance appears and removed when its
// last one goes. Reports gathered in one pass of the event loop go out together, every one but
// the last with moreComing set. Main thread only.
class NetServiceBrowser : public QObject
{
    Q_OBJECT
public:
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        virtual void netServiceBrowserDidFindService(NetServiceBrowser *browser,
                                                     const std::shared_ptr<NetService> &service, bool moreComing) = 0;
        virtual void netServiceBrowserDidRemoveService(NetServiceBrowser *browser,
                                                       const std::shared_ptr<NetService> &service,
                                                       bool moreComing) = 0;
        // Searching is (now) impossible: no service daemon, no bus, a failed browse. A browser
        // that is still searching resumes by itself when the daemon comes (back).
        virtual void netServiceBrowserDidNotSearch(NetServiceBrowser *browser, const QString &error) = 0;
        // Searching has (re)started.
        virtual void netServiceBrowserWillSearch(NetServiceBrowser *browser) = 0;
    };

    NetServiceBrowser();
    ~NetServiceBrowser() override;

    void setDelegate(Delegate *delegate) { delegate_ = delegate; }
    Delegate *delegate() const { return delegate_; }

    // Starts searching (ending any earlier search); false when no search could be set up.
    virtual bool searchForServicesOfType(const QString &type, const QString &domain) = 0;
    // Ends the search: nothing more is reported and the known names are forgotten.
    virtual void stop();

    // The names currently found.
    QStringList serviceNames() const { return entries_.keys(); }

protected:
    // Backend events: one instance of a service seen or gone on an interface with a protocol.
    void instanceFound(const QString &name, int interfaceIndex, int protocol, const QString &type,
                       const QString &domain);
    void instanceRemoved(const QString &name, int interfaceIndex, int protocol);
    // The backend lost sight of everything (its daemon went away): every name is removed.
    void allInstancesRemoved();
    // Told to the delegate at once.
    void reportDidNotSearch(const QString &error);
    void reportWillSearch();
    // The service object for a newly found name.
    virtual std::shared_ptr<NetService> makeService(const QString &name, const QString &type,
                                                    const QString &domain) = 0;

private:
    struct Report
    {
        bool found;
        std::shared_ptr<NetService> service;
    };

    void queue(bool found, const std::shared_ptr<NetService> &service);
    void deliver();

    QMap<QString, std::shared_ptr<NetService>> entries_;
    QList<Report> pending_;
    Scheduler::TaskId deliveryTask_ = 0;
    quint64 generation_ = 0; // moves on at every stop, so reports of an ended search are dropped
    Delegate *delegate_ = nullptr;
};
