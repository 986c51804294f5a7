/*
 * Drives the tagging drawer over small movie files written into a fresh temporary data root for
 * each test. Each test makes Movie objects from those files, opens the drawer through the shared
 * hub controller, and reads back the table rows, their check boxes and the controller's tag-state
 * map. init builds the settings group, library factories, hub screens, alert presenter and a
 * phone-sized hub window. cleanup tears the shared singletons down roughly in the reverse order,
 * so no test sees another's drawer, movies or settings. Tag changes are checked against the movies
 * only after Save, and an added tag must vanish when the drawer closes unsaved.
 */
#include "foundation/CheckBox.h"
#include "foundation/ClassyTable.h"
#include "foundation/QSGroupUserDefaults.h"
#include "foundation/WidgetAlertPresenter.h"
#include "helperlink/CentralAccessFactory.h"
#include "library/controller/LibraryFactories.h"
#include "library/controller/MovieController.h"
#include "library/movies/Movie.h"
#include "platform/Paths.h"
#include "platform/SettingsStore.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableViewCell.h"
#include "screens/TagCellController.h"
#include "screens/TaggingViewController.h"
#include "screens/shell/HubController.h"
#include "screens/shell/QSDrawerController.h"
#include "screens/shell/QSNavigationController.h"
#include "screens/shell/QSWindow.h"
#include "screens/style/ReelcastIcons.h"
#include "support/HubWindow.h"
#include "support/MovieSideHubScreens.h"
#include "support/Contrast.h"
#include "support/ScreenshotWriter.h"
#include "support/TempDataRoot.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using Tags = QSet<QString>;

// The tagging drawer on two local movies: the three-state rows, saving, and adding a tag.
class TestTaggingViewController : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void rowsShowTheStatesAndSaveApplies_data();
    void rowsShowTheStatesAndSaveApplies();
    void addingATag_data();
    void addingATag();
    void anEmptyTagSaysDoh();
    void aTagLeftUnsavedIsGoneNextTime();
    void picturesShowOnTheBlueButtons();

private:
    std::shared_ptr<Movie> localMovie(const QString &name);
    void show(const QList<std::shared_ptr<Movie>> &movies);
    void addTag(const QString &text);
    // Reads the table of the shared tagging controller, so it only holds the drawer's rows once
    // show() has seen the controller appear.
    ClassyTable *table() const { return TaggingViewController::sharedInstance().table(); }
    // Returns null when no row carries that title, so callers check the pointer before using it.
    CheckBox *boxOf(const QString &tag) const;

    // Made first in init and reset last in cleanup, so every file and setting a test writes is
    // made while this root exists.
    std::unique_ptr<TempDataRoot> root_;
    std::unique_ptr<MovieSideHubScreens> hubScreens_;
    std::unique_ptr<WidgetAlertPresenter> alerts_;
};

void TestTaggingViewController::initTestCase()
{
    // Applies to the whole run, so the drawer and the alerts reach their final state without
    // waiting on animations.
    Animations::setEnabled(false);
    // The pictures the application draws.
    ReelcastIcons::install();
}

void TestTaggingViewController::init()
{
    root_ = std::make_unique<TempDataRoot>();
    QSGroupUserDefaults::resetForTesting();
    // Fails the test at once if the "group.test" defaults cannot be made, before any screen that
    // reads them is built.
    QVERIFY(QSGroupUserDefaults::groupDefaultsWithId(QStringLiteral("group.test")));
    LibraryFactories::install();
    hubScreens_ = std::make_unique<MovieSideHubScreens>();
    alerts_ = std::make_unique<WidgetAlertPresenter>();
    // The window takes the phone size from ScreenshotWriter, and the test stops here if it cannot
    // be shown.
    QVERIFY(HubWindow::show(ScreenshotWriter::Phone));
}

void TestTaggingViewController::cleanup()
{
    // The shared controllers are reset before the alert presenter and hub screens are destroyed,
    // and the data root goes last.
    HubController::resetForTesting();
    QSWindow::resetForTesting();
    TaggingViewController::resetForTesting();
    alerts_.reset();
    hubScreens_.reset();
    MovieController::resetForTesting();
    LibraryFactories::uninstall();
    CentralAccessFactory::resetForTesting();
    QSGroupUserDefaults::resetForTesting();
    SettingsStore::resetSharedForTesting();
    root_.reset();
}

std::shared_ptr<Movie> TestTaggingViewController::localMovie(const QString &name)
{
    // A fresh root may have no documents folder yet, and without it the file open below would
    // fail.
    QDir().mkpath(Paths::documentsDir());
    QFile file(QDir(Paths::documentsDir()).filePath(name + QStringLiteral(".mp4")));
    // Returns null when the file cannot be created; rowsShowTheStatesAndSaveApplies checks both
    // movies with QVERIFY before using them.
    if (!file.open(QIODevice::WriteOnly))
        return nullptr;
    file.write("movie");
    file.close();
    // Only the full path of the written .mp4 is handed on; the five bytes of content are never
    // read by these tests.
    return Movie::movieForPath(file.fileName());
}

void TestTaggingViewController::show(const QList<std::shared_ptr<Movie>> &movies)
{
    // Three waits in a row: the drawer is open on the right, the tagging controller reports it has
    // appeared, and the table's window is exposed; every later read of table() relies on all
    // three.
    HubController &hub = HubController::sharedInstance();
    hub.showTagsForMovies(movies);
    QTRY_COMPARE(hub.drawerController()->openSide(), DrawerController::Side::Right);
    QTRY_VERIFY(TaggingViewController::sharedInstance().isAppeared());
    QVERIFY(QTest::qWaitForWindowExposed(table()));
}

CheckBox *TestTaggingViewController::boxOf(const QString &tag) const
{
    // A linear search by row title; the first match wins, and the cast relies on every row of this
    // table being a TagCellController.
    for (const auto &row : table()->allCells()) {
        if (row->title() == tag)
            return std::static_pointer_cast<TagCellController>(row)->checkbox().get();
    }
    return nullptr;
}

void TestTaggingViewController::addTag(const QString &text)
{
    // Expects exactly one alert titled "Add a tag" with Cancel and Add, types into its first text
    // field and presses button 1, which the title check just confirmed is "Add".
    QTest::mouseClick(TaggingViewController::sharedInstance().tagButton(), Qt::LeftButton);
    QTRY_COMPARE(AlertView::visibleAlerts().size(), 1);
    AlertView *alert = AlertView::visibleAlerts().constFirst();
    QCOMPARE(alert->title(), QStringLiteral("Add a tag"));
    QCOMPARE(alert->buttonTitles(), (QStringList{QStringLiteral("Cancel"), QStringLiteral("Add")}));
    QTest::keyClicks(alert->textFieldAtIndex(0), text);
    QTest::mouseClick(alert->button(1), Qt::LeftButton);
    // Waits only for this alert to go; a second alert, such as the "Doh!" one for an empty name,
    // may still be showing when this returns.
    QTRY_VERIFY(!alert || !AlertView::visibleAlerts().contains(alert));
}

// States per row are 1 when every movie has the tag, 0 when none has it, and -1 when only some do.
// First row: Alpha has Movies and Beta has nothing, so Movies reads -1 and TV Shows 0; nothing is
// tapped, so Save leaves both unchanged. Third row: both have TV Shows, so it reads 1, and one tap
// takes it off both, while kids stays on Alpha only. Movies and TV Shows are listed even when
// neither movie has them, as the last row shows.
void TestTaggingViewController::rowsShowTheStatesAndSaveApplies_data()
{
    QTest::addColumn<Tags>("first");
    QTest::addColumn<Tags>("second");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QList<int>>("states");
    QTest::addColumn<QString>("tap");
    QTest::addColumn<Tags>("firstAfter");
    QTest::addColumn<Tags>("secondAfter");
    QTest::newRow("one of two tagged, saved untouched")
        << Tags{"Movies"} << Tags{} << QStringList{"Movies", "TV Shows"} << QList<int>{-1, 0} << QString()
        << Tags{"Movies"} << Tags{};
    QTest::newRow("mixed tapped once: both get it")
        << Tags{"Movies"} << Tags{} << QStringList{"Movies", "TV Shows"} << QList<int>{-1, 0} << "Movies"
        << Tags{"Movies"} << Tags{"Movies"};
    QTest::newRow("both tagged, tapped: both lose it")
        << Tags{"kids", "TV Shows"} << Tags{"TV Shows"} << QStringList{"kids", "Movies", "TV Shows"}
        << QList<int>{-1, 0, 1} << "TV Shows" << Tags{"kids"} << Tags{};
    QTest::newRow("none tagged, tapped: both get it")
        << Tags{} << Tags{} << QStringList{"Movies", "TV Shows"} << QList<int>{0, 0} << "TV Shows"
        << Tags{"TV Shows"} << Tags{"TV Shows"};
}

void TestTaggingViewController::rowsShowTheStatesAndSaveApplies()
{
    QFETCH(Tags, first);
    QFETCH(Tags, second);
    QFETCH(QStringList, rows);
    QFETCH(QList<int>, states);
    QFETCH(QString, tap);
    QFETCH(Tags, firstAfter);
    QFETCH(Tags, secondAfter);
    const auto a = localMovie(QStringLiteral("Alpha"));
    const auto b = localMovie(QStringLiteral("Beta"));
    QVERIFY(a && b);
    // The tags go on before the rescan, so the controller finds them when it lists the two files.
    a->setTags(first);
    b->setTags(second);
    // The movie controller learns the tags of the movies it lists.
    MovieController::sharedInstance().updateLocalMoviesForceUpdate(true);
    MovieController::sharedInstance().waitForRescans();
    // Waits until exactly the two files written above are listed before the drawer is opened.
    QTRY_COMPARE(MovieController::sharedInstance().localMovies().size(), 2);
    MovieController::sharedInstance().allMovies();

    show({a, b});
    TaggingViewController &tagging = TaggingViewController::sharedInstance();
    QCOMPARE(tagging.title(), QStringLiteral("Select Tags"));
    QCOMPARE(TableReading::rowTitles(table()), rows);
    for (int i = 0; i < rows.size(); ++i) {
        // For every row the map state matches; the box is selected for any non-zero state, and
        // only the mixed state -1 is drawn at the SomeAlpha transparency instead of full alpha.
        QCOMPARE(tagging.tagState().objectForKey(rows.at(i)).toInt(), states.at(i));
        CheckBox *box = boxOf(rows.at(i));
        QVERIFY(box && box->isVisible());
        QCOMPARE(box->isSelected(), states.at(i) != 0);
        QCOMPARE(box->alpha(), states.at(i) == -1 ? TagCellController::SomeAlpha : 1.0);
    }
    // Taken only for the third data row, the one that shows all three states at once.
    if (rows.contains(QStringLiteral("kids")) && tap == QLatin1String("TV Shows"))
        QVERIFY(ScreenshotWriter::writePhoneAndTablet(&QSWindow::sharedInstance(), QStringLiteral("Tagging")));
    // An empty tap column means Save is pressed with nothing changed.
    if (!tap.isEmpty())
        QVERIFY(TableReading::tapRow(table(), tap));
    QTest::mouseClick(tagging.saveButton(), Qt::LeftButton);
    // The movies' tags are read only once the drawer has closed after Save.
    QTRY_COMPARE(HubController::sharedInstance().drawerController()->openSide(), DrawerController::Side::None);
    QCOMPARE(a->tags(), firstAfter);
    QCOMPARE(b->tags(), secondAfter);
}

// A new tag is listed first; typing one that is already listed adds no row and keeps the order.
void TestTaggingViewController::addingATag_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("new tag goes first") << "Kids" << QStringList{"Kids", "Movies", "TV Shows"};
    QTest::newRow("existing tag keeps its place") << "TV Shows" << QStringList{"Movies", "TV Shows"};
}

void TestTaggingViewController::addingATag()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, rows);
    const auto a = localMovie(QStringLiteral("Alpha"));
    show({a});
    addTag(typed);
    QTRY_COMPARE(TableReading::rowTitles(table()), rows);
    // A tag added in the alert starts checked for every shown movie, state 1.
    QCOMPARE(TaggingViewController::sharedInstance().tagState().objectForKey(typed).toInt(), 1);
    QVERIFY(boxOf(typed)->isSelected());
    // Nothing reaches the movie before "Save".
    QVERIFY(a->tags().isEmpty());
    QTest::mouseClick(TaggingViewController::sharedInstance().saveButton(), Qt::LeftButton);
    // Only the typed tag reaches the movie: Movies and TV Shows stay at state 0 for an untagged
    // movie, so Save adds nothing for them.
    QCOMPARE(a->tags(), Tags{typed});
}

void TestTaggingViewController::anEmptyTagSaysDoh()
{
    show({localMovie(QStringLiteral("Alpha"))});
    // Pressing Add with no text closes the first alert and raises a second one with a single Ok,
    // while the rows stay at the two default tags.
    addTag(QString());
    QTRY_COMPARE(AlertView::visibleAlerts().size(), 1);
    AlertView *doh = AlertView::visibleAlerts().constFirst();
    QCOMPARE(doh->title(), QStringLiteral("Doh!"));
    QCOMPARE(doh->message(), QStringLiteral("Please provide a longer name"));
    QCOMPARE(doh->buttonTitles(), QStringList{QStringLiteral("Ok")});
    QCOMPARE(TableReading::rowTitles(table()), (QStringList{QStringLiteral("Movies"), QStringLiteral("TV Shows")}));
}

void TestTaggingViewController::aTagLeftUnsavedIsGoneNextTime()
{
    const auto a = localMovie(QStringLiteral("Alpha"));
    show({a});
    addTag(QStringLiteral("Temp"));
    QTRY_VERIFY(TableReading::rowTitles(table()).contains(QStringLiteral("Temp")));
    // Closes the drawer without pressing Save, so the added tag is never applied.
    HubController::sharedInstance().hideDrawersAndPopovers();
    QTRY_COMPARE(HubController::sharedInstance().drawerController()->openSide(), DrawerController::Side::None);
    show({a});
    // The unsaved "Temp" row is gone on reopening, leaving only the two default tags.
    QCOMPARE(TableReading::rowTitles(table()), (QStringList{QStringLiteral("Movies"), QStringLiteral("TV Shows")}));
    QVERIFY(a->tags().isEmpty());
}

// The pictures on "Tag" and "Save" read on their blue buttons as well as the titles do.
void TestTaggingViewController::picturesShowOnTheBlueButtons()
{
    show({localMovie(QStringLiteral("Harbour"))});
    TaggingViewController &tagging = TaggingViewController::sharedInstance();
    // Both buttons must show an image, and its contrast must reach 80% of the title's: a title
    // reading of 5.0 needs a picture reading of at least 4.0.
    for (Button *button : {tagging.tagButton(), tagging.saveButton()}) {
        QTRY_VERIFY(button->isVisible());
        QVERIFY(!button->currentImage().isNull());
        const Contrast::ButtonReading reading = Contrast::readButton(button);
        QVERIFY2(reading.picture >= 0.8 * reading.title,
                 qPrintable(QStringLiteral("%1: picture %2, title %3").arg(button->currentTitle()).arg(reading.picture).arg(reading.title)));
    }
    QVERIFY(ScreenshotWriter::writePhoneAndTablet(&QSWindow::sharedInstance(), QStringLiteral("Tagging-Buttons")));
}

// QTEST_MAIN supplies main(), and the .moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_MAIN(TestTaggingViewController)
#include "tst_TaggingViewController.moc"
