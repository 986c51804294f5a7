#pragma once

#include "helperlink/Presets.h"
#include "helperlink/Remote.h"
#include "helperlink/SavedRemotes.h"
#include "platform/Logger.h"
#include "platform/Scheduler.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <deque>
#include <functional>
#include <memory>

// The one owner of what several parts of the program share: the remote being browsed, the saved
// remotes, the local pseudo-remote, the preset tables, the password digests, the screen-sleep
// policy, and the places where later layers hang the on-device server, the news screen, the
// navigation stack and the banner strip. Made on first use, lives for the process. Main thread
// only, except sharedFactory() and delaySleep().
class CentralAccessFactory final : public QObject
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    static inline const QString StoredRemoteInfoKey = QStringLiteral("QS_DefaultStoredRemoteInfo");
    static inline const QString StoredHelperKey = QStringLiteral("Stored helper");
    static inline const QString SavePasswordsKey = QStringLiteral("QSSavePasswords");
    static inline const QString WillResignActiveNotification =
        QStringLiteral("UIApplicationWillResignActiveNotification");
    static inline const QString WillEnterForegroundNotification =
        QStringLiteral("UIApplicationWillEnterForegroundNotification");
    // Posted (with the factory as sender) the first time in the session that the keyring did not
    // save the password table: it refused, its prompt was dismissed or it did not answer in time.
    static inline const QString PasswordNotSavedNotification = QStringLiteral("QS_PasswordNotSaved");

    // Made on first call (then the saved remotes and the password digests are read); safe from
    // any thread, made on the main thread.
    static CentralAccessFactory &sharedFactory();
    // Drops the factory; the next sharedFactory() is made afresh. Tests call it between cases;
    // ProcessTeardown calls it before the program ends.
    static void resetForTesting();

    // ---- remotes
    std::shared_ptr<Remote> currentRemote() const { return currentRemote_; }
    // Also stores the remote's helper information with "Stored helper" (now) for feedback mails.
    void setCurrentRemote(const std::shared_ptr<Remote> &remote);
    QVariantMap storedHelperInfo() const;
    SavedRemotes *savedRemotes() const { return savedRemotes_.get(); }
    void loadSavedRemotes();
    // One remote object per entry of the archive, the same objects on every call while the entry
    // stays.
    QList<std::shared_ptr<Remote>> savedRemoteList();
    // The local pseudo-remote, named by the installed title (see setLocalTitleProvider).
    std::shared_ptr<Remote> localRemote();
    Presets &thePresets() { return *thePresets_; }

    // ---- password digests (remote key → lower-case hex MD5)
    // The table lives in memory for the session; the password item in the keychain keeps it. The
    // keychain is never waited for (it may ask the person to unlock it first): its reads, writes
    // and deletion run in the background one after the other, in the order asked.
    QString passwordForKey(const QString &key) const;
    // Stores the digest of the text; a null text removes the key's entry. Then saves.
    void setPassword(const QString &password, const QString &key);
    // Reads the password item. Until it answers the table holds what this session set; then the
    // stored table joins it, this session's entries (and removals, and a wipe) standing over the
    // older ones. The current remote, when it is waiting for a password, tries the one it brought.
    void loadSavedPasswords();
    // Whether the stored table is still being read.
    bool passwordsLoading() const { return passwordsLoading_; }
    // Writes the table into the password item while "QSSavePasswords" is on, after everything
    // asked of the item before; saves that wait their turn together write the newest table once.
    void savePasswords();
    void wipePasswords();
    QVariantMap passwordStore() const { return passwordStore_; }

    // ---- screen sleep
    void setSleepDisabled(bool disabled);
    bool sleepDisabled() const { return sleepDisabled_; }
    // Keeps the screen awake for the seconds (from any thread).
    void delaySleep(double seconds);
    // What the factory last asked of the idle timer.
    bool idleTimerDisabled() const { return idleTimerDisabled_; }
    // The platform's idle timer: called with true to keep the screen awake.
    void setIdleTimerHook(std::function<void(bool disabled)> hook) { idleTimerHook_ = std::move(hook); }

    // ---- rotation policy
    bool shouldAutorotate() const { return true; }
    int supportedInterfaceOrientations() const { return 30; }
    bool shouldAutorotateToInterfaceOrientation(int) const { return true; }

    // ---- places the upper layers fill at start-up
    // The movie library's title of the local movies (names the local pseudo-remote).
    void setLocalTitleProvider(std::function<QString()> provider) { localTitleProvider_ = std::move(provider); }
    // The on-device server's check, run each time the application is about to come to the front.
    void setServerTester(std::function<void()> tester) { serverTester_ = std::move(tester); }
    QObject *navController() const { return navController_; }
    void setNavController(QObject *controller) { navController_ = controller; }
    // The news screen and the banner strip, each made by its maker on first use.
    void setFeedsViewControllerMaker(std::function<QObject *()> maker) { feedsMaker_ = std::move(maker); }
    QObject *feedsViewController();
    void setSharedAdViewMaker(std::function<QObject *()> maker) { adViewMaker_ = std::move(maker); }
    QObject *sharedAdView();
    // The ad network's banner unit id for this device class, as the ads layer installs it.
    static QString bannerAdUnitId();
    static void setBannerAdUnitIdProvider(std::function<QString()> provider);

private:
    CentralAccessFactory();
    void setIdleTimerDisabled(bool disabled);
    void savePasswordsSettingChanged();
    // A step on the password item: it calls `next` once the keychain has answered it.
    using KeychainStep = std::function<void(std::function<void()> next)>;
    void runKeychainStep(KeychainStep step);
    void nextKeychainStep();
    void passwordsLoaded(const QVariant &stored);
    void passwordsNotSaved();

    bool sleepDisabled_ = false;
    std::shared_ptr<Remote> currentRemote_;
    // The current remote's Bonjour service, which the computers list drops with its browser: the
    // remote's address, port, version and public mode come from it.
    std::shared_ptr<BonjourService> currentService_;
    std::unique_ptr<SavedRemotes> savedRemotes_;
    QList<std::shared_ptr<Remote>> savedRemoteObjects_;
    std::unique_ptr<Presets> thePresets_;
    QPointer<QObject> feedsViewController_;
    QPointer<QObject> navController_;
    std::shared_ptr<Remote> localRemote_;
    QVariantMap passwordStore_;
    std::deque<KeychainStep> keychainSteps_;
    bool keychainBusy_ = false;
    bool saveWaiting_ = false;
    // While the stored table is being read: what this session changed meanwhile (an invalid
    // value: removed), and whether it wiped the table.
    bool passwordsLoading_ = false;
    QHash<QString, QVariant> changedWhileLoading_;
    bool wipedWhileLoading_ = false;
    bool toldPasswordsNotSaved_ = false;
    Scheduler::TaskId delaySleepTimer_ = 0;
    QPointer<QObject> sharedAdView_;
    bool idleTimerDisabled_ = false;
    bool savePasswordsWasOn_ = true;
    std::function<void(bool)> idleTimerHook_;
    std::function<QString()> localTitleProvider_;
    std::function<void()> serverTester_;
    std::function<QObject *()> feedsMaker_;
    std::function<QObject *()> adViewMaker_;
};
