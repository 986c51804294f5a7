#pragma once

#include "platform/ui/RefreshControl.h"
#include "foundation/ClassyTable.h"
#include "helperlink/BonjourServiceFinder.h"
#include "screens/shell/QSRotatingVC.h"

#include <QHash>
#include <QPointer>
#include <memory>

class Remote;

// The root of the main stack: the helpers found on the network, the remotes saved by address, the
// movies kept on this computer, and links to settings and help. Choosing one makes it the current
// remote and opens the movie list. A Bonjour browser runs only while the list is on screen.
// One per process. Main thread only.
class ListViewController : public QSRotatingVC
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    static inline const QString HaveFoundRemoteKey = QStringLiteral("QSHaveFoundRemote");
    static inline const QString RequireTouchIdAuthKey = QStringLiteral("QSRequireTouchIdAuth");
    static inline const QString ServiceType = QStringLiteral("qs-reelcast");
    // A saved remote's connection is checked at most this often, however often the table is rebuilt.
    static constexpr qint64 ConnectionCheckIntervalMs = 10000;
    // A refresh's spinner runs at most this long.
    static constexpr double RefreshSpinnerSeconds = 3.0;

    static ListViewController &sharedInstance();
    static void resetForTesting();
    // Where each appearance's browser gets its network browser; empty (the default): avahi.
    static void setBrowserFactory(BonjourServiceFinder::BrowserFactory factory);

    ClassyTable *table() const { return table_; }
    BonjourServiceFinder *serviceFinder() const { return serviceFinder_.get(); }
    // Pull-to-refresh on the table (also F5 and Ctrl+R).
    RefreshControl *refreshControl() const { return refreshControl_; }

    void showAlertAboutConnectingToComputers();
    void selectRemote(const std::shared_ptr<Remote> &remote);
    void remoteSelected(const std::shared_ptr<Remote> &remote);
    void showRemote(const std::shared_ptr<Remote> &remote);
    // Pull-to-refresh and coming back to the foreground: search again, rescan this computer's
    // folder, and stop the spinner 3 s later.
    void rescan();
    void remoteListChanged();
    void initialiseTableStructure();
    bool scanning() const;
    // The warning row's text, or a null string.
    QString connectivityWarning() const;
    void settings();
    void help();
    void setup();
    void viewSavedRemote(const std::shared_ptr<Remote> &remote);

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ListViewController() = default;
    int serviceCount() const;
    // The set-up screen, once ever, when the list is on top with no movie handed in on its way.
    void offerSetupOnce();
    void showSetupOffer();
    void scheduleConnectionCheck(const std::shared_ptr<Remote> &remote);

    QPointer<ClassyTable> table_;
    QPointer<RefreshControl> refreshControl_;
    std::unique_ptr<BonjourServiceFinder> serviceFinder_;
    QHash<QString, qint64> lastConnectionCheckMs_; // saved remote id -> monotonic time of its check
    // The set-up screen this list offered while it is up, and whether the offer, set aside for a
    // screen shown over the list, is to come back.
    QPointer<Screen> setupOffer_;
    bool setupWaiting_ = false;
};
