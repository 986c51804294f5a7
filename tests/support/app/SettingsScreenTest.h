#pragma once

#include "helperlink/BonjourService.h"
#include "support/TempDataRoot.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <memory>

class ClassyTable;
class QSNavigationController;
class ReelcastApplication;
class Screen;
class SettingsViewController;
class TableViewCell;

// What the tests of the settings screen share: the real application, started in the test process
// as the program starts it (a returning user, no animations), with the settings screen opened from
// the computers list and used with the mouse. A test class derives from it and calls setUp() from
// initTestCase(), tearDown() from cleanupTestCase() and reset() from cleanup().
class SettingsScreenTest : public QObject
{
protected:
    // Failures through QtTest.
    void setUp();
    void tearDown();
    // Closes what is presented, goes back to the computers list and forgets the current remote,
    // the debugging switch and the local movies.
    void reset();

    SettingsViewController &settings() const;
    ClassyTable *table() const;
    QSNavigationController *main() const;
    void openSettings();
    // The back button, as a person leaves the screen.
    void leaveSettings();
    bool tap(const QString &row);
    QStringList sectionTitles() const;
    TableViewCell *cell(const QString &row) const;
    // What a person sees in front: a screen presented over the drawer root or the main stack, else
    // the main stack's top.
    Screen *frontScreen() const;
    void dismissPresented();
    // The current remote as a helper announcing publicMode (null: it says nothing).
    void makeRemote(const QString &publicMode);
    void writeLocalMovies(const QList<qint64> &sizes);
    void removeLocalMovies();
    void pressAlertButton(const QString &title, const QString &button);
    void pressSheetButton(const QString &title, const QString &button);

    // Whether the private keyring of tests/support/with-keyring.sh answers (KeyringSession).
    bool keyring_ = false;
    std::unique_ptr<TempDataRoot> root_;
    std::unique_ptr<ReelcastApplication> application_;
    std::unique_ptr<BonjourService> service_;
};
