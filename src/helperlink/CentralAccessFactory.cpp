/*
 * Process-wide owner made lazily on the main thread, with the pointer published atomically for
 * other threads. The password table maps remote keys to hex MD5 digests in memory. Every keychain
 * access is queued as a step, and each step calls `next` when the keychain answers, so reads,
 * writes and deletions run one after another in the order asked. The first load merges the stored
 * table with changes made while it was read, and saves waiting their turn collapse into one write.
 * The screen-sleep state combines a permanent flag and a one-shot timer, and both drive the
 * installed idle-timer hook.
 */
#include "helperlink/CentralAccessFactory.h"

#include "foundation/NSDateQS.h"
#include "helperlink/BonjourService.h"
#include "foundation/NSNotificationCenterQS.h"
#include "foundation/NSUserDefaultsQS.h"
#include "foundation/QSCloudDefaults.h"
#include "helperlink/KeychainWrapper.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/ProcessTeardown.h"

#include <QCryptographicHash>
#include <atomic>

QS_DEFINE_LOGGING(CentralAccessFactory, 7)

namespace {
// Atomic so any thread can read the pointer without a lock; only the main thread writes it.
std::atomic<CentralAccessFactory *> factoryInstance{nullptr};
// A file-level provider, not part of the instance, so it outlives resetForTesting.
std::function<QString()> bannerAdUnitIdProvider;
} // namespace

CentralAccessFactory &CentralAccessFactory::sharedFactory()
{
    if (CentralAccessFactory *factory = factoryInstance.load())
        return *factory;
    if (!isMainThread()) {
        // Made on the main thread, which it belongs to; no lock is held while waiting for it.
        runOnMainAndWait([] { sharedFactory(); });
        return *factoryInstance.load();
    }
    // loadSavedPasswords only queues the keychain read; passwordsLoaded fills the table later,
    // after the factory is published.
    auto *factory = new CentralAccessFactory;
    factory->loadSavedRemotes();
    factory->loadSavedPasswords();
    factoryInstance = factory;
    // Its remotes hold timers and queues: taken down before the program ends.
    ProcessTeardown::add(&CentralAccessFactory::resetForTesting);
    return *factory;
}

void CentralAccessFactory::resetForTesting()
{
    // exchange reads and clears the pointer in one step, so the next sharedFactory makes a new
    // factory.
    delete factoryInstance.exchange(nullptr);
}

CentralAccessFactory::CentralAccessFactory()
    : thePresets_(std::make_unique<Presets>())
{
    NSNotificationCenterQS::addObserverOwnedBy(this, WillEnterForegroundNotification, [this](const Notification &) {
        if (serverTester_)
            serverTester_();
    });
    NSNotificationCenterQS::addObserverOwnedBy(this, WillResignActiveNotification, [this](const Notification &) {
        // With saving off, only the in-memory table is cleared: the save that wipePasswords starts
        // returns at once.
        if (!QSCloudDefaults::boolForKey(SavePasswordsKey))
            wipePasswords();
    });
    // Kept so savePasswordsSettingChanged can tell a change from on to off.
    savePasswordsWasOn_ = QSCloudDefaults::boolForKey(SavePasswordsKey);
    NSNotificationCenterQS::addObserverOwnedBy(this, SavePasswordsKey,
                                               [this](const Notification &) { savePasswordsSettingChanged(); });
}

// ---- remotes

void CentralAccessFactory::setCurrentRemote(const std::shared_ptr<Remote> &remote)
{
    currentRemote_ = remote;
    BonjourService *service = remote ? remote->service() : nullptr;
    // Holds the service strongly, so it outlives the browser that listed it; lock() gives null
    // when no shared_ptr owns the service.
    currentService_ = service ? service->weak_from_this().lock() : nullptr;
    // A null remote leaves the previously stored helper information in the defaults.
    if (!remote)
        return;
    QVariantMap info = remote->helperInfo();
    info.insert(StoredHelperKey, NSDateQS::shortDateTimeDescription(Clock::current().now()));
    NSUserDefaultsQS::setObject(info, StoredRemoteInfoKey);
}

QVariantMap CentralAccessFactory::storedHelperInfo() const
{
    return NSUserDefaultsQS::objectForKey(StoredRemoteInfoKey).toMap();
}

void CentralAccessFactory::loadSavedRemotes()
{
    // The cached objects are dropped, so the next savedRemoteList makes fresh Remote objects for
    // the new archive.
    savedRemotes_ = std::make_unique<SavedRemotes>();
    savedRemotes_->load();
    savedRemoteObjects_.clear();
}

QList<std::shared_ptr<Remote>> CentralAccessFactory::savedRemoteList()
{
    QList<std::shared_ptr<Remote>> result;
    for (const SavedRemote &saved : savedRemotes_->remotes()) {
        std::shared_ptr<Remote> remote;
        // Matched by id. Example: archive [a, b] with cache [b, c] gives [new a, existing b], and
        // c leaves the cache at the assignment below.
        for (const auto &existing : std::as_const(savedRemoteObjects_)) {
            if (existing->savedRemoteId() == saved.savedRemotePasswordKey) {
                remote = existing;
                break;
            }
        }
        if (!remote)
            remote = Remote::remoteWithSavedRemote(saved);
        result.append(remote);
    }
    savedRemoteObjects_ = result;
    return result;
}

std::shared_ptr<Remote> CentralAccessFactory::localRemote()
{
    // Made once, so the title provider is read only on the first call.
    if (!localRemote_) {
        localRemote_ = std::make_shared<Remote>();
        localRemote_->setName(localTitleProvider_ ? localTitleProvider_() : QString());
        localRemote_->setLocalListingOnly(true);
    }
    return localRemote_;
}

// ---- password digests

QString CentralAccessFactory::passwordForKey(const QString &key) const
{
    // A missing key gives an empty string.
    return passwordStore_.value(key).toString();
}

void CentralAccessFactory::setPassword(const QString &password, const QString &key)
{
    // Only a null text removes the entry; an empty but non-null text is stored as the digest of
    // empty input.
    if (password.isNull())
        passwordStore_.remove(key);
    else
        passwordStore_.insert(key, QString::fromLatin1(
                                       QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Md5).toHex()));
    // For a removed key, value() is an invalid QVariant, which passwordsLoaded treats as a
    // removal.
    if (passwordsLoading_)
        changedWhileLoading_.insert(key, passwordStore_.value(key));
    savePasswords();
}

void CentralAccessFactory::loadSavedPasswords()
{
    // Reset so the merge in passwordsLoaded sees only changes made from now on.
    passwordsLoading_ = true;
    changedWhileLoading_.clear();
    wipedWhileLoading_ = false;
    QPointer<CentralAccessFactory> self(this);
    runKeychainStep([self](std::function<void()> next) {
        auto wrapper = std::make_shared<KeychainWrapper>();
        // The wrapper is captured to keep it alive until lookUp answers. The status is ignored:
        // anything but a map counts as no stored table. next runs even when the factory is gone,
        // so the queue keeps moving.
        wrapper->lookUp([self, wrapper, next = std::move(next)](int) {
            if (self)
                self->passwordsLoaded(wrapper->objectForKey(KeychainWrapper::ValueDataKey));
            next();
        });
    });
}

void CentralAccessFactory::passwordsLoaded(const QVariant &stored)
{
    QVariantMap table;
    // The stored table is ignored when this session wiped the passwords while it was being read.
    if (stored.typeId() == QMetaType::QVariantMap && !wipedWhileLoading_)
        table = stored.toMap();
    // This session's changes win. Example: stored {a: x, b: y}, with a set to z and b removed
    // meanwhile, gives {a: z}.
    for (auto change = changedWhileLoading_.cbegin(); change != changedWhileLoading_.cend(); ++change) {
        if (change.value().isValid())
            table.insert(change.key(), change.value());
        else
            table.remove(change.key());
    }
    const QString current = currentRemote_ ? currentRemote_->remoteId() : QString();
    // Taken before the changes are cleared; a password set for the current remote during loading
    // is not retried with the stored one.
    const bool typedMeanwhile = changedWhileLoading_.contains(current);
    passwordStore_ = table;
    passwordsLoading_ = false;
    changedWhileLoading_.clear();
    // A remote asked for before the table came was asked without its saved password.
    if (currentRemote_ && !currentRemote_->authed() && !typedMeanwhile && !passwordForKey(current).isEmpty())
        currentRemote_->checkPassword();
}

void CentralAccessFactory::savePasswords()
{
    // A save already queued reads the table when its turn comes. Example: three setPassword calls
    // while the keychain is busy queue one step, which writes all three digests.
    if (!QSCloudDefaults::boolForKey(SavePasswordsKey) || saveWaiting_)
        return;
    saveWaiting_ = true;
    QPointer<CentralAccessFactory> self(this);
    runKeychainStep([self](std::function<void()> next) {
        // Cleared as the step starts, so a change after this point queues a new save.
        if (self)
            self->saveWaiting_ = false;
        // The table as it is when its turn comes, while saving is still on.
        if (!self || !QSCloudDefaults::boolForKey(SavePasswordsKey)) {
            next();
            return;
        }
        auto wrapper = std::make_shared<KeychainWrapper>();
        // Reports a failed write or read through passwordsNotSaved, then always advances the
        // queue.
        const auto saved = [self, next = std::move(next)](int status) {
            if (self && status != KeychainStore::Success)
                self->passwordsNotSaved();
            next();
        };
        // The table is captured by value when the step runs; the write happens only if the read
        // succeeded or found no item.
        wrapper->lookUp([wrapper, table = self->passwordStore_, saved](int status) {
            // A keychain that could not be read will not be written either.
            if (status != KeychainStore::Success && status != KeychainStore::ItemNotFound)
                saved(status);
            else
                wrapper->setObject(table, KeychainWrapper::ValueDataKey, saved);
        });
    });
}

void CentralAccessFactory::wipePasswords()
{
    QSLogInfo("Wiping passwords");
    // During loading, earlier session changes are dropped and the wipe flag makes passwordsLoaded
    // ignore the stored table.
    passwordStore_ = QVariantMap();
    if (passwordsLoading_) {
        changedWhileLoading_.clear();
        wipedWhileLoading_ = true;
    }
    savePasswords();
}

void CentralAccessFactory::passwordsNotSaved()
{
    // Posted at most once per factory.
    if (toldPasswordsNotSaved_)
        return;
    toldPasswordsNotSaved_ = true;
    NSNotificationCenterQS::postNotificationName(PasswordNotSavedNotification, this);
}

void CentralAccessFactory::runKeychainStep(KeychainStep step)
{
    keychainSteps_.push_back(std::move(step));
    // A step queued while another runs waits, because keychainBusy_ stays true until the queue is
    // empty.
    if (!keychainBusy_)
        nextKeychainStep();
}

void CentralAccessFactory::nextKeychainStep()
{
    keychainBusy_ = !keychainSteps_.empty();
    if (!keychainBusy_)
        return;
    // The step is popped before it runs; its `next` calls back here for the following one.
    KeychainStep step = std::move(keychainSteps_.front());
    keychainSteps_.pop_front();
    QPointer<CentralAccessFactory> self(this);
    // Guarded, so a factory that was reset stops draining its queue.
    step([self] {
        if (self)
            self->nextKeychainStep();
    });
}

void CentralAccessFactory::savePasswordsSettingChanged()
{
    const bool on = QSCloudDefaults::boolForKey(SavePasswordsKey);
    // Only a change from on to off acts. The wipe's own save returns because saving is off, then
    // the item deletion is queued after any pending steps.
    if (savePasswordsWasOn_ && !on) {
        // "Delete them all!": the table and the stored item both go, so no digest outlives the choice.
        wipePasswords();
        runKeychainStep([](std::function<void()> next) {
            auto wrapper = std::make_shared<KeychainWrapper>();
            wrapper->resetKeychainItem([next = std::move(next)](int status) {
                if (status == KeychainStore::Success)
                    QSLogInfo("stored passwords removed");
                next();
            });
        });
    }
    savePasswordsWasOn_ = on;
}

// ---- screen sleep

void CentralAccessFactory::setIdleTimerDisabled(bool disabled)
{
    // Remembered even when no hook is installed.
    idleTimerDisabled_ = disabled;
    if (idleTimerHook_)
        idleTimerHook_(disabled);
}

void CentralAccessFactory::setSleepDisabled(bool disabled)
{
    sleepDisabled_ = disabled;
    // Turning sleep back on while a delay timer is pending leaves the screen awake until the timer
    // fires.
    if (disabled) {
        QSLogInfo("sleep disabled");
        setIdleTimerDisabled(true);
    } else if (delaySleepTimer_) {
        QSLogInfo("sleep enabled - but let the timer do it");
    } else {
        QSLogInfo("sleep enabled");
        setIdleTimerDisabled(false);
    }
}

void CentralAccessFactory::delaySleep(double seconds)
{
    // Forwarded to the main thread, where the timer and the hook are used.
    if (!isMainThread()) {
        QPointer<CentralAccessFactory> self(this);
        runOnMain([self, seconds] {
            if (self)
                self->delaySleep(seconds);
        });
        return;
    }
    // A new delay replaces the old one. Example: delaySleep(30) followed 10 s later by
    // delaySleep(5) keeps the screen awake until 5 s after the second call.
    if (delaySleepTimer_) {
        Scheduler::current().cancel(delaySleepTimer_);
        delaySleepTimer_ = 0;
    }
    QSLogInfo("delay sleep %f", seconds);
    setIdleTimerDisabled(true);
    // Seconds become milliseconds, e.g. 2.5 becomes 2500. When the timer fires, sleep is
    // re-enabled only if setSleepDisabled(true) is not in force.
    delaySleepTimer_ = Scheduler::current().schedule(
        qint64(seconds * 1000),
        [this] {
            QSLogInfo("sleep re-enable timer fired");
            if (!sleepDisabled_)
                setIdleTimerDisabled(false);
            delaySleepTimer_ = 0;
        },
        this);
}

// ---- places the upper layers fill

QObject *CentralAccessFactory::feedsViewController()
{
    // Held by QPointer, so a destroyed view is made again by the maker on the next call; without a
    // maker the result is null.
    if (!feedsViewController_ && feedsMaker_)
        feedsViewController_ = feedsMaker_();
    return feedsViewController_;
}

QObject *CentralAccessFactory::sharedAdView()
{
    if (!sharedAdView_ && adViewMaker_)
        sharedAdView_ = adViewMaker_();
    return sharedAdView_;
}

QString CentralAccessFactory::bannerAdUnitId()
{
    // Empty when the ads layer installed no provider.
    return bannerAdUnitIdProvider ? bannerAdUnitIdProvider() : QString();
}

void CentralAccessFactory::setBannerAdUnitIdProvider(std::function<QString()> provider)
{
    bannerAdUnitIdProvider = std::move(provider);
}
