/*
 * Turns backend instance events into found and removed reports, one per name. entries_ maps each
 * found name to its NetService, whose instances_ list holds the (interface, protocol) pairs still
 * seen. instanceFound and instanceRemoved keep these lists and queue a report when a name first
 * appears or loses its last instance. queue gathers reports in pending_ and schedules a single
 * deliver task, which hands them out in order and stops once stop has moved generation_ on. Search
 * status goes to the delegate at once.
 */
#include "helperlink/NetServiceBrowser.h"

#include "helperlink/NetService.h"

#include <QPointer>

NetServiceBrowser::NetServiceBrowser() = default;

NetServiceBrowser::~NetServiceBrowser()
{
    // A pending delivery is cancelled so it does not run after the browser is gone.
    if (deliveryTask_)
        Scheduler::current().cancel(deliveryTask_);
}

void NetServiceBrowser::stop()
{
    // Moving the generation on makes a deliver loop that is under way stop before its next report.
    ++generation_;
    // The instances are cleared so that anyone still holding a shared service sees it as gone.
    for (const std::shared_ptr<NetService> &service : std::as_const(entries_))
        service->instances_.clear();
    entries_.clear();
    pending_.clear();
    if (deliveryTask_) {
        Scheduler::current().cancel(deliveryTask_);
        deliveryTask_ = 0;
    }
}

void NetServiceBrowser::instanceFound(const QString &name, int interfaceIndex, int protocol, const QString &type,
                                      const QString &domain)
{
    const QPair<int, int> instance(interfaceIndex, protocol);
    auto it = entries_.find(name);
    // A new name gets its service with this one instance, and a found report is queued.
    if (it == entries_.end()) {
        std::shared_ptr<NetService> service = makeService(name, type, domain);
        service->instances_.append(instance);
        entries_.insert(name, service);
        queue(true, service);
        return;
    }
    // A pair seen again is ignored, and a new pair for a known name is added without a report. For
    // example, "Studio" seen on (2, IPv4) and then on (2, IPv6) is found once and has two
    // instances.
    if (!(*it)->instances_.contains(instance))
        (*it)->instances_.append(instance);
}

void NetServiceBrowser::instanceRemoved(const QString &name, int interfaceIndex, int protocol)
{
    auto it = entries_.find(name);
    if (it == entries_.end())
        return;
    const std::shared_ptr<NetService> service = *it;
    service->instances_.removeAll(QPair<int, int>(interfaceIndex, protocol));
    // Continuing the example: removing (2, IPv4) leaves one instance and sends nothing, and
    // removing (2, IPv6) then erases the name and queues its removal. Unknown names are ignored.
    if (!service->instances_.isEmpty())
        return;
    entries_.erase(it);
    queue(false, service);
}

void NetServiceBrowser::allInstancesRemoved()
{
    // The services are copied out first, because entries_ is cleared before their reports are
    // queued.
    const QList<std::shared_ptr<NetService>> services = entries_.values();
    entries_.clear();
    for (const std::shared_ptr<NetService> &service : services) {
        service->instances_.clear();
        queue(false, service);
    }
}

void NetServiceBrowser::reportDidNotSearch(const QString &error)
{
    if (delegate_)
        delegate_->netServiceBrowserDidNotSearch(this, error);
}

void NetServiceBrowser::reportWillSearch()
{
    if (delegate_)
        delegate_->netServiceBrowserWillSearch(this);
}

void NetServiceBrowser::queue(bool found, const std::shared_ptr<NetService> &service)
{
    pending_.append({found, service});
    // There is one task per batch; with a delay of zero, the whole batch goes out on a later pass
    // of the event loop.
    if (!deliveryTask_)
        deliveryTask_ = Scheduler::current().schedule(0, [this] { deliver(); }, this);
}

void NetServiceBrowser::deliver()
{
    // The id is cleared first, so a report queued from inside a delegate call schedules a new
    // delivery instead of joining this batch.
    deliveryTask_ = 0;
    const QList<Report> reports = std::exchange(pending_, {});
    const quint64 generation = generation_;
    QPointer<NetServiceBrowser> self(this);
    for (qsizetype i = 0; i < reports.size(); ++i) {
        // The delegate may stop or even destroy this browser while it handles a report.
        if (!self || generation_ != generation || !delegate_)
            return;
        // With three reports, moreComing is true, true, false. If the delegate stops the browser
        // partway through, the last report it received still said true.
        const bool moreComing = i + 1 < reports.size();
        if (reports[i].found)
            delegate_->netServiceBrowserDidFindService(this, reports[i].service, moreComing);
        else
            delegate_->netServiceBrowserDidRemoveService(this, reports[i].service, moreComing);
    }
}
