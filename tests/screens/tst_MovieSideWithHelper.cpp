#include "fixtures/SampleHelper.h"
#include "foundation/CheckBox.h"
#include "foundation/ClassyTable.h"
#include "foundation/QSCloudDefaults.h"
#include "foundation/QSGroupUserDefaults.h"
#include "foundation/WidgetAlertPresenter.h"
#include "helperlink/BonjourService.h"
#include "helperlink/CentralAccessFactory.h"
#include "helperlink/NetService.h"
#include "helperlink/Remote.h"
#include "library/controller/LibraryFactories.h"
#include "library/controller/MovieController.h"
#include "library/movies/DeleteMeMovie.h"
#include "library/movies/Movie.h"
#include "platform/SettingsStore.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewCellAccessory.h"
#include "player/gstreamer/AVMovieViewController.h"
#include "player/vlc/VLCMovieViewController.h"
#include "screens/MovieActionsViewController.h"
#include "screens/MovieListViewController.h"
#include "screens/NavigatorViewController.h"
#include "screens/TaggingViewController.h"
#include "screens/shell/HubController.h"
#include "screens/shell/HubMovieScreens.h"
#include "screens/shell/QSDrawerController.h"
#include "screens/shell/QSNavigationController.h"
#include "screens/shell/QSWindow.h"
#include "support/HubWindow.h"
#include "support/MovieSideHubScreens.h"
#include "support/ScreenshotWriter.h"
#include "support/TempDataRoot.h"

#include <QApplication>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The sample helper as Bonjour finds it, announcing that it is private (its movies have actions).
class HelperNetService final : public NetService
{
public:
    explicit HelperNetService(const SampleHelper &helper)
        : NetService(QStringLiteral("Sample helper"), QStringLiteral("_reelcast._tcp."), QStringLiteral("local."))
    {
        QVariantMap txt{{QStringLiteral("publicMode"), QByteArray("0")}};
        for (const QString &entry : helper.txtRecord())
            txt.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1).toUtf8());
        setResolvedValues(QStringLiteral("sample.local"), helper.port(), dataFromTXTRecordDictionary(txt),
                          {QHostAddress(QStringLiteral("127.0.0.1"))});
    }
    void resolve() override {}
    void stop() override {}
};

bool settle(Remote &remote)
{
    // Quiet once nothing is in flight after the events of finished requests have run too: a list
    // read off the main thread, or a poll those events start, keeps the remote busy a little longer.
    return QTest::qWaitFor(
        [&remote] {
            if (!remote.operations().isEmpty())
                return false;
            remote.waitForRecents();
            QCoreApplication::processEvents();
            return remote.operations().isEmpty();
        },
        20000);
}

// The names the helper lists its movies by (their parameters' name).
QStringList helperNames(const SampleHelper &helper)
{
    QStringList names;
    for (const auto &entry : helper.movieEntries())
        names << entry.toObject().value(QStringLiteral("params")).toObject().value(QStringLiteral("name")).toString();
    return names;
}
} // namespace

// A helper movie's life through its actions drawer, opened from its row in the movie list, against
// the sample helper: renamed, tagged, seen under its tag in the left drawer's menu, and deleted
// from the helper.
class TestMovieSideWithHelper : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void actionsDrawerKeepsItsRowHighlighted();
    void renameTagFindAndDelete();

private:
    std::shared_ptr<Movie> theMovie() const;
    void openActions();
    ClassyTable *actionsTable() const { return MovieActionsViewController::sharedInstance().table(); }

    QTemporaryDir folders_;
    std::unique_ptr<TempDataRoot> root_;
    std::unique_ptr<SampleHelper> helper_;
    std::unique_ptr<BonjourService> service_;
    std::shared_ptr<Remote> remote_;
    std::unique_ptr<MovieSideHubScreens> hubScreens_;
    std::unique_ptr<HubMovieScreens> movieScreens_;
    std::unique_ptr<WidgetAlertPresenter> alerts_;
};

void TestMovieSideWithHelper::initTestCase()
{
    Animations::setEnabled(false);
    root_ = std::make_unique<TempDataRoot>();
    QSGroupUserDefaults::resetForTesting();
    QVERIFY(QSGroupUserDefaults::groupDefaultsWithId(QStringLiteral("group.test")));
    QSCloudDefaults::addDefault(true, QStringLiteral("QSShowRecents"));
    QSCloudDefaults::addDefault(true, QStringLiteral("QSSavePasswords"));
    QSCloudDefaults::setObject(true, DeleteMeMovie::DeletedKey);
    CentralAccessFactory::resetForTesting();
    LibraryFactories::install();

    SampleHelper::Options options;
    options.password = QStringLiteral("pw");
    options.rootFolder = folders_.path();
    options.jobsFolder = folders_.path() + QStringLiteral("/jobs");
    helper_ = std::make_unique<SampleHelper>(options);
    QVERIFY(helper_->start());
    const QVariantMap params{{QStringLiteral("name"), QStringLiteral("Big Buck")},
                             {QStringLiteral("file"), QStringLiteral("/m/Big Buck.mkv")},
                             {QStringLiteral("serverid"), QStringLiteral("job42")},
                             {QStringLiteral("clientid"), QStringLiteral("ab12cd34")}};
    helper_->addMovieEntry(QJsonObject::fromVariantMap({{QStringLiteral("name"), QStringLiteral("Big Buck")},
                                                        {QStringLiteral("status"), QStringLiteral("complete")},
                                                        {QStringLiteral("params"), params}}));

    service_ = std::make_unique<BonjourService>(std::make_shared<HelperNetService>(*helper_));
    remote_ = std::make_shared<Remote>();
    remote_->setService(service_.get());
    remote_->setName(QStringLiteral("Sample helper"));
    CentralAccessFactory::sharedFactory().setPassword(QStringLiteral("pw"), remote_->remoteId());
    CentralAccessFactory::sharedFactory().setCurrentRemote(remote_);
    remote_->updateMovieList();
    QVERIFY(settle(*remote_));
    QVERIFY(theMovie());

    hubScreens_ = std::make_unique<MovieSideHubScreens>();
    movieScreens_ = std::make_unique<HubMovieScreens>();
    movieScreens_->install();
    alerts_ = std::make_unique<WidgetAlertPresenter>();
    QVERIFY(HubWindow::show(ScreenshotWriter::Phone));
}

void TestMovieSideWithHelper::cleanupTestCase()
{
    VLCMovieViewController::resetSharedForTesting();
    AVMovieViewController::resetSharedForTesting();
    // The movie list's title view sits in the main stack's bar: the list goes first.
    MovieListViewController::resetForTesting();
    HubController::resetForTesting();
    QSWindow::resetForTesting();
    MovieActionsViewController::resetForTesting();
    TaggingViewController::resetForTesting();
    alerts_.reset();
    movieScreens_.reset();
    hubScreens_.reset();
    MovieController::resetForTesting();
    LibraryFactories::uninstall();
    remote_.reset();
    service_.reset();
    helper_->stop();
    CentralAccessFactory::resetForTesting();
    QSGroupUserDefaults::resetForTesting();
    SettingsStore::resetSharedForTesting();
    root_.reset();
}

std::shared_ptr<Movie> TestMovieSideWithHelper::theMovie() const
{
    return std::dynamic_pointer_cast<Movie>(remote_->remoteMovies().value(0));
}

void TestMovieSideWithHelper::openActions()
{
    HubController &hub = HubController::sharedInstance();
    QTRY_COMPARE(hub.drawerController()->openSide(), DrawerController::Side::None);
    // The movie's row in the movie list, and its accessory clicked.
    MovieListViewController &list = MovieListViewController::sharedInstance();
    if (hub.mainNavController()->topViewController() != &list)
        hub.showMoviesList();
    QTRY_VERIFY(list.isAppeared());
    const QString title = theMovie()->title();
    list.redrawTable();
    QTRY_VERIFY(TableReading::cellTitled(list.table(), title));
    TableViewCell *row = TableReading::cellTitled(list.table(), title);
    QCOMPARE(row->accessoryType(), TableViewCell::AccessoryType::DetailDisclosureButton);
    auto *accessory = row->findChild<TableViewCellAccessory *>();
    QVERIFY(accessory && accessory->isVisible());
    QTest::mouseClick(accessory, Qt::LeftButton, {}, accessory->rect().center());
    QTRY_COMPARE(hub.drawerController()->openSide(), DrawerController::Side::Right);
    QTRY_VERIFY(MovieActionsViewController::sharedInstance().isAppeared());
    QCOMPARE(MovieActionsViewController::sharedInstance().title(), title);
    QVERIFY(QTest::qWaitForWindowExposed(actionsTable()));
}

// While the movie's actions are open in the right drawer its row stays highlighted and the list
// offers no Edit button; closing the drawer takes the highlight away and brings Edit back.
void TestMovieSideWithHelper::actionsDrawerKeepsItsRowHighlighted()
{
    openActions();
    MovieListViewController &list = MovieListViewController::sharedInstance();
    TableViewCell *row = TableReading::cellTitled(list.table(), theMovie()->title());
    QVERIFY(row);
    QVERIFY(row->isSelected());
    QVERIFY(!list.navigationItem()->rightBarButtonItem());

    HubController &hub = HubController::sharedInstance();
    QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : actionsTable();
    QTest::keyClick(focus, Qt::Key_Escape);
    QTRY_COMPARE(hub.drawerController()->openSide(), DrawerController::Side::None);
    QCOMPARE(list.navigationItem()->rightBarButtonItem(), list.editButtonItem());
    QTRY_VERIFY(!TableReading::cellTitled(list.table(), theMovie()->title())->isSelected());
}

void TestMovieSideWithHelper::renameTagFindAndDelete()
{
    // Rename.
    openActions();
    QVERIFY(ScreenshotWriter::writePhoneAndTablet(&QSWindow::sharedInstance(), QStringLiteral("MovieActions-fromList")));
    QVERIFY(TableReading::tapRow(actionsTable(), QStringLiteral("Rename")));
    QTRY_COMPARE(AlertView::visibleAlerts().size(), 1);
    AlertView *prompt = AlertView::visibleAlerts().constFirst();
    QCOMPARE(prompt->textFieldAtIndex(0)->text(), QStringLiteral("Big Buck"));
    prompt->textFieldAtIndex(0)->selectAll();
    QTest::keyClicks(prompt->textFieldAtIndex(0), QStringLiteral("Elephants Dream"));
    QTest::mouseClick(prompt->button(1), Qt::LeftButton);
    QTRY_COMPARE(helper_->requestCount(QStringLiteral("modify")), 1);
    QVERIFY(settle(*remote_));
    remote_->updateMovieList();
    QVERIFY(settle(*remote_));
    QTRY_COMPARE(theMovie()->title(), QStringLiteral("Elephants Dream"));
    QCOMPARE(helperNames(*helper_), QStringList{QStringLiteral("Elephants Dream")});

    // Tag, through the actions drawer's tagging.
    openActions();
    QVERIFY(TableReading::tapRow(actionsTable(), QStringLiteral("Edit tags")));
    TaggingViewController &tagging = TaggingViewController::sharedInstance();
    QTRY_VERIFY(tagging.isAppeared());
    QTest::mouseClick(tagging.tagButton(), Qt::LeftButton);
    QTRY_COMPARE(AlertView::visibleAlerts().size(), 1);
    AlertView *addTag = AlertView::visibleAlerts().constFirst();
    QTest::keyClicks(addTag->textFieldAtIndex(0), QStringLiteral("Cartoons"));
    QTest::mouseClick(addTag->button(1), Qt::LeftButton);
    QTRY_COMPARE(TableReading::rowTitles(tagging.table()).value(0), QStringLiteral("Cartoons"));
    QTest::mouseClick(tagging.saveButton(), Qt::LeftButton);
    QTRY_COMPARE(helper_->requestCount(QStringLiteral("modify")), 2);
    QVERIFY(settle(*remote_));
    remote_->updateMovieList();
    QVERIFY(settle(*remote_));
    QTRY_COMPARE(theMovie()->tags(), QSet<QString>{QStringLiteral("Cartoons")});

    // Seen under its tag in the left drawer's menu.
    HubController &hub = HubController::sharedInstance();
    QTRY_COMPARE(hub.drawerController()->openSide(), DrawerController::Side::None);
    hub.leftButtonClicked();
    QTRY_COMPARE(hub.drawerController()->openSide(), DrawerController::Side::Left);
    auto *menu = qobject_cast<NavigatorViewController *>(hub.leftNavController()->topViewController());
    QVERIFY(menu);
    QTRY_VERIFY(menu->isAppeared());
    TableViewCell *tagRow = TableReading::cellTitled(menu->table(), QStringLiteral("Cartoons"));
    QVERIFY(tagRow);
    QCOMPARE(qobject_cast<Label *>(tagRow->accessoryView().get())->text(), QStringLiteral("1"));
    QCOMPARE(TableReading::cellTitled(menu->table(), QStringLiteral("Sample helper"))->detailTextLabel()->text(),
             QStringLiteral("Tap to change source"));
    QVERIFY(ScreenshotWriter::writePhoneAndTablet(&QSWindow::sharedInstance(), QStringLiteral("Navigator-helper")));
    QVERIFY(TableReading::tapRow(menu->table(), QStringLiteral("Cartoons")));
    QTRY_COMPARE(hub.drawerController()->openSide(), DrawerController::Side::None);
    QCOMPARE(MovieController::sharedInstance().movieTypesToShow(), int(MovieController::FilterTag));
    QCOMPARE(MovieController::sharedInstance().tagToShow(), QStringLiteral("Cartoons"));

    // Delete: the helper's list loses it.
    openActions();
    QVERIFY(TableReading::tapRow(actionsTable(), QStringLiteral("Delete movie")));
    QTRY_COMPARE(AlertView::visibleAlerts().size(), 1);
    AlertView *confirm = AlertView::visibleAlerts().constFirst();
    QCOMPARE(confirm->title(), QStringLiteral("Delete movie"));
    QCOMPARE(confirm->message(), QStringLiteral("Elephants Dream"));
    QTest::mouseClick(confirm->button(1), Qt::LeftButton);
    QTRY_COMPARE(helper_->requestCount(QStringLiteral("delete")), 1);
    QTRY_VERIFY(helper_->movieEntries().isEmpty());
    QVERIFY(settle(*remote_));
    remote_->updateMovieList();
    QVERIFY(settle(*remote_));
    QTRY_VERIFY(remote_->remoteMovies().isEmpty());
}

QTEST_MAIN(TestMovieSideWithHelper)
#include "tst_MovieSideWithHelper.moc"
