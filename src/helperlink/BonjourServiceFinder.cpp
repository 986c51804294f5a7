/*
 * Keeps the list of network services of one type in one domain, as reported by a browser object
 * that the stored factory makes and that calls the finder back as its delegate. Found and removed
 * reports go through addService and removeService into services_. When a batch ends (moreComing
 * false), the list is sorted by name and a change notification is posted. Application life-cycle
 * notifications stop the browser and empty the list in the background, then search again with the
 * stored type and domain on becoming active. error_ is set by the browser's did-not-search report
 * and cleared when it will search or when a new search begins.
 */
#include "helperlink/BonjourServiceFinder.h"

#include "foundation/NSNotificationCenterQS.h"
#include "helperlink/AvahiNetServiceBrowser.h"
#include "helperlink/BonjourService.h"

#include <QPointer>
#include <QVariantList>
#include <algorithm>

QS_DEFINE_LOGGING(BonjourServiceFinder, 7)

namespace {
// Passed to each new wrapper's resolve, and only while resolveServices_ is on.
constexpr double ResolveTimeoutSeconds = 10.0;
}

// An empty factory is replaced by one that makes avahi browsers, so factory_ is never empty
// afterwards; the factory may still return null, which searchForServicesOfType handles.
BonjourServiceFinder::BonjourServiceFinder(BrowserFactory factory)
    : factory_(factory ? std::move(factory) : [] { return std::make_unique<AvahiNetServiceBrowser>(); })
{
    // Both observers capture this, so the destructor has to remove them before the finder goes.
    NSNotificationCenterQS::addObserver(this, ApplicationDidEnterBackgroundNotification,
                                        [this](const Notification &) { applicationDidEnterBackground(); });
    NSNotificationCenterQS::addObserver(this, ApplicationDidBecomeActiveNotification,
                                        [this](const Notification &) { applicationDidBecomeActive(); });
}

BonjourServiceFinder::~BonjourServiceFinder()
{
    // Observers go first, so no life-cycle notification can restart a search while the finder is
    // being destroyed.
    NSNotificationCenterQS::removeObserverOnMainThread(this);
    stopScanning();
}

bool BonjourServiceFinder::searchForServicesOfType(const QString &type, const QString &domain)
{
    // Type and domain are stored even when the search then fails, so applicationDidBecomeActive
    // can try again with them.
    type_ = type;
    domain_ = domain;
    stopScanning();
    // Emptied without a notification; observers next hear of the list when the new browser's first
    // batch ends or a removal arrives.
    removeAllServices();
    error_.clear();
    std::unique_ptr<NetServiceBrowser> browser = factory_();
    // A factory that returns null leaves no browser and an empty list, so isBrowsing() stays
    // false.
    if (!browser)
        return false;
    browser->setDelegate(this);
    // Kept before it starts, so reports made while starting find it in place.
    netServiceBrowser_ = std::move(browser);
    // If starting fails, error_ holds whatever the browser reported through
    // netServiceBrowserDidNotSearch while starting; otherwise it stays empty.
    if (!netServiceBrowser_->searchForServicesOfType(type, domain)) {
        QSLogError("cannot search for %@ in %@: %@", type, domain, error_);
        // Dropping the failed browser keeps isBrowsing() false, so the next become-active
        // notification tries again.
        stopScanning();
        return false;
    }
    return true;
}

void BonjourServiceFinder::stopScanning()
{
    if (!netServiceBrowser_)
        return;
    // The member is nulled before stop() runs, and the delegate is cleared first, so reports made
    // while stopping never reach the finder.
    std::unique_ptr<NetServiceBrowser> browser = std::move(netServiceBrowser_);
    browser->setDelegate(nullptr);
    browser->stop();
}

void BonjourServiceFinder::rescan()
{
    stopScanning();
    removeAllServices();
    searchForServicesOfType(type_, domain_);
    // Posted after the search returns, whether or not it started, so observers see the emptied
    // list.
    postChangeNotification();
}

std::shared_ptr<BonjourService> BonjourServiceFinder::serviceByName(const QString &name) const
{
    // Linear scan in list order; names stay unique because addService skips a name already listed.
    for (const std::shared_ptr<BonjourService> &service : services_) {
        if (service->name() == name)
            return service;
    }
    return nullptr;
}

std::shared_ptr<BonjourService> BonjourServiceFinder::firstResolvedService() const
{
    // List order is name order once sortAndUpdateUI has run.
    for (const std::shared_ptr<BonjourService> &service : services_) {
        if (service->status() == BonjourService::StatusResolved)
            return service;
    }
    return nullptr;
}

void BonjourServiceFinder::removeAllServices()
{
    services_.clear();
}

void BonjourServiceFinder::postChangeNotification()
{
    NSNotificationCenterQS::postNotificationName(ServiceFoundNotification, this);
}

void BonjourServiceFinder::sortAndUpdateUI()
{
    // A negative compareByName result puts a before b; stable_sort keeps the existing order of
    // equal names.
    std::stable_sort(services_.begin(), services_.end(),
                     [](const std::shared_ptr<BonjourService> &a, const std::shared_ptr<BonjourService> &b) {
                         return a->compareByName(*b) < 0;
                     });
    QVariantList descriptions;
    for (const std::shared_ptr<BonjourService> &service : std::as_const(services_))
        descriptions.append(service->description());
    QSLogInfo("updated Services \n %@", descriptions);
    postChangeNotification();
}

void BonjourServiceFinder::applicationDidEnterBackground()
{
    stopScanning();
    removeAllServices();
}

void BonjourServiceFinder::applicationDidBecomeActive()
{
    // Does nothing while a browser exists, or when no search was ever asked for (empty type).
    if (isBrowsing() || type_.isEmpty())
        return;
    searchForServicesOfType(type_, domain_);
}

void BonjourServiceFinder::netServiceBrowserDidFindService(NetServiceBrowser *, const std::shared_ptr<NetService> &service,
                                                           bool moreComing)
{
    addService(service, moreComing);
}

void BonjourServiceFinder::netServiceBrowserDidRemoveService(NetServiceBrowser *,
                                                             const std::shared_ptr<NetService> &service,
                                                             bool moreComing)
{
    removeService(service, moreComing);
}

void BonjourServiceFinder::netServiceBrowserDidNotSearch(NetServiceBrowser *, const QString &error)
{
    // An empty report is replaced by a fixed text, so error() is never empty after the browser
    // says it cannot search.
    error_ = error.isEmpty() ? QStringLiteral("service discovery is unavailable") : error;
    QSLogWarn("service discovery unavailable: %@", error_);
}

void BonjourServiceFinder::netServiceBrowserWillSearch(NetServiceBrowser *)
{
    error_.clear();
}

void BonjourServiceFinder::addService(const std::shared_ptr<NetService> &service, bool moreComing)
{
    // A duplicate name keeps the existing wrapper, but the end of a batch still sorts and posts.
    // Example: reports A (more), B (more), A (last) list A and B and post once.
    if (!serviceByName(service->name())) {
        auto wrapper = std::make_shared<BonjourService>(service);
        if (resolveServices_)
            wrapper->resolveWithTimeout(ResolveTimeoutSeconds);
        services_.append(wrapper);
    }
    if (!moreComing)
        sortAndUpdateUI();
}

void BonjourServiceFinder::removeService(const std::shared_ptr<NetService> &service, bool moreComing)
{
    // Only the first entry with that name goes; an unknown name removes nothing, yet the
    // notification is still posted.
    for (qsizetype i = 0; i < services_.size(); ++i) {
        if (services_[i]->name() == service->name()) {
            services_.removeAt(i);
            break;
        }
    }
    // An observer of the notification may drop this finder.
    QPointer<BonjourServiceFinder> self(this);
    postChangeNotification();
    // After a removal the notification is posted at once, then once more when the batch ends,
    // provided the finder still exists.
    if (self && !moreComing)
        sortAndUpdateUI();
}
