#pragma once

#include "foundation/ClassyTable.h"
#include "screens/shell/QSRotatingVC.h"

#include <QPointer>

class CT_CellController;
class QSNavigationController;

// The settings and information screen: one table whose rows either toggle a setting or open
// another screen, a web page or a mail. Five taps on the "Build" row within one visit turn the
// "Debugging" section on or off (the standard setting "QSDebugging"). Rebuilt on each appearance
// and whenever anonymous statistics are switched on or off. One per process. Main thread only.
class SettingsViewController : public QSRotatingVC
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    static inline const QString ScreenName = QStringLiteral("SettingsViewController");
    static inline const QString DebuggingKey = QStringLiteral("QSDebugging");
    static inline const QString EnableTvOutKey = QStringLiteral("QSEnableTvOut");
    static inline const QString TouchIdKey = QStringLiteral("QSRequireTouchIdAuth");
    static constexpr int tapsToToggleDebugging = 5;

    static SettingsViewController &sharedInstance();
    static void resetForTesting();

    ClassyTable *table() const { return table_; }
    int shakeCount() const { return shakeCount_; }
    int preferredStatusBarStyle() const { return 1; }
    void updateTable();

    // ---- what the rows do
    void admin();
    void setup();
    void fileSharing();
    void help();
    void feedback();
    void facebook();
    void forum();
    void newsletter();
    void manual();
    void gestures();
    void savePasswordsTapped(const std::shared_ptr<CT_CellController> &row);
    void stopSavingPasswords(const std::shared_ptr<CT_CellController> &row);
    void touchIdLockTapped(const std::shared_ptr<CT_CellController> &row);
    void anonymousStatistics();
    void otherApps();
    void about();
    void credits();
    void buildTapped();
    void viewLogs();
    void crashInfo();
    void testConnection();
    // Asks first: every synced setting goes.
    void clearCloudSettings();

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    SettingsViewController();
    // This screen's stack; the main one while it is in none.
    QSNavigationController *stack() const;
    void push(Screen *screen);
    void presentInOwnStack(Screen *screen);
    void showSitePage(const QString &path);
    void addHelpSections();
    void addSettingsSection();
    void addInfoSection();
    void addDebuggingSection();

    QPointer<ClassyTable> table_;
    std::shared_ptr<CT_CellController> template_;
    int shakeCount_ = 0;
};
