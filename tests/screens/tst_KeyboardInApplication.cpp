// The real application from the keyboard, started in this process as the program starts it, with a
// movie of this computer and the sample helper saved by address, in phone- and tablet-sized windows:
// Return plays the movie row the keyboard is on wherever the focus came from; Escape leaves every
// pushed or presented screen whichever widget has the focus; the focus ring shows only once the
// keyboard is used and goes with the next click; the texts of the row the keyboard is on read on
// its highlight; the menu key (or Shift+F10) opens the row's actions, and the arrows and Return
// work in the navigator as in the lists.
#include "app/ReelcastApplication.h"
#include "foundation/ClassyTable.h"
#include "library/movies/Movie.h"
#include "platform/ui/ActionSheetView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewSearchController.h"
#include "platform/ui/TextField.h"
#include "screens/AdminViewController.h"
#include "screens/AnalyticsOptOutController.h"
#include "screens/BrowseViewController.h"
#include "screens/MovieActionsViewController.h"
#include "screens/MovieListViewController.h"
#include "screens/PlayViewController.h"
#include "screens/SavedViewController.h"
#include "screens/SettingsViewController.h"
#include "screens/SetupStrings.h"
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

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>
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

TableViewCell *selectedCell(TableView *table)
{
    return ReturningUser::selectedCell(table);
}

QStringList ringsShown(QWidget *window)
{
    return ReturningUser::ringsShown(window);
}

// Turns the mouse wheel over a list until the row is shown whole: down, then back up (a list
// still scrolled from before).
bool wheelTo(QWidget *list, const QString &row)
{
    for (int i = 0; i < 80 && !UserDriver::onTop(UserDriver::cell(row)); ++i) {
        const QPoint at = list->rect().center();
        QWheelEvent wheel(at, list->mapToGlobal(at), QPoint(), QPoint(0, i < 40 ? -120 : 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(list, &wheel);
        QCoreApplication::processEvents();
    }
    return UserDriver::onTop(UserDriver::cell(row));
}

// A press on a row and a drag down past the top of the list, then the release: pull-to-refresh.
void pull(QWidget *row)
{
    QTest::mousePress(row, Qt::LeftButton, {}, QPoint(100, 10));
    for (int d = 10; d <= 120; d += 10)
        QTest::mouseMove(row, QPoint(100, 10 + d));
    QTest::mouseRelease(row, Qt::LeftButton, {}, QPoint(100, 130));
}

void addSizes(const char *name)
{
    QTest::newRow(qPrintable(QStringLiteral("%1, phone").arg(QLatin1String(name)))) << ScreenshotWriter::Phone;
    QTest::newRow(qPrintable(QStringLiteral("%1, tablet").arg(QLatin1String(name)))) << ScreenshotWriter::Tablet;
}
} // namespace

class TestKeyboardInApplication : public QObject
{
    Q_OBJECT
public:
    // How the focus came to where the key is pressed.
    enum class Origin { Straight, BackFromSearch, AfterReturnInField, AfterTab, BackFromReadMore, AfterSheet, AfterSearchCancelled };
    Q_ENUM(Origin)
    enum class Place { Administration, PickAMovie, AnonymousStatistics, Settings, ThisComputersMovies };
    Q_ENUM(Place)
    // What the mouse did before the look for a ring.
    enum class Click { OpenSettings, PlayOptions, BackToTheList, Edit, Pull, OpenSetup, BackFromSetupEmail };
    Q_ENUM(Click)
    enum class List { Movies, Computers, Navigator, Settings };
    Q_ENUM(List)
    // Where in a list's search bar the arrow is pressed.
    enum class BarPart { Cancel, FieldWithResults };
    Q_ENUM(BarPart)

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void returnPlaysTheRowTheKeyboardIsOn_data();
    void returnPlaysTheRowTheKeyboardIsOn();
    void arrowFromTheSearchBarMovesTheFocusIntoTheList_data();
    void arrowFromTheSearchBarMovesTheFocusIntoTheList();
    void escapeLeavesEveryScreen_data();
    void escapeLeavesEveryScreen();
    void ringShowsOnlyOnceTheKeyboardIsUsed_data();
    void ringShowsOnlyOnceTheKeyboardIsUsed();
    void rowTheKeyboardIsOnReads_data();
    void rowTheKeyboardIsOnReads();
    void menuKeyOpensTheRowsActions_data();
    void menuKeyOpensTheRowsActions();
    void arrowsAndReturnWorkInTheNavigator_data();
    void arrowsAndReturnWorkInTheNavigator();

private:
    QWidget *window() const { return application_->window(); }
    HubController &hub() const { return HubController::sharedInstance(); }
    QSNavigationController *main() const { return hub().mainNavController(); }
    MovieListViewController &movieList() const { return MovieListViewController::sharedInstance(); }
    void setSize(const QSize &size);
    // Presses a key as the keyboard gives it: to the widget with the focus, else to the window.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void openThisComputersMovies();
    void openHelpersMovies();
    void openSettingsRow(const QString &row);
    // Opens the place, then moves the focus as origin says; the screen to leave in reached_.
    void reach(Place place, Origin origin);
    // Tab until a control or table has the focus; that widget.
    QWidget *tabToAMarkedStop();
    // Down (Up from the last row) until the row the keyboard is on shows the text; its cell, or
    // null. A list rebuilt meanwhile (its highlight gone) is walked again from the top.
    TableViewCell *arrowTo(TableView *table, const QString &row);
    void save(const QString &name);

    std::unique_ptr<ReturningUser> user_;
    std::unique_ptr<ReelcastApplication> application_;
    QPointer<Screen> reached_;
};

void TestKeyboardInApplication::initTestCase()
{
    ReturningUser::Hands hands;
    hands.click = [](QWidget *widget) { return UserDriver::click(widget); };
    hands.typeLine = [](const QString &text) {
        UserDriver::type(text, true);
        return true;
    };
    user_ = std::make_unique<ReturningUser>(hands);
    user_->prepare();
    if (QTest::currentTestFailed())
        return;
    application_ = std::make_unique<ReelcastApplication>();
    application_->launch();
    QVERIFY(window());
    QVERIFY(QTest::qWaitForWindowActive(window()));
}

void TestKeyboardInApplication::cleanupTestCase()
{
    application_.reset();
    ApplicationScreens::takeDown();
    user_.reset();
}

void TestKeyboardInApplication::cleanup()
{
    ReturningUser::backToTheComputers(ScreenTimeoutMs);
}

void TestKeyboardInApplication::setSize(const QSize &size)
{
    window()->resize(size);
    QTRY_COMPARE_WITH_TIMEOUT(window()->size(), size, ScreenTimeoutMs);
}

void TestKeyboardInApplication::press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWidget *target = focus() ? focus() : window();
    QTest::keyClick(target, key, modifiers);
}

void TestKeyboardInApplication::save(const QString &name)
{
    const QString suffix = window()->width() >= 768 ? QStringLiteral("tablet") : QStringLiteral("phone");
    window()->repaint();
    QVERIFY(window()->grab().save(QDir(ScreenshotWriter::folder()).filePath(name + QLatin1Char('-') + suffix + QStringLiteral(".png"))));
}

void TestKeyboardInApplication::openThisComputersMovies()
{
    user_->openThisComputersMovies(ScreenTimeoutMs);
}

void TestKeyboardInApplication::openHelpersMovies()
{
    user_->openHelpersMovies(ScreenTimeoutMs);
}

void TestKeyboardInApplication::openSettingsRow(const QString &row)
{
    user_->openSettings(ScreenTimeoutMs);
    SettingsViewController &settings = SettingsViewController::sharedInstance();
    if (QTest::currentTestFailed() || row.isEmpty())
        return;
    QVERIFY2(wheelTo(settings.table()->viewport(), row), qPrintable(row + QStringLiteral(" is not shown: ") + UserDriver::shownTexts()));
    QVERIFY(UserDriver::click(UserDriver::cell(row)));
}

QWidget *TestKeyboardInApplication::tabToAMarkedStop()
{
    for (int i = 0; i < 12; ++i) {
        press(Qt::Key_Tab);
        if (QWidget *marked = FocusStops::marked(focus()))
            return marked;
    }
    return nullptr;
}

TableViewCell *TestKeyboardInApplication::arrowTo(TableView *table, const QString &row)
{
    Qt::Key step = Qt::Key_Down;
    for (int i = 0; i < 60; ++i) {
        TableViewCell *cell = selectedCell(table);
        if (cell && cell->textLabel()->text() == row)
            return cell;
        const IndexPath before = table->indexPathForSelectedRow();
        press(step);
        if (table->indexPathForSelectedRow() == before)
            step = step == Qt::Key_Down ? Qt::Key_Up : Qt::Key_Down;
    }
    return nullptr;
}

void TestKeyboardInApplication::reach(Place place, Origin origin)
{
    reached_ = nullptr;
    switch (place) {
    case Place::Administration: {
        user_->usePublicHelper();
        openSettingsRow(QStringLiteral("Administrator Login"));
        AdminViewController &admin = AdminViewController::sharedInstance();
        QTRY_VERIFY_WITH_TIMEOUT(admin.isAppeared(), ScreenTimeoutMs);
        if (origin == Origin::AfterReturnInField) {
            auto *field = admin.view()->findChild<TextField *>();
            QVERIFY(field);
            QVERIFY(UserDriver::click(field->lineEdit()));
            UserDriver::type(QStringLiteral("secret"), true);
            QVERIFY(focus() != field->lineEdit());
        }
        reached_ = &admin;
        break;
    }
    case Place::PickAMovie: {
        openHelpersMovies();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(UserDriver::click(UserDriver::button(QStringLiteral("Add a movie"))));
        BrowseViewController &browser = BrowseViewController::sharedInstance();
        QTRY_VERIFY2_WITH_TIMEOUT(browser.isAppeared() && UserDriver::cell(HelperFile), qPrintable(UserDriver::shownTexts()),
                                  ScreenTimeoutMs);
        reached_ = &browser;
        break;
    }
    case Place::AnonymousStatistics: {
        openSettingsRow(QStringLiteral("Anonymous Statistics"));
        AnalyticsOptOutController &statistics = AnalyticsOptOutController::sharedInstance();
        QTRY_VERIFY_WITH_TIMEOUT(statistics.isAppeared(), ScreenTimeoutMs);
        if (origin == Origin::BackFromReadMore) {
            QVERIFY(UserDriver::click(UserDriver::button(QStringLiteral("Read more"))));
            QTRY_VERIFY_WITH_TIMEOUT(!statistics.isAppeared(), ScreenTimeoutMs);
            QVERIFY(UserDriver::click(UserDriver::button(QStringLiteral("‹ Anonymous Statistics"))));
            QTRY_VERIFY_WITH_TIMEOUT(statistics.isAppeared(), ScreenTimeoutMs);
        }
        reached_ = &statistics;
        break;
    }
    case Place::Settings:
        openSettingsRow(QString());
        reached_ = &SettingsViewController::sharedInstance();
        break;
    case Place::ThisComputersMovies:
        openThisComputersMovies();
        if (QTest::currentTestFailed())
            return;
        if (origin == Origin::AfterSheet) {
            // "Add a movie" offers its sheet; Escape closes it.
            QVERIFY(UserDriver::click(UserDriver::button(QStringLiteral("Add a movie"))));
            QTRY_COMPARE_WITH_TIMEOUT(ActionSheetView::visibleSheets().size(), 1, ScreenTimeoutMs);
            press(Qt::Key_Escape);
            // Gone, once faded out.
            QTRY_VERIFY_WITH_TIMEOUT(UserDriver::shown<ActionSheetView>().isEmpty(), ScreenTimeoutMs);
        } else if (origin == Origin::AfterSearchCancelled) {
            // Into the search field, some typing, and Escape: the search ends.
            press(Qt::Key_Tab);
            QVERIFY2(qobject_cast<QLineEdit *>(focus()), qPrintable(focusName()));
            UserDriver::type(QStringLiteral("Quay"));
            QTRY_VERIFY(movieList().table()->searching());
            press(Qt::Key_Escape);
            QTRY_VERIFY(!movieList().table()->searching());
        }
        reached_ = &movieList();
        break;
    }
}

// The movie row the keyboard is on plays on Return, in the list of this computer's movies and in a
// helper's (whose first section, for word from the helper, is left out of searches): with the focus
// moved there straight, and back from the search field (Tab into it, Shift+Tab back) with the
// search still running.
void TestKeyboardInApplication::returnPlaysTheRowTheKeyboardIsOn_data()
{
    QTest::addColumn<Origin>("origin");
    QTest::addColumn<bool>("helpers");
    QTest::addColumn<QSize>("size");
    for (const Origin origin : {Origin::Straight, Origin::BackFromSearch}) {
        for (const bool helpers : {false, true}) {
            const QString name = QLatin1String(helpers ? "helper's list, " : "this computer's list, ")
                                 + QLatin1String(origin == Origin::Straight ? "straight" : "back from the search field");
            QTest::newRow(qPrintable(name + QStringLiteral(", phone"))) << origin << helpers << ScreenshotWriter::Phone;
            QTest::newRow(qPrintable(name + QStringLiteral(", tablet"))) << origin << helpers << ScreenshotWriter::Tablet;
        }
    }
}

void TestKeyboardInApplication::returnPlaysTheRowTheKeyboardIsOn()
{
    QFETCH(Origin, origin);
    QFETCH(bool, helpers);
    QFETCH(QSize, size);
    setSize(size);
    if (helpers)
        openHelpersMovies();
    else
        openThisComputersMovies();
    if (QTest::currentTestFailed())
        return;
    ClassyTable *table = movieList().table();
    // Tab to the list when the keys are elsewhere.
    for (int i = 0; i < 12 && focus() != table; ++i)
        press(Qt::Key_Tab);
    QVERIFY2(focus() == table, qPrintable(focusName()));
    if (origin == Origin::BackFromSearch) {
        press(Qt::Key_Tab);
        QVERIFY2(qobject_cast<QLineEdit *>(focus()), qPrintable(focusName()));
        QTRY_VERIFY(table->searching());
        press(Qt::Key_Backtab);
        QCOMPARE(focus(), table);
        QVERIFY(table->searching());
    }
    TableViewCell *cell = arrowTo(table, MovieFile);
    QVERIFY2(cell && cell->isVisible(), qPrintable(UserDriver::describe(selectedCell(table))));
    press(Qt::Key_Return);
    QTRY_VERIFY2_WITH_TIMEOUT(MainRoad::playingPicture(), qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
    press(Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(movieList().isAppeared(), ScreenTimeoutMs);
}

// Down in a movie list's search bar takes the keys into the list it moves through: from the bar's
// Cancel (Tab three times from the list, Shift+Tab back) into the list, from the field with a
// search typed into its results. The row highlighted is in the list with the focus and its ring,
// and Return plays that row instead of pressing what the focus was on before.
void TestKeyboardInApplication::arrowFromTheSearchBarMovesTheFocusIntoTheList_data()
{
    QTest::addColumn<BarPart>("from");
    QTest::addColumn<bool>("helpers");
    QTest::addColumn<QSize>("size");
    for (const BarPart from : {BarPart::Cancel, BarPart::FieldWithResults}) {
        for (const bool helpers : {false, true}) {
            const QString name = QLatin1String(helpers ? "helper's list, " : "this computer's list, ")
                                 + QLatin1String(from == BarPart::Cancel ? "from Cancel" : "from the field with results");
            QTest::newRow(qPrintable(name + QStringLiteral(", phone"))) << from << helpers << ScreenshotWriter::Phone;
            QTest::newRow(qPrintable(name + QStringLiteral(", tablet"))) << from << helpers << ScreenshotWriter::Tablet;
        }
    }
}

void TestKeyboardInApplication::arrowFromTheSearchBarMovesTheFocusIntoTheList()
{
    QFETCH(BarPart, from);
    QFETCH(bool, helpers);
    QFETCH(QSize, size);
    setSize(size);
    if (helpers)
        openHelpersMovies();
    else
        openThisComputersMovies();
    if (QTest::currentTestFailed())
        return;
    ClassyTable *table = movieList().table();
    for (int i = 0; i < 12 && focus() != table; ++i)
        press(Qt::Key_Tab);
    QVERIFY2(focus() == table, qPrintable(focusName()));
    TableView *list = table;
    if (from == BarPart::Cancel) {
        press(Qt::Key_Tab);
        press(Qt::Key_Tab);
        press(Qt::Key_Tab);
        press(Qt::Key_Backtab);
        QCOMPARE(FocusStops::name(focus()), QStringLiteral("Cancel"));
    } else {
        press(Qt::Key_Tab);
        QVERIFY2(qobject_cast<QLineEdit *>(focus()), qPrintable(focusName()));
        UserDriver::type(MovieFile.left(4));
        list = table->searchController()->searchResultsTableView();
        QTRY_VERIFY(list->isVisible());
    }
    press(Qt::Key_Down);
    QCOMPARE(focus(), static_cast<QWidget *>(list));
    QVERIFY(selectedCell(list));
    QVERIFY2(ringsShown(window()) == QStringList{UserDriver::describe(list)},
             qPrintable(ringsShown(window()).join(QLatin1Char(',')) + QStringLiteral(", focus on ") + focusName()));
    TableViewCell *cell = arrowTo(list, MovieFile);
    QVERIFY2(cell && cell->isVisible(), qPrintable(UserDriver::describe(selectedCell(list))));
    save(QStringLiteral("Keyboard-DownFromTheSearchBar-") + (from == BarPart::Cancel ? QStringLiteral("Cancel") : QStringLiteral("Field")));
    press(Qt::Key_Return);
    QTRY_VERIFY2_WITH_TIMEOUT(MainRoad::playingPicture(), qPrintable(UserDriver::shownTexts()), ScreenTimeoutMs);
    press(Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(movieList().isAppeared(), ScreenTimeoutMs);
}

// Escape leaves every pushed or presented screen, whichever widget the focus is on: the one it was
// opened with, after Return in a field that ends its editing, after Tab, back from a page pushed
// over it, after a sheet over it closed with Escape, after a search in it ended with Escape.
void TestKeyboardInApplication::escapeLeavesEveryScreen_data()
{
    QTest::addColumn<Place>("place");
    QTest::addColumn<Origin>("origin");
    QTest::addColumn<QSize>("size");
    const QList<std::tuple<const char *, Place, Origin>> cases{
        {"Administration, as opened", Place::Administration, Origin::Straight},
        {"Administration, after Return in its password field", Place::Administration, Origin::AfterReturnInField},
        {"Administration, after Tab", Place::Administration, Origin::AfterTab},
        {"Pick a Movie, as opened", Place::PickAMovie, Origin::Straight},
        {"Pick a Movie, after Tab", Place::PickAMovie, Origin::AfterTab},
        {"Anonymous Statistics, as opened", Place::AnonymousStatistics, Origin::Straight},
        {"Anonymous Statistics, back from Read more", Place::AnonymousStatistics, Origin::BackFromReadMore},
        {"Settings, as opened", Place::Settings, Origin::Straight},
        {"Movies on this computer, after the add sheet", Place::ThisComputersMovies, Origin::AfterSheet},
        {"Movies on this computer, after a search ended with Escape", Place::ThisComputersMovies, Origin::AfterSearchCancelled},
    };
    for (const auto &[name, place, origin] : cases) {
        QTest::newRow(qPrintable(QStringLiteral("%1, phone").arg(QLatin1String(name)))) << place << origin << ScreenshotWriter::Phone;
        QTest::newRow(qPrintable(QStringLiteral("%1, tablet").arg(QLatin1String(name)))) << place << origin << ScreenshotWriter::Tablet;
    }
}

void TestKeyboardInApplication::escapeLeavesEveryScreen()
{
    QFETCH(Place, place);
    QFETCH(Origin, origin);
    QFETCH(QSize, size);
    setSize(size);
    reach(place, origin);
    if (QTest::currentTestFailed())
        return;
    QPointer<Screen> screen = reached_;
    QVERIFY(screen);
    if (origin == Origin::AfterTab)
        press(Qt::Key_Tab);
    const QString where = focusName();
    press(Qt::Key_Escape);
    QTRY_VERIFY2_WITH_TIMEOUT(!screen->isAppeared() && !screen->presentingScreen(),
                              qPrintable(QStringLiteral("Escape with the focus on %1 left %2 up").arg(where, screen->title())),
                              ScreenTimeoutMs);
    // What was under it is back, and has the keys.
    QTRY_VERIFY_WITH_TIMEOUT(main()->topViewController()->isAppeared(), ScreenTimeoutMs);
    QTRY_VERIFY2_WITH_TIMEOUT(focus() && main()->view()->isAncestorOf(focus()), qPrintable(focusName()), ScreenTimeoutMs);
}

// No ring after the mouse opened a screen (its back button), opened the play options (their Done),
// went back (the menu button), clicked Edit or pulled the list down (the list), opened the set-up
// screen or came back from its e-mail panel (its choices); Tab brings the ring to the stop it
// reaches, and the next click takes it away.
void TestKeyboardInApplication::ringShowsOnlyOnceTheKeyboardIsUsed_data()
{
    QTest::addColumn<Click>("click");
    QTest::addColumn<QSize>("size");
    const QList<std::pair<const char *, Click>> cases{{"settings opened", Click::OpenSettings},
                                                       {"play options opened", Click::PlayOptions},
                                                       {"back to the list", Click::BackToTheList},
                                                       {"Edit clicked", Click::Edit},
                                                       {"list pulled", Click::Pull},
                                                       {"set-up opened from the settings", Click::OpenSetup},
                                                       {"set-up back from its e-mail panel", Click::BackFromSetupEmail}};
    for (const auto &[name, click] : cases) {
        QTest::newRow(qPrintable(QStringLiteral("%1, phone").arg(QLatin1String(name)))) << click << ScreenshotWriter::Phone;
        QTest::newRow(qPrintable(QStringLiteral("%1, tablet").arg(QLatin1String(name)))) << click << ScreenshotWriter::Tablet;
    }
}

void TestKeyboardInApplication::ringShowsOnlyOnceTheKeyboardIsUsed()
{
    QFETCH(Click, click);
    QFETCH(QSize, size);
    setSize(size);
    // Keys were used before: the mouse takes over.
    press(Qt::Key_Down);
    QString name;
    switch (click) {
    case Click::OpenSettings:
        openSettingsRow(QString());
        name = QStringLiteral("Settings");
        break;
    case Click::PlayOptions:
        openHelpersMovies();
        QVERIFY(UserDriver::click(UserDriver::button(QStringLiteral("Add a movie"))));
        QTRY_VERIFY_WITH_TIMEOUT(UserDriver::onTop(UserDriver::cell(HelperFile)), ScreenTimeoutMs);
        QVERIFY(UserDriver::click(UserDriver::cell(HelperFile)));
        QTRY_VERIFY_WITH_TIMEOUT(PlayViewController::sharedInstance().isAppeared(), ScreenTimeoutMs);
        name = QStringLiteral("PlayOptions");
        break;
    case Click::BackToTheList: {
        openThisComputersMovies();
        QWidget *menu = main()->navigationBar()->leftWidget();
        QVERIFY(menu);
        QVERIFY(UserDriver::click(menu));
        QTRY_COMPARE_WITH_TIMEOUT(hub().drawerController()->openSide(), DrawerController::Side::Left, ScreenTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(UserDriver::onTop(UserDriver::cell(QStringLiteral("Settings"))), ScreenTimeoutMs);
        QVERIFY(UserDriver::click(UserDriver::cell(QStringLiteral("Settings"))));
        QTRY_VERIFY_WITH_TIMEOUT(SettingsViewController::sharedInstance().isAppeared(), ScreenTimeoutMs);
        QTRY_VERIFY(UserDriver::onTop(main()->navigationBar()->leftWidget()));
        QVERIFY(UserDriver::click(main()->navigationBar()->leftWidget()));
        QTRY_VERIFY_WITH_TIMEOUT(movieList().isAppeared(), ScreenTimeoutMs);
        name = QStringLiteral("MovieListAfterBack");
        break;
    }
    case Click::Edit:
        openThisComputersMovies();
        QTRY_VERIFY(UserDriver::button(QStringLiteral("Edit")));
        QVERIFY(UserDriver::click(UserDriver::button(QStringLiteral("Edit"))));
        QTRY_VERIFY(movieList().isEditing());
        name = QStringLiteral("MovieListEditing");
        break;
    case Click::Pull:
        openThisComputersMovies();
        pull(UserDriver::cell(MovieFile));
        QTRY_VERIFY_WITH_TIMEOUT(UserDriver::onTop(UserDriver::cell(MovieFile)), ScreenTimeoutMs);
        name = QStringLiteral("MovieListPulled");
        break;
    case Click::OpenSetup:
    case Click::BackFromSetupEmail: {
        openSettingsRow(QStringLiteral("Setup Instructions"));
        const auto yes = [] { return UserDriver::cell(QStringLiteral("Yes, Send me details")); };
        QTRY_VERIFY2_WITH_TIMEOUT(UserDriver::onTop(yes()) && UserDriver::hasAppeared(yes()), qPrintable(UserDriver::shownTexts()),
                                  ScreenTimeoutMs);
        name = QStringLiteral("Setup");
        if (click == Click::OpenSetup)
            break;
        QVERIFY(UserDriver::click(yes()));
        const auto cancel = [] { return UserDriver::button(QStringLiteral("Cancel")); };
        QTRY_VERIFY_WITH_TIMEOUT(UserDriver::onTop(cancel()), ScreenTimeoutMs);
        QVERIFY(UserDriver::click(cancel()));
        QTRY_VERIFY_WITH_TIMEOUT(UserDriver::onTop(yes()) && !cancel(), ScreenTimeoutMs);
        name = QStringLiteral("SetupAfterEmail");
        break;
    }
    }
    if (QTest::currentTestFailed())
        return;
    QTest::qWait(200); // whatever settles after the click (a rebuild, a focus handed on) has run
    QVERIFY2(ringsShown(window()).isEmpty(), qPrintable(ringsShown(window()).join(QLatin1Char(',')) + QStringLiteral(" with the focus on ") + focusName()));
    if (QWidget *marked = FocusStops::marked(focus()))
        QVERIFY2(!Contrast::focusRingMissing(Contrast::shownOf(marked)).isEmpty(), qPrintable(focusName()));
    save(QStringLiteral("Keyboard-NoRing-") + name);

    QPointer<QWidget> marked = tabToAMarkedStop();
    QVERIFY2(marked, qPrintable(focusName()));
    QVERIFY2(ringsShown(window()) == QStringList{UserDriver::describe(marked)},
             qPrintable(ringsShown(window()).join(QLatin1Char(',')) + QStringLiteral(", focus on ") + focusName()));
    QCOMPARE(Contrast::focusRingMissing(Contrast::shownOf(marked)), QString());
    save(QStringLiteral("Keyboard-Ring-") + name);

    // A click on the bar in front (on the set-up screen, which has none, on its title), where
    // nothing takes the click: the ring goes.
    QPoint empty;
    QWidget *idle = UserDriver::idlePlace(&empty);
    if (click == Click::OpenSetup || click == Click::BackFromSetupEmail) {
        idle = UserDriver::label(SetupStrings::mainTitle());
        empty = QPoint(-1, -1);
    }
    QVERIFY(idle);
    QVERIFY(UserDriver::click(idle, empty));
    QVERIFY2(ringsShown(window()).isEmpty(), qPrintable(ringsShown(window()).join(QLatin1Char(','))));
}

// The texts of the row the keyboard is on read on its highlight: at least 4.5:1 for every text,
// measured on what the window shows.
void TestKeyboardInApplication::rowTheKeyboardIsOnReads_data()
{
    QTest::addColumn<List>("list");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QSize>("size");
    const QList<std::tuple<const char *, List, QString>> cases{{"movie row", List::Movies, MovieFile},
                                                                {"computer row", List::Computers, ComputerName},
                                                                {"navigator row", List::Navigator, QStringLiteral("All movies")},
                                                                {"settings row", List::Settings, QStringLiteral("Help...")}};
    for (const auto &[name, list, row] : cases) {
        QTest::newRow(qPrintable(QStringLiteral("%1, phone").arg(QLatin1String(name)))) << list << row << ScreenshotWriter::Phone;
        QTest::newRow(qPrintable(QStringLiteral("%1, tablet").arg(QLatin1String(name)))) << list << row << ScreenshotWriter::Tablet;
    }
}

void TestKeyboardInApplication::rowTheKeyboardIsOnReads()
{
    QFETCH(List, list);
    QFETCH(QString, row);
    QFETCH(QSize, size);
    setSize(size);
    QString name;
    switch (list) {
    case List::Movies:
        openThisComputersMovies();
        name = QStringLiteral("MovieRow");
        break;
    case List::Computers:
        QTRY_VERIFY_WITH_TIMEOUT(UserDriver::onTop(UserDriver::cell(row)), ScreenTimeoutMs);
        name = QStringLiteral("ComputerRow");
        break;
    case List::Navigator:
        openThisComputersMovies();
        QVERIFY(UserDriver::click(main()->navigationBar()->leftWidget()));
        QTRY_COMPARE_WITH_TIMEOUT(hub().drawerController()->openSide(), DrawerController::Side::Left, ScreenTimeoutMs);
        name = QStringLiteral("NavigatorRow");
        break;
    case List::Settings:
        openSettingsRow(QString());
        QVERIFY(wheelTo(SettingsViewController::sharedInstance().table()->viewport(), row));
        name = QStringLiteral("SettingsRow");
        break;
    }
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY_WITH_TIMEOUT(UserDriver::onTop(UserDriver::cell(row)), ScreenTimeoutMs);
    // Tab to the list when the keys are elsewhere, then the arrows to the row.
    for (int i = 0; i < 12 && !qobject_cast<TableView *>(focus()); ++i)
        press(Qt::Key_Tab);
    auto *table = qobject_cast<TableView *>(focus());
    QVERIFY2(table, qPrintable(focusName()));
    TableViewCell *cell = arrowTo(table, row);
    QVERIFY2(cell, qPrintable(UserDriver::describe(selectedCell(table))));
    QTRY_VERIFY(UserDriver::onTop(cell));
    save(QStringLiteral("Keyboard-Highlighted") + name);
    const QImage shown = Contrast::shownOf(cell);
    int read = 0;
    for (Label *label : Contrast::textsOf(cell)) {
        const double contrast = Contrast::ofLabel(shown, cell, label);
        QVERIFY2(contrast >= 4.5, qPrintable(QStringLiteral("\"%1\": %2:1").arg(label->text()).arg(contrast)));
        ++read;
    }
    QVERIFY(read > 0);
}

// The menu key, or Shift+F10, on the row the keyboard is on opens what its actions button opens: a
// movie's actions in the right drawer, a saved computer's editor.
void TestKeyboardInApplication::menuKeyOpensTheRowsActions_data()
{
    QTest::addColumn<List>("list");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QSize>("size");
    const QList<std::tuple<const char *, List, Qt::Key, Qt::KeyboardModifiers>> cases{
        {"movie row, menu key", List::Movies, Qt::Key_Menu, Qt::NoModifier},
        {"movie row, Shift+F10", List::Movies, Qt::Key_F10, Qt::ShiftModifier},
        {"saved computer row, menu key", List::Computers, Qt::Key_Menu, Qt::NoModifier}};
    for (const auto &[name, list, key, modifiers] : cases) {
        QTest::newRow(qPrintable(QStringLiteral("%1, phone").arg(QLatin1String(name))))
            << list << int(key) << int(modifiers) << ScreenshotWriter::Phone;
        QTest::newRow(qPrintable(QStringLiteral("%1, tablet").arg(QLatin1String(name))))
            << list << int(key) << int(modifiers) << ScreenshotWriter::Tablet;
    }
}

void TestKeyboardInApplication::menuKeyOpensTheRowsActions()
{
    QFETCH(List, list);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QSize, size);
    setSize(size);
    const QString row = list == List::Movies ? MovieFile : ComputerName;
    if (list == List::Movies)
        openThisComputersMovies();
    QTRY_VERIFY_WITH_TIMEOUT(UserDriver::onTop(UserDriver::cell(row)), ScreenTimeoutMs);
    for (int i = 0; i < 12 && !qobject_cast<TableView *>(focus()); ++i)
        press(Qt::Key_Tab);
    auto *table = qobject_cast<TableView *>(focus());
    QVERIFY2(table, qPrintable(focusName()));
    QVERIFY2(arrowTo(table, row), qPrintable(UserDriver::describe(selectedCell(table))));
    press(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    if (list == List::Movies) {
        QTRY_COMPARE_WITH_TIMEOUT(hub().drawerController()->openSide(), DrawerController::Side::Right, ScreenTimeoutMs);
        MovieActionsViewController &actions = MovieActionsViewController::sharedInstance();
        QTRY_VERIFY_WITH_TIMEOUT(actions.isAppeared(), ScreenTimeoutMs);
        QVERIFY(actions.movie());
        QCOMPARE(actions.movie()->title(), MovieFile);
        // The actions have the keys: the arrows and Return work there too.
        QTRY_COMPARE_WITH_TIMEOUT(focus(), static_cast<QWidget *>(actions.table()), ScreenTimeoutMs);
        save(QStringLiteral("Keyboard-MenuKeyActions"));
    } else {
        SavedViewController &editor = SavedViewController::sharedInstance();
        QTRY_VERIFY_WITH_TIMEOUT(editor.isAppeared(), ScreenTimeoutMs);
        QCOMPARE(editor.nameField()->text(), ComputerName);
    }
    press(Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!MovieActionsViewController::sharedInstance().isAppeared()
                                 && !SavedViewController::sharedInstance().isAppeared(),
                             ScreenTimeoutMs);
}

// The navigator opened with its menu button: the arrows move through its rows and Return chooses
// one, as in the lists.
void TestKeyboardInApplication::arrowsAndReturnWorkInTheNavigator_data()
{
    QTest::addColumn<QSize>("size");
    addSizes("navigator");
}

void TestKeyboardInApplication::arrowsAndReturnWorkInTheNavigator()
{
    QFETCH(QSize, size);
    setSize(size);
    openThisComputersMovies();
    if (QTest::currentTestFailed())
        return;
    QVERIFY(UserDriver::click(main()->navigationBar()->leftWidget()));
    QTRY_COMPARE_WITH_TIMEOUT(hub().drawerController()->openSide(), DrawerController::Side::Left, ScreenTimeoutMs);
    const QString settings = QStringLiteral("Settings");
    QTRY_VERIFY_WITH_TIMEOUT(UserDriver::onTop(UserDriver::cell(settings)), ScreenTimeoutMs);
    auto *table = qobject_cast<TableView *>(focus());
    QVERIFY2(table, qPrintable(focusName()));
    QVERIFY2(hub().leftNavController()->view()->isAncestorOf(table), qPrintable(focusName()));
    // Down past the row and Up back to it.
    QVERIFY2(arrowTo(table, settings), qPrintable(UserDriver::describe(selectedCell(table))));
    press(Qt::Key_Down);
    QVERIFY(selectedCell(table) != UserDriver::cell(settings));
    press(Qt::Key_Up);
    QCOMPARE(selectedCell(table), UserDriver::cell(settings));
    save(QStringLiteral("Keyboard-Navigator"));
    press(Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(SettingsViewController::sharedInstance().isAppeared(), ScreenTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(hub().drawerController()->openSide(), DrawerController::Side::None, ScreenTimeoutMs);
}

QTEST_MAIN(TestKeyboardInApplication)
#include "tst_KeyboardInApplication.moc"
