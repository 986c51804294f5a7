#include "foundation/CT_Section.h"
#include "foundation/ClassyTable.h"
#include "foundation/QSCloudDefaults.h"
#include "foundation/QSGroupUserDefaults.h"
#include "helperlink/CentralAccessFactory.h"
#include "helperlink/Remote.h"
#include "library/controller/LibraryFactories.h"
#include "library/controller/MovieController.h"
#include "library/movies/DeleteMeMovie.h"
#include "library/movies/Movie.h"
#include "platform/Paths.h"
#include "platform/SettingsStore.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "screens/NavigatorViewController.h"
#include "screens/shell/HubController.h"
#include "screens/shell/QSDrawerController.h"
#include "screens/shell/QSNavigationController.h"
#include "screens/shell/QSWindow.h"
#include "support/HubWindow.h"
#include "support/MovieSideHubScreens.h"
#include "support/ScreenshotWriter.h"
#include "support/TempDataRoot.h"

#include <QDir>
#include <QFile>
#include <QTest>

using Tags = QSet<QString>;
using TaggedMovies = QList<Tags>;

// The left drawer's menu: its sections, counts and what its rows do.
class TestNavigatorViewController : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void sectionsAndCounts_data();
    void sectionsAndCounts();
    void noTagsOpensTheHelpPage();
    void aTagRowFiltersAndClosesTheDrawer_data();
    void aTagRowFiltersAndClosesTheDrawer();
    void aNewLocalMovieIsCountedWhenTheDrawerOpens();
    void connectionRowGoesBackToTheComputers();

private:
    std::shared_ptr<Movie> localMovie(const QString &name, const Tags &tags);
    void rescan();
    void openDrawer();
    NavigatorViewController *menu() const;
    ClassyTable *table() const { return menu()->table(); }
    QString countOf(const QString &title) const;

    std::unique_ptr<TempDataRoot> root_;
    std::unique_ptr<MovieSideHubScreens> hubScreens_;
};

void TestNavigatorViewController::initTestCase()
{
    Animations::setEnabled(false);
}

void TestNavigatorViewController::init()
{
    root_ = std::make_unique<TempDataRoot>();
    QSGroupUserDefaults::resetForTesting();
    QVERIFY(QSGroupUserDefaults::groupDefaultsWithId(QStringLiteral("group.test")));
    // The tutorial row stays out of the counts.
    QSCloudDefaults::setObject(true, DeleteMeMovie::DeletedKey);
    LibraryFactories::install();
    QDir().mkpath(Paths::documentsDir());
    hubScreens_ = std::make_unique<MovieSideHubScreens>();
    auto remote = std::make_shared<Remote>();
    remote->setName(QStringLiteral("Den"));
    CentralAccessFactory::sharedFactory().setCurrentRemote(remote);
    QVERIFY(HubWindow::show(ScreenshotWriter::Phone));
}

void TestNavigatorViewController::cleanup()
{
    HubController::resetForTesting();
    QSWindow::resetForTesting();
    hubScreens_.reset();
    MovieController::resetForTesting();
    LibraryFactories::uninstall();
    CentralAccessFactory::resetForTesting();
    QSGroupUserDefaults::resetForTesting();
    SettingsStore::resetSharedForTesting();
    root_.reset();
}

std::shared_ptr<Movie> TestNavigatorViewController::localMovie(const QString &name, const Tags &tags)
{
    QFile file(QDir(Paths::documentsDir()).filePath(name + QStringLiteral(".mp4")));
    if (!file.open(QIODevice::WriteOnly))
        return nullptr;
    file.write("movie");
    file.close();
    auto movie = Movie::movieForPath(file.fileName());
    if (movie)
        movie->setTags(tags);
    return movie;
}

void TestNavigatorViewController::rescan()
{
    MovieController &controller = MovieController::sharedInstance();
    const int before = int(QDir(Paths::documentsDir()).entryList(QDir::Files).size());
    controller.updateLocalMoviesForceUpdate(true);
    controller.waitForRescans();
    QTRY_COMPARE(int(controller.localMovies().size()), before);
}

NavigatorViewController *TestNavigatorViewController::menu() const
{
    return qobject_cast<NavigatorViewController *>(HubController::sharedInstance().leftNavController()->topViewController());
}

void TestNavigatorViewController::openDrawer()
{
    HubController &hub = HubController::sharedInstance();
    hub.leftButtonClicked();
    QTRY_COMPARE(hub.drawerController()->openSide(), DrawerController::Side::Left);
    QVERIFY(menu());
    QTRY_VERIFY(menu()->isAppeared());
    QVERIFY(QTest::qWaitForWindowExposed(table()));
}

QString TestNavigatorViewController::countOf(const QString &title) const
{
    TableViewCell *cell = TableReading::cellTitled(table(), title);
    if (!cell || !cell->accessoryView())
        return QStringLiteral("<none>");
    auto *label = qobject_cast<Label *>(cell->accessoryView().get());
    return label && label->isVisible() ? label->text() : QStringLiteral("<hidden>");
}

void TestNavigatorViewController::sectionsAndCounts_data()
{
    QTest::addColumn<TaggedMovies>("movies");
    QTest::addColumn<QStringList>("sections");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("counts"); // of the rows with a count, in order
    const QString local = MovieController::titleForLocalMovies();
    const QStringList more{"Open from Dropbox", "Open internet stream", "Settings", "News"};
    QTest::newRow("nothing tagged")
        << TaggedMovies{{}, {}} << QStringList{"Connection", "Movies", "Tags", "More..."}
        << (QStringList{"Den", "All movies", "Recent movies", local, "No tags yet..."} + more)
        << QStringList{"2", "2"};
    QTest::newRow("tags in case-insensitive order, untagged last")
        << TaggedMovies{{"zeta"}, {"Alpha", "beta"}, {"beta"}, {}} << QStringList{"Connection", "Movies", "Tags", "More..."}
        << (QStringList{"Den", "All movies", "Recent movies", local, "Alpha", "beta", "zeta", "Untagged movies"} + more)
        << QStringList{"4", "4", "1", "2", "1", "1"};
}

void TestNavigatorViewController::sectionsAndCounts()
{
    QFETCH(TaggedMovies, movies);
    QFETCH(QStringList, sections);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, counts);
    for (int i = 0; i < movies.size(); ++i)
        QVERIFY(localMovie(QStringLiteral("Movie %1").arg(i), movies.at(i)));
    rescan();
    openDrawer();
    QCOMPARE(menu()->title(), QStringLiteral("Settings"));
    QStringList titles;
    for (const auto &section : table()->ct_sections())
        titles << section->title();
    QCOMPARE(titles, sections);
    QCOMPARE(TableReading::rowTitles(table()), rows);
    QStringList shown;
    for (const QString &row : rows) {
        const QString count = countOf(row);
        if (count != QLatin1String("<none>"))
            shown << count;
    }
    QCOMPARE(shown, counts);
    TableViewCell *streams = TableReading::cellTitled(table(), QStringLiteral("Open internet stream"));
    QCOMPARE(streams->detailTextLabel()->text(), QStringLiteral("Play a stream from an internet address"));
    QCOMPARE(TableReading::cellTitled(table(), QStringLiteral("Den"))->detailTextLabel()->text(),
             QStringLiteral("Tap to change source"));
    if (counts.size() > 2)
        QVERIFY(ScreenshotWriter::writePhoneAndTablet(&QSWindow::sharedInstance(), QStringLiteral("Navigator")));
}

void TestNavigatorViewController::noTagsOpensTheHelpPage()
{
    QVERIFY(localMovie(QStringLiteral("Plain"), {}));
    rescan();
    openDrawer();
    QVERIFY(TableReading::tapRow(table(), QStringLiteral("No tags yet...")));
    QCOMPARE(hubScreens_->helpPages, QStringList{NavigatorViewController::NoTagsPage});
}

void TestNavigatorViewController::aTagRowFiltersAndClosesTheDrawer_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("tag");
    QTest::newRow("a tag") << "kids" << 3 << "kids";
    QTest::newRow("untagged") << "Untagged movies" << 3 << MovieController::UntaggedMovieTag;
    QTest::newRow("all") << "All movies" << 0 << QString();
    QTest::newRow("recent") << "Recent movies" << 1 << QString();
    QTest::newRow("local") << MovieController::titleForLocalMovies() << 2 << QString();
}

void TestNavigatorViewController::aTagRowFiltersAndClosesTheDrawer()
{
    QFETCH(QString, row);
    QFETCH(int, filter);
    QFETCH(QString, tag);
    QVERIFY(localMovie(QStringLiteral("Cartoon"), {QStringLiteral("kids")}));
    QVERIFY(localMovie(QStringLiteral("Plain"), {}));
    rescan();
    MovieController::sharedInstance().setMovieTypesToShow(1);
    openDrawer();
    QVERIFY(TableReading::tapRow(table(), row));
    QTRY_COMPARE(HubController::sharedInstance().drawerController()->openSide(), DrawerController::Side::None);
    QCOMPARE(MovieController::sharedInstance().movieTypesToShow(), filter);
    if (filter == 3)
        QCOMPARE(MovieController::sharedInstance().tagToShow(), tag);
}

void TestNavigatorViewController::aNewLocalMovieIsCountedWhenTheDrawerOpens()
{
    QVERIFY(localMovie(QStringLiteral("First"), {}));
    rescan();
    openDrawer();
    QCOMPARE(countOf(MovieController::titleForLocalMovies()), QStringLiteral("1"));
    HubController::sharedInstance().leftButtonClicked();
    QTRY_COMPARE(HubController::sharedInstance().drawerController()->openSide(), DrawerController::Side::None);

    QVERIFY(localMovie(QStringLiteral("Second"), {}));
    rescan();
    openDrawer();
    QCOMPARE(countOf(MovieController::titleForLocalMovies()), QStringLiteral("2"));
    QCOMPARE(countOf(QStringLiteral("All movies")), QStringLiteral("2"));
}

void TestNavigatorViewController::connectionRowGoesBackToTheComputers()
{
    HubController &hub = HubController::sharedInstance();
    Screen pushed;
    hub.showCentralViewController(&pushed);
    QTRY_COMPARE(hub.mainNavController()->count(), 2);
    openDrawer();
    QVERIFY(TableReading::tapRow(table(), QStringLiteral("Den")));
    QTRY_COMPARE(hub.mainNavController()->count(), 1);
    QTRY_COMPARE(hub.drawerController()->openSide(), DrawerController::Side::None);
}

QTEST_MAIN(TestNavigatorViewController)
#include "tst_NavigatorViewController.moc"
