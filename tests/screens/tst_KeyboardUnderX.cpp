// The real application on a real X server (Xvfb, no window manager; run by
// tests/support/with-xvfb.sh), worked with the real keyboard and pointer (xdotool) in phone- and
// tablet-sized windows: Return plays the movie row the keyboard is on after a trip to the search
// field; Escape leaves the administration after Return in its field, the folder browser presented
// from "Add a movie" and the statistics screen back from its page; no focus ring shows on screen
// after a click, one shows once Tab is pressed and goes with the next click; the texts of the row
// the keyboard is on read on its highlight as the X server shows it; the menu key and Shift+F10
// open a movie's actions, and the arrows and Return work in the navigator.
#include "app/ReelcastApplication.h"
#include "foundation/ClassyTable.h"
#include "library/movies/Movie.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "screens/AdminViewController.h"
#include "screens/AnalyticsOptOutController.h"
#include "screens/BrowseViewController.h"
#include "screens/MovieActionsViewController.h"
#include "screens/MovieListViewController.h"
#include "screens/SettingsViewController.h"
#include "screens/shell/HubController.h"
#include "screens/shell/QSDrawerController.h"
#include "screens/shell/QSNavigationController.h"
#include "screens/shell/QSWindow.h"
#include "support/ApplicationScreens.h"
#include "support/Contrast.h"
#include "support/FocusStops.h"
#include "support/MainRoad.h"
#include "support/ReturningUser.h"
#include "support/ScreenshotWriter.h"
#include "support/UserDriver.h"
#include "support/XDriver.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>
#include <memory>

namespace {
const QString &MovieFile = ReturningUser::MovieFile;
const QString &ComputerName = ReturningUser::ComputerName;
const QString &HelperFile = ReturningUser::HelperFile;
constexpr int ScreenTimeoutMs = 30000;

QWidget *focus()
{
    return QApplication::focusWidget();
}

QString focusName()
{
    return UserDriver::describe(focus());
}

QStringList ringsShown(QWidget *window)
{
    return ReturningUser::ringsShown(window);
}

TableViewCell *selectedCell(TableView *table)
{
    return ReturningUser::selectedCell(table);
}
} // namespace

class TestKeyboardUnderX : public QObject
{
    Q_OBJECT
public:
    enum class Place { Administration, PickAMovie, AnonymousStatistics };
    Q_ENUM(Place)
    enum class Click { OpenSettings, BackToTheList, Edit };
    Q_ENUM(Click)

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void returnPlaysTheRowAfterTheSearchField_data();
    void returnPlaysTheRowAfterTheSearchField();
    void escapeLeavesTheScreen_data();
    void escapeLeavesTheScreen();
    void ringOnScreenOnlyFromTheKeyboard_data();
    void ringOnScreenOnlyFromTheKeyboard();
    void rowTheKeyboardIsOnReadsOnScreen_data();
    void rowTheKeyboardIsOnReadsOnScreen();
    void menuKeysOpenTheMoviesActions_data();
    void menuKeysOpenTheMoviesActions();
    void navigatorFromTheKeyboard_data();
    void navigatorFromTheKeyboard();

private:
    QWidget *window() const { return application_->window(); }
    HubController &hub() const { return HubController::sharedInstance(); }
    QSNavigationController *main() const { return hub().mainNavController(); }
    MovieListViewController &movieList() const { return MovieListViewController::sharedInstance(); }
    void clickWhenShown(QWidget *widget);
    void openThisComputersMovies();
    // A helper's movie list, logging in the first time.
    void openHelpersMovies();
    void openSettings(const QString &row);
    // Tab (on the real keyboard) until the table has the focus, when the keys are elsewhere.
    void tabTo(TableView *table);
    // Down (on the real keyboard) until the row the table's keyboard is on shows the text.
    void downTo(TableView *table, const QString &row);
    void save(const QString &name);

    std::unique_ptr<ReturningUser> user_;
    std::unique_ptr<ReelcastApplication> application_;
};

void TestKeyboardUnderX::initTestCase()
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

void TestKeyboardUnderX::cleanupTestCase()
{
    application_.reset();
    ApplicationScreens::takeDown();
    user_.reset();
}

void TestKeyboardUnderX::init()
{
    QFETCH(QSize, size);
    window()->resize(size);
    QTRY_COMPARE_WITH_TIMEOUT(window()->size(), size, ScreenTimeoutMs);
}

void TestKeyboardUnderX::cleanup()
{
    ReturningUser::backToTheComputers(ScreenTimeoutMs);
}

void TestKeyboardUnderX::save(const QString &name)
{
    window()->repaint();
    QVERIFY(XDriver::saveOnScreen(window(), name + QLatin1Char('-')
                                                + QString(QTest::currentDataTag()).section(QLatin1Char(','), -1).trimmed()));
}

void TestKeyboardUnderX::clickWhenShown(QWidget *widget)
{
    QPointer<QWidget> guard(widget);
    QTRY_VERIFY2_WITH_TIMEOUT(guard && UserDriver::onTop(guard), qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
    QVERIFY(XDriver::clickAt(guard));
}

void TestKeyboardUnderX::openThisComputersMovies()
{
    user_->openThisComputersMovies(ScreenTimeoutMs);
}

void TestKeyboardUnderX::openHelpersMovies()
{
    user_->openHelpersMovies(ScreenTimeoutMs);
}

void TestKeyboardUnderX::openSettings(const QString &row)
{
    user_->openSettings(ScreenTimeoutMs);
    SettingsViewController &settings = SettingsViewController::sharedInstance();
    if (QTest::currentTestFailed() || row.isEmpty())
        return;
    // The real wheel, over the list, until the row shows whole.
    QVERIFY(XDriver::pointAt(settings.table()->viewport()));
    for (int i = 0; i < 40 && !UserDriver::onTop(UserDriver::cell(row)); ++i) {
        QVERIFY(XDriver::xdotool({QStringLiteral("click"), QStringLiteral("5")}));
        QTest::qWait(50);
    }
    clickWhenShown(UserDriver::cell(row));
}

void TestKeyboardUnderX::tabTo(TableView *table)
{
    for (int i = 0; i < 12 && focus() != table; ++i) {
        QWidget *before = focus();
        QVERIFY(XDriver::key(QStringLiteral("Tab")));
        QTRY_VERIFY_WITH_TIMEOUT(focus() != before, ScreenTimeoutMs);
    }
    QTRY_VERIFY2_WITH_TIMEOUT(focus() == table, qPrintable(focusName()), ScreenTimeoutMs);
}

void TestKeyboardUnderX::downTo(TableView *table, const QString &row)
{
    // Up from the last row; a list rebuilt meanwhile (its highlight gone) is walked again.
    QString step = QStringLiteral("Down");
    const auto onRow = [&] { return selectedCell(table) && selectedCell(table)->textLabel()->text() == row; };
    for (int i = 0; i < 60 && !onRow(); ++i) {
        const IndexPath before = table->indexPathForSelectedRow();
        QVERIFY(XDriver::key(step));
        if (!QTest::qWaitFor([&] { return table->indexPathForSelectedRow() != before; }, 2000))
            step = step == QStringLiteral("Down") ? QStringLiteral("Up") : QStringLiteral("Down");
    }
    QVERIFY2(onRow(), qPrintable(UserDriver::describe(selectedCell(table))));
}

// Tab into the search field of a movie list (this computer's, a helper's), Shift+Tab back to the
// list, Down and Return: the movie plays.
void TestKeyboardUnderX::returnPlaysTheRowAfterTheSearchField_data()
{
    QTest::addColumn<bool>("helpers");
    QTest::addColumn<QSize>("size");
    QTest::newRow("this computer's list, phone") << false << ScreenshotWriter::Phone;
    QTest::newRow("this computer's list, tablet") << false << ScreenshotWriter::Tablet;
    QTest::newRow("helper's list, phone") << true << ScreenshotWriter::Phone;
    QTest::newRow("helper's list, tablet") << true << ScreenshotWriter::Tablet;
}

void TestKeyboardUnderX::returnPlaysTheRowAfterTheSearchField()
{
    QFETCH(bool, helpers);
    if (helpers)
        openHelpersMovies();
    else
        openThisComputersMovies();
    if (QTest::currentTestFailed())
        return;
    ClassyTable *table = movieList().table();
    tabTo(table);
    QVERIFY(XDriver::key(QStringLiteral("Tab")));
    QTRY_VERIFY2_WITH_TIMEOUT(qobject_cast<QLineEdit *>(focus()) && table->searching(), qPrintable(focusName()), ScreenTimeoutMs);
    QVERIFY(XDriver::key(QStringLiteral("shift+Tab")));
    QTRY_COMPARE_WITH_TIMEOUT(focus(), static_cast<QWidget *>(table), ScreenTimeoutMs);
    downTo(table, MovieFile);
    save(QStringLiteral("UnderX-KeyboardMovieRow"));
    QVERIFY(XDriver::key(QStringLiteral("Return")));
    QTRY_VERIFY2_WITH_TIMEOUT(MainRoad::playingPicture(), qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
    QVERIFY(XDriver::key(QStringLiteral("Escape")));
    QTRY_VERIFY_WITH_TIMEOUT(movieList().isAppeared(), ScreenTimeoutMs);
}

// Escape leaves the administration after Return in its password field, the folder browser
// presented from "Add a movie", and the statistics screen back from "Read more".
void TestKeyboardUnderX::escapeLeavesTheScreen_data()
{
    QTest::addColumn<Place>("place");
    QTest::addColumn<QSize>("size");
    for (const auto &[name, place] : QList<std::pair<const char *, Place>>{{"Administration", Place::Administration},
                                                                             {"Pick a Movie", Place::PickAMovie},
                                                                             {"Anonymous Statistics", Place::AnonymousStatistics}}) {
        QTest::newRow(qPrintable(QStringLiteral("%1, phone").arg(QLatin1String(name)))) << place << ScreenshotWriter::Phone;
        QTest::newRow(qPrintable(QStringLiteral("%1, tablet").arg(QLatin1String(name)))) << place << ScreenshotWriter::Tablet;
    }
}

void TestKeyboardUnderX::escapeLeavesTheScreen()
{
    QFETCH(Place, place);
    QPointer<Screen> screen;
    switch (place) {
    case Place::Administration: {
        user_->usePublicHelper();
        openSettings(QStringLiteral("Administrator Login"));
        AdminViewController &admin = AdminViewController::sharedInstance();
        QTRY_VERIFY_WITH_TIMEOUT(admin.isAppeared(), ScreenTimeoutMs);
        auto *field = admin.view()->findChild<TextField *>();
        QVERIFY(field);
        clickWhenShown(field->lineEdit());
        QTRY_COMPARE_WITH_TIMEOUT(focus(), static_cast<QWidget *>(field->lineEdit()), ScreenTimeoutMs);
        QVERIFY(XDriver::type(QStringLiteral("secret")));
        QVERIFY(XDriver::key(QStringLiteral("Return")));
        QTRY_VERIFY_WITH_TIMEOUT(focus() != field->lineEdit(), ScreenTimeoutMs);
        screen = &admin;
        break;
    }
    case Place::PickAMovie: {
        openHelpersMovies();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(XDriver::clickAt(UserDriver::button(QStringLiteral("Add a movie"))));
        BrowseViewController &browser = BrowseViewController::sharedInstance();
        QTRY_VERIFY_WITH_TIMEOUT(browser.isAppeared() && UserDriver::onTop(UserDriver::cell(HelperFile)), ScreenTimeoutMs);
        screen = &browser;
        break;
    }
    case Place::AnonymousStatistics: {
        openSettings(QStringLiteral("Anonymous Statistics"));
        AnalyticsOptOutController &statistics = AnalyticsOptOutController::sharedInstance();
        QTRY_VERIFY_WITH_TIMEOUT(statistics.isAppeared(), ScreenTimeoutMs);
        clickWhenShown(UserDriver::button(QStringLiteral("Read more")));
        QTRY_VERIFY_WITH_TIMEOUT(!statistics.isAppeared(), ScreenTimeoutMs);
        clickWhenShown(UserDriver::button(QStringLiteral("‹ Anonymous Statistics")));
        QTRY_VERIFY_WITH_TIMEOUT(statistics.isAppeared(), ScreenTimeoutMs);
        screen = &statistics;
        break;
    }
    }
    if (QTest::currentTestFailed())
        return;
    QTest::qWait(200); // the focus a click or a change of screens hands on has settled
    const QString where = focusName();
    QVERIFY(XDriver::key(QStringLiteral("Escape")));
    QTRY_VERIFY2_WITH_TIMEOUT(!screen || (!screen->isAppeared() && !screen->presentingScreen()),
                              qPrintable(QStringLiteral("Escape with the focus on %1 left the screen up").arg(where)),
                              ScreenTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(main()->topViewController()->isAppeared(), ScreenTimeoutMs);
}

// A screen opened with the mouse shows no ring on screen, wherever the focus went; Tab brings one to
// the stop it reaches, and a click on a title takes it away.
void TestKeyboardUnderX::ringOnScreenOnlyFromTheKeyboard_data()
{
    QTest::addColumn<Click>("click");
    QTest::addColumn<QSize>("size");
    for (const auto &[name, click] : QList<std::pair<const char *, Click>>{{"settings opened", Click::OpenSettings},
                                                                             {"back to the list", Click::BackToTheList},
                                                                             {"Edit clicked", Click::Edit}}) {
        QTest::newRow(qPrintable(QStringLiteral("%1, phone").arg(QLatin1String(name)))) << click << ScreenshotWriter::Phone;
        QTest::newRow(qPrintable(QStringLiteral("%1, tablet").arg(QLatin1String(name)))) << click << ScreenshotWriter::Tablet;
    }
}

void TestKeyboardUnderX::ringOnScreenOnlyFromTheKeyboard()
{
    QFETCH(Click, click);
    // Keys were used before: the mouse takes over.
    QVERIFY(XDriver::key(QStringLiteral("Down")));
    QString name;
    switch (click) {
    case Click::OpenSettings:
        openSettings(QString());
        name = QStringLiteral("Settings");
        break;
    case Click::BackToTheList:
        // Settings from the navigator over the movie list, then its back button.
        openThisComputersMovies();
        clickWhenShown(main()->navigationBar()->leftWidget());
        QTRY_COMPARE_WITH_TIMEOUT(hub().drawerController()->openSide(), DrawerController::Side::Left, ScreenTimeoutMs);
        clickWhenShown(UserDriver::cell(QStringLiteral("Settings")));
        QTRY_VERIFY_WITH_TIMEOUT(SettingsViewController::sharedInstance().isAppeared(), ScreenTimeoutMs);
        clickWhenShown(main()->navigationBar()->leftWidget());
        QTRY_VERIFY_WITH_TIMEOUT(movieList().isAppeared(), ScreenTimeoutMs);
        name = QStringLiteral("MovieListAfterBack");
        break;
    case Click::Edit:
        openThisComputersMovies();
        clickWhenShown(UserDriver::button(QStringLiteral("Edit")));
        QTRY_VERIFY(movieList().isEditing());
        name = QStringLiteral("MovieListEditing");
        break;
    }
    if (QTest::currentTestFailed())
        return;
    QTest::qWait(300); // what settles after the click (a focus handed on, a rebuild) has run
    QVERIFY2(ringsShown(window()).isEmpty(), qPrintable(ringsShown(window()).join(QLatin1Char(',')) + QStringLiteral(", focus on ") + focusName()));
    if (QWidget *marked = FocusStops::marked(focus()))
        QVERIFY2(!Contrast::focusRingMissing(XDriver::onScreen(marked)).isEmpty(), qPrintable(focusName()));
    save(QStringLiteral("UnderX-KeyboardNoRing-") + name);

    QPointer<QWidget> marked;
    for (int i = 0; i < 12 && !marked; ++i) {
        QWidget *before = focus();
        QVERIFY(XDriver::key(QStringLiteral("Tab")));
        QTRY_VERIFY_WITH_TIMEOUT(focus() != before, ScreenTimeoutMs);
        marked = FocusStops::marked(focus());
    }
    QVERIFY2(marked, qPrintable(focusName()));
    QString missing;
    QTRY_VERIFY2_WITH_TIMEOUT((missing = Contrast::focusRingMissing(XDriver::onScreen(marked))).isEmpty(),
                              qPrintable(FocusStops::name(marked) + QStringLiteral(": ") + missing), ScreenTimeoutMs);
    save(QStringLiteral("UnderX-KeyboardRing-") + name);

    // A click on the bar in front, where nothing on it takes the click: the ring goes.
    QPoint empty;
    QWidget *bar = UserDriver::idlePlace(&empty);
    QVERIFY(bar);
    QVERIFY(XDriver::clickAt(bar, empty));
    QTRY_VERIFY2_WITH_TIMEOUT(ringsShown(window()).isEmpty(), qPrintable(ringsShown(window()).join(QLatin1Char(','))), ScreenTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(!marked || !Contrast::focusRingMissing(XDriver::onScreen(marked)).isEmpty(), ScreenTimeoutMs);
}

// The movie row and the computer row the keyboard is on: every text at least 4.5:1 against the
// highlight, as the X server shows them.
void TestKeyboardUnderX::rowTheKeyboardIsOnReadsOnScreen_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QSize>("size");
    for (const QString &row : {MovieFile, ComputerName}) {
        const QString name = row == MovieFile ? QStringLiteral("movie row") : QStringLiteral("computer row");
        QTest::newRow(qPrintable(name + QStringLiteral(", phone"))) << row << ScreenshotWriter::Phone;
        QTest::newRow(qPrintable(name + QStringLiteral(", tablet"))) << row << ScreenshotWriter::Tablet;
    }
}

void TestKeyboardUnderX::rowTheKeyboardIsOnReadsOnScreen()
{
    QFETCH(QString, row);
    if (row == MovieFile)
        openThisComputersMovies();
    QTRY_VERIFY_WITH_TIMEOUT(UserDriver::onTop(UserDriver::cell(row)), ScreenTimeoutMs);
    TableView *table = UserDriver::cell(row)->tableView();
    QVERIFY(table);
    tabTo(table);
    downTo(table, row);
    TableViewCell *cell = selectedCell(table);
    QVERIFY(cell);
    save(QStringLiteral("UnderX-KeyboardHighlighted-") + (row == MovieFile ? QStringLiteral("MovieRow") : QStringLiteral("ComputerRow")));
    int read = 0;
    for (Label *label : Contrast::textsOf(cell)) {
        double contrast = 0;
        QTRY_VERIFY2_WITH_TIMEOUT((contrast = Contrast::ofLabel(XDriver::onScreen(cell), cell, label)) >= 4.5,
                                  qPrintable(QStringLiteral("\"%1\": %2:1").arg(label->text()).arg(contrast)), ScreenTimeoutMs);
        ++read;
    }
    QVERIFY(read > 0);
}

// The menu key and Shift+F10 on the movie row the keyboard is on open its actions.
void TestKeyboardUnderX::menuKeysOpenTheMoviesActions_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QSize>("size");
    for (const QString &key : {QStringLiteral("Menu"), QStringLiteral("shift+F10")}) {
        QTest::newRow(qPrintable(key + QStringLiteral(", phone"))) << key << ScreenshotWriter::Phone;
        QTest::newRow(qPrintable(key + QStringLiteral(", tablet"))) << key << ScreenshotWriter::Tablet;
    }
}

void TestKeyboardUnderX::menuKeysOpenTheMoviesActions()
{
    QFETCH(QString, key);
    openThisComputersMovies();
    if (QTest::currentTestFailed())
        return;
    ClassyTable *table = movieList().table();
    tabTo(table);
    downTo(table, MovieFile);
    QVERIFY(XDriver::key(key));
    QTRY_COMPARE_WITH_TIMEOUT(hub().drawerController()->openSide(), DrawerController::Side::Right, ScreenTimeoutMs);
    MovieActionsViewController &actions = MovieActionsViewController::sharedInstance();
    QTRY_VERIFY_WITH_TIMEOUT(actions.isAppeared(), ScreenTimeoutMs);
    QVERIFY(actions.movie());
    QCOMPARE(actions.movie()->title(), MovieFile);
    // Once, and it stays open with the keys.
    QTRY_COMPARE_WITH_TIMEOUT(focus(), static_cast<QWidget *>(actions.table()), ScreenTimeoutMs);
    QTest::qWait(300);
    QCOMPARE(hub().drawerController()->openSide(), DrawerController::Side::Right);
    save(QStringLiteral("UnderX-KeyboardActions"));
    QVERIFY(XDriver::key(QStringLiteral("Escape")));
    QTRY_COMPARE_WITH_TIMEOUT(hub().drawerController()->openSide(), DrawerController::Side::None, ScreenTimeoutMs);
}

// The navigator opened with its button: Down and Up move through its rows, Return chooses one.
void TestKeyboardUnderX::navigatorFromTheKeyboard_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("phone") << ScreenshotWriter::Phone;
    QTest::newRow("tablet") << ScreenshotWriter::Tablet;
}

void TestKeyboardUnderX::navigatorFromTheKeyboard()
{
    openThisComputersMovies();
    if (QTest::currentTestFailed())
        return;
    clickWhenShown(main()->navigationBar()->leftWidget());
    QTRY_COMPARE_WITH_TIMEOUT(hub().drawerController()->openSide(), DrawerController::Side::Left, ScreenTimeoutMs);
    const QString settings = QStringLiteral("Settings");
    QTRY_VERIFY_WITH_TIMEOUT(UserDriver::onTop(UserDriver::cell(settings)), ScreenTimeoutMs);
    QTRY_VERIFY2_WITH_TIMEOUT(qobject_cast<TableView *>(focus()) && hub().leftNavController()->view()->isAncestorOf(focus()),
                              qPrintable(focusName()), ScreenTimeoutMs);
    auto *table = qobject_cast<TableView *>(focus());
    downTo(table, settings);
    QVERIFY(XDriver::key(QStringLiteral("Down")));
    QTRY_VERIFY(selectedCell(table) != UserDriver::cell(settings));
    QVERIFY(XDriver::key(QStringLiteral("Up")));
    QTRY_COMPARE(selectedCell(table), UserDriver::cell(settings));
    save(QStringLiteral("UnderX-KeyboardNavigator"));
    QVERIFY(XDriver::key(QStringLiteral("Return")));
    QTRY_VERIFY_WITH_TIMEOUT(SettingsViewController::sharedInstance().isAppeared(), ScreenTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(hub().drawerController()->openSide(), DrawerController::Side::None, ScreenTimeoutMs);
}

QTEST_MAIN(TestKeyboardUnderX)
#include "tst_KeyboardUnderX.moc"
