// The application's shell from the real keyboard (xdotool) on a real X server (Xvfb, no window
// manager; run by tests/support/with-xvfb.sh), in phone- and tablet-sized windows: Tab reaches the
// navigator's menu button and Return on it opens the navigator; F10 opens the navigator, whose
// arrows and Return work as ever; Escape on the play options pushed over "Pick a Movie" closes
// the play options alone, and a second Escape the folder browser.
#include "app/ReelcastApplication.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "screens/BrowseViewController.h"
#include "screens/MovieListViewController.h"
#include "screens/PlayViewController.h"
#include "screens/SettingsViewController.h"
#include "screens/shell/HubController.h"
#include "screens/shell/QSDrawerController.h"
#include "screens/shell/QSNavigationController.h"
#include "screens/shell/QSWindow.h"
#include "support/ApplicationScreens.h"
#include "support/ReturningUser.h"
#include "support/ScreenshotWriter.h"
#include "support/UserDriver.h"
#include "support/XDriver.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTest>
#include <memory>

namespace {
constexpr int ScreenTimeoutMs = 30000;
// More than every stop of the movie list's window: a Tab cycle that never reaches a stop misses it.
constexpr int TabsAround = 40;

QWidget *focus()
{
    return QApplication::focusWidget();
}

QString focusName()
{
    return UserDriver::describe(focus());
}

// The row of that title a person sees: shown, and not under anything.
TableViewCell *cellInView(const QString &title)
{
    for (TableViewCell *cell : UserDriver::shown<TableViewCell>()) {
        if (cell->textLabel() && cell->textLabel()->text() == title && UserDriver::onTop(cell))
            return cell;
    }
    return nullptr;
}
} // namespace

class TestShellKeysUnderX : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void tabReachesTheMenuButton_data();
    void tabReachesTheMenuButton();
    void f10OpensTheNavigator_data();
    void f10OpensTheNavigator();
    void escapeClosesThePlayOptionsAlone_data();
    void escapeClosesThePlayOptionsAlone();

private:
    QWidget *window() const { return application_->window(); }
    HubController &hub() const { return HubController::sharedInstance(); }
    QSNavigationController *main() const { return hub().mainNavController(); }
    void addWindowSizes();
    void clickWhenShown(QWidget *widget);
    // Down (on the real keyboard) until the row the table's keyboard is on shows the text.
    void downTo(TableView *table, const QString &row);
    void save(const QString &name);

    std::unique_ptr<ReturningUser> user_;
    std::unique_ptr<ReelcastApplication> application_;
};

void TestShellKeysUnderX::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ReturningUser::Hands hands;
    hands.click = [](QWidget *widget) { return XDriver::clickAt(widget); };
    hands.typeLine = [](const QString &text) { return XDriver::type(text) && XDriver::key(QStringLiteral("Return")); };
    user_ = std::make_unique<ReturningUser>(hands);
    user_->prepare();
    if (QTest::currentTestFailed())
        return;
    application_ = std::make_unique<ReelcastApplication>();
    application_->launch();
    QVERIFY(window());
    QVERIFY(QTest::qWaitForWindowExposed(window()));
    // The window has the keyboard, as the one window of a desktop session has.
    QVERIFY(XDriver::xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window()->winId())}));
    QTRY_VERIFY_WITH_TIMEOUT(window()->isActiveWindow(), ScreenTimeoutMs);
}

void TestShellKeysUnderX::cleanupTestCase()
{
    application_.reset();
    ApplicationScreens::takeDown();
    user_.reset();
}

void TestShellKeysUnderX::init()
{
    QFETCH(QSize, size);
    window()->resize(size);
    QTRY_COMPARE_WITH_TIMEOUT(window()->size(), size, ScreenTimeoutMs);
}

void TestShellKeysUnderX::cleanup()
{
    ReturningUser::backToTheComputers(ScreenTimeoutMs);
}

void TestShellKeysUnderX::addWindowSizes()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("phone") << ScreenshotWriter::Phone;
    QTest::newRow("tablet") << ScreenshotWriter::Tablet;
}

void TestShellKeysUnderX::save(const QString &name)
{
    window()->repaint();
    QVERIFY(XDriver::saveOnScreen(window(), name + QLatin1Char('-') + QString(QTest::currentDataTag())));
}

void TestShellKeysUnderX::clickWhenShown(QWidget *widget)
{
    QPointer<QWidget> guard(widget);
    QTRY_VERIFY2_WITH_TIMEOUT(guard && UserDriver::onTop(guard), qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
    QVERIFY(XDriver::clickAt(guard));
}

void TestShellKeysUnderX::downTo(TableView *table, const QString &row)
{
    const auto onRow = [&] {
        TableViewCell *cell = ReturningUser::selectedCell(table);
        return cell && cell->textLabel()->text() == row;
    };
    for (int i = 0; i < 30 && !onRow(); ++i) {
        const IndexPath before = table->indexPathForSelectedRow();
        QVERIFY(XDriver::key(QStringLiteral("Down")));
        QTRY_VERIFY_WITH_TIMEOUT(table->indexPathForSelectedRow() != before, ScreenTimeoutMs);
    }
    QVERIFY2(onRow(), qPrintable(UserDriver::describe(ReturningUser::selectedCell(table))));
}

void TestShellKeysUnderX::tabReachesTheMenuButton_data()
{
    addWindowSizes();
}

// Tab goes round the movie list's window through the menu button; Return on it opens the navigator.
void TestShellKeysUnderX::tabReachesTheMenuButton()
{
    user_->openThisComputersMovies(ScreenTimeoutMs);
    if (QTest::currentTestFailed())
        return;
    QPointer<QWidget> menu = main()->navigationBar()->leftWidget();
    QVERIFY(menu);
    QStringList stops;
    for (int i = 0; i < TabsAround && focus() != menu; ++i) {
        QWidget *before = focus();
        QVERIFY(XDriver::key(QStringLiteral("Tab")));
        QTRY_VERIFY2_WITH_TIMEOUT(focus() != before, qPrintable(focusName()), ScreenTimeoutMs);
        stops.append(focusName());
    }
    QVERIFY2(focus() == menu, qPrintable(QStringLiteral("Tab went through ") + stops.join(QStringLiteral(", "))));
    save(QStringLiteral("UnderX-ShellMenuButtonFocused"));
    QVERIFY(XDriver::key(QStringLiteral("Return")));
    QTRY_COMPARE_WITH_TIMEOUT(hub().drawerController()->openSide(), DrawerController::Side::Left, ScreenTimeoutMs);
    QVERIFY(XDriver::key(QStringLiteral("Escape")));
    QTRY_COMPARE_WITH_TIMEOUT(hub().drawerController()->openSide(), DrawerController::Side::None, ScreenTimeoutMs);
}

void TestShellKeysUnderX::f10OpensTheNavigator_data()
{
    addWindowSizes();
}

// F10 on the movie list opens the navigator with its keys; Down and Return choose a row in it.
void TestShellKeysUnderX::f10OpensTheNavigator()
{
    user_->openThisComputersMovies(ScreenTimeoutMs);
    if (QTest::currentTestFailed())
        return;
    QTest::qWait(200); // the focus a click or a change of screens hands on has settled
    QVERIFY(XDriver::key(QStringLiteral("F10")));
    QTRY_COMPARE_WITH_TIMEOUT(hub().drawerController()->openSide(), DrawerController::Side::Left, ScreenTimeoutMs);
    const QString settings = QStringLiteral("Settings");
    QTRY_VERIFY_WITH_TIMEOUT(UserDriver::onTop(UserDriver::cell(settings)), ScreenTimeoutMs);
    QTRY_VERIFY2_WITH_TIMEOUT(qobject_cast<TableView *>(focus()) && hub().leftNavController()->view()->isAncestorOf(focus()),
                              qPrintable(focusName()), ScreenTimeoutMs);
    downTo(qobject_cast<TableView *>(focus()), settings);
    save(QStringLiteral("UnderX-ShellNavigatorFromF10"));
    QVERIFY(XDriver::key(QStringLiteral("Return")));
    QTRY_VERIFY_WITH_TIMEOUT(SettingsViewController::sharedInstance().isAppeared(), ScreenTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(hub().drawerController()->openSide(), DrawerController::Side::None, ScreenTimeoutMs);
}

void TestShellKeysUnderX::escapeClosesThePlayOptionsAlone_data()
{
    addWindowSizes();
}

// The play options pushed over the folder browser: one Escape takes them away and leaves the
// browser; the next Escape closes the browser.
void TestShellKeysUnderX::escapeClosesThePlayOptionsAlone()
{
    user_->openHelpersMovies(ScreenTimeoutMs);
    if (QTest::currentTestFailed())
        return;
    clickWhenShown(UserDriver::button(QStringLiteral("Add a movie")));
    BrowseViewController &browser = BrowseViewController::sharedInstance();
    QTRY_VERIFY_WITH_TIMEOUT(browser.isAppeared(), ScreenTimeoutMs);
    // The browser's pages beside the one in view hold rows of the same names.
    TableViewCell *file = nullptr;
    QTRY_VERIFY2_WITH_TIMEOUT((file = cellInView(ReturningUser::HelperFile)), qPrintable(UserDriver::shownTexts()),
                              ScreenTimeoutMs);
    QVERIFY(XDriver::clickAt(file));
    PlayViewController &options = PlayViewController::sharedInstance();
    QTRY_VERIFY2_WITH_TIMEOUT(options.isAppeared() && UserDriver::button(QStringLiteral("Watch!")),
                              qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
    QTest::qWait(200); // the focus a click or a change of screens hands on has settled
    const QString where = focusName();
    QVERIFY(XDriver::key(QStringLiteral("Escape")));
    QTRY_VERIFY2_WITH_TIMEOUT(!options.isAppeared() && browser.isAppeared(),
                              qPrintable(QStringLiteral("Escape with the focus on %1: %2").arg(where, UserDriver::shownTexts())),
                              ScreenTimeoutMs);
    // Only the play options went: the browser stays, presented over the movie list.
    QTest::qWait(300);
    QVERIFY(browser.isAppeared());
    QVERIFY(!MovieListViewController::sharedInstance().isAppeared());
    save(QStringLiteral("UnderX-ShellBrowserAfterEscape"));
    QVERIFY(XDriver::key(QStringLiteral("Escape")));
    QTRY_VERIFY_WITH_TIMEOUT(!browser.isAppeared() && MovieListViewController::sharedInstance().isAppeared(),
                             ScreenTimeoutMs);
}

QTEST_MAIN(TestShellKeysUnderX)
#include "tst_ShellKeysUnderX.moc"
