/*
 * Checks the parameters screen, which lists a movie's transcoding parameters in a table. Each test
 * gets a new temporary data root, group defaults, library factories, hub screens and a phone-sized
 * hub window in init, and cleanup resets these. push puts the movie on the shared screen, pops the
 * main stack to its root and then pushes the screen. rows compares the one "Parameters" section's
 * titles, subtitles and accessories with an expected list, and then checks that a stream leaves
 * the section empty. outputChainOpensAsPlainText taps the "VLC command" row and checks that the
 * page shows the chain's text exactly as given.
 */
#include "foundation/CT_Section.h"
#include "foundation/ClassyTable.h"
#include "foundation/QSGroupUserDefaults.h"
#include "helperlink/CentralAccessFactory.h"
#include "library/controller/LibraryFactories.h"
#include "library/controller/MovieController.h"
#include "library/movies/RemoteMovie.h"
#include "library/movies/StreamMovie.h"
#include "platform/SettingsStore.h"
#include "platform/ui/Animations.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/WebView.h"
#include "screens/ParamsViewController.h"
#include "screens/WebViewController.h"
#include "platform/ui/Label.h"
#include "screens/shell/HubController.h"
#include "screens/shell/QSDrawerController.h"
#include "screens/shell/QSNavigationController.h"
#include "screens/shell/QSWindow.h"
#include "support/HubWindow.h"
#include "support/MovieSideHubScreens.h"
#include "support/ScreenshotWriter.h"
#include "support/TempDataRoot.h"

#include <QTest>

using Row = QPair<QString, QString>; // title, subtitle

namespace {
// Output chain with HTML-like markup inside; the plain-text check later compares against this
// exact string, so any markup rendered as formatting would fail it.
const QString Sout = QStringLiteral("#transcode{vcodec=h264,vb=400}:std{access=file,dst=\"<b>stream</b>\"}");
} // namespace

// A movie's transcoding parameters, pushed on the main stack as the actions drawer pushes them.
class TestParamsViewController : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void rows_data();
    void rows();
    void outputChainOpensAsPlainText();

private:
    // Reused by both tests, and rows calls it twice, so it must work when the screen is already on
    // the stack.
    void push(const std::shared_ptr<Movie> &movie);
    ClassyTable *table() const { return ParamsViewController::sharedInstance().table(); }

    // Created in init and released in cleanup, so each test function and each data row gets its
    // own.
    std::unique_ptr<TempDataRoot> root_;
    std::unique_ptr<MovieSideHubScreens> hubScreens_;
};

void TestParamsViewController::initTestCase()
{
    // Screen pushes and pops finish without transitions for every test in this object.
    Animations::setEnabled(false);
}

void TestParamsViewController::init()
{
    root_ = std::make_unique<TempDataRoot>();
    // Cleared before the group is created, so no group defaults carry over from an earlier test.
    QSGroupUserDefaults::resetForTesting();
    QVERIFY(QSGroupUserDefaults::groupDefaultsWithId(QStringLiteral("group.test")));
    LibraryFactories::install();
    hubScreens_ = std::make_unique<MovieSideHubScreens>();
    QVERIFY(HubWindow::show(ScreenshotWriter::Phone));
}

void TestParamsViewController::cleanup()
{
    // Screens and the hub are reset before hubScreens_ is released, and the data root is removed
    // last.
    HubController::resetForTesting();
    QSWindow::resetForTesting();
    ParamsViewController::resetForTesting();
    WebViewController::resetForTesting();
    hubScreens_.reset();
    MovieController::resetForTesting();
    LibraryFactories::uninstall();
    CentralAccessFactory::resetForTesting();
    QSGroupUserDefaults::resetForTesting();
    SettingsStore::resetSharedForTesting();
    root_.reset();
}

void TestParamsViewController::push(const std::shared_ptr<Movie> &movie)
{
    ParamsViewController &params = ParamsViewController::sharedInstance();
    params.setMovie(movie);
    QSNavigationController *main = HubController::sharedInstance().mainNavController();
    // Popping without animation and waiting until the screen has disappeared makes the second push
    // in rows start from a screen that is off the stack.
    main->popToRootViewController(false);
    QTRY_VERIFY(!params.isAppeared());
    main->pushViewController(&params, true, 1);
    QTRY_VERIFY(params.isAppeared());
    // Reading cells waits until the table is exposed, so the rows checked are the ones laid out
    // for the new movie.
    QVERIFY(QTest::qWaitForWindowExposed(table()));
}

void TestParamsViewController::rows_data()
{
    QTest::addColumn<QVariantMap>("params");
    QTest::addColumn<QList<Row>>("rows");
    // Expected rows are in case-insensitive title order, e.g. "clientid" before "Frame rate";
    // "vb", "fr" and "sout" get labels, "clientid" keeps its key, and the nested map and "command"
    // get no row.
    QTest::newRow("labels, own keys, no dictionaries, no command")
        << QVariantMap{{"vb", "400"},
                       {"clientid", "ab12cd34"},
                       {"movieinfo", QVariantMap{{"duration", 60}}},
                       {"command", "create2"},
                       {"fr", "25"},
                       {"sout", Sout}}
        << QList<Row>{{"clientid", "ab12cd34"}, {"Frame rate", "25"}, {"VLC command", ""}, {"Video bitrate", "400"}};
    QTest::newRow("every label")
        << QVariantMap{{"date", "2026-01-05"}, {"file", "/m/a.mkv"}, {"set", "Medium"}, {"keyframe", "50"},
                       {"seglen", "10"},      {"ab", "128"},         {"w", "640"}}
        << QList<Row>{{"Audio bitrate", "128"}, {"Creation date", "2026-01-05"}, {"File", "/m/a.mkv"},
                      {"KeyFrames", "50"},      {"Segment length", "10"},         {"Settings", "Medium"},
                      {"Width", "640"}};
}

void TestParamsViewController::rows()
{
    QFETCH(QVariantMap, params);
    QFETCH(QList<Row>, rows);
    // Movie entry as a map with name, status and params; the params map under test supplies every
    // row.
    const QVariantMap entry{{"name", "Big Buck"}, {"status", "complete"}, {"params", params}};
    const auto movie = std::make_shared<RemoteMovie>(entry, nullptr);
    push(movie);
    ParamsViewController &screen = ParamsViewController::sharedInstance();
    QCOMPARE(screen.title(), movie->title());
    QCOMPARE(table()->ct_sections().size(), 1);
    QCOMPARE(table()->ct_sections().first()->title(), QStringLiteral("Parameters"));
    QList<Row> shown;
    QStringList titles = TableReading::rowTitles(table());
    for (const QString &title : titles) {
        TableViewCell *cell = TableReading::cellTitled(table(), title);
        // A hidden detail label counts as an empty subtitle, which is what the "VLC command" row
        // expects.
        shown << Row(title, cell->detailTextLabel()->isVisible() ? cell->detailTextLabel()->text() : QString());
        // Only the "VLC command" row has a disclosure indicator, because it is the one that opens
        // a page.
        QCOMPARE(cell->accessoryType(), title == QLatin1String("VLC command")
                                            ? TableViewCell::AccessoryType::DisclosureIndicator
                                            : TableViewCell::AccessoryType::None);
    }
    QCOMPARE(shown, rows);
    // Only the first data row contains "sout", so the screenshot is written once.
    if (params.contains(QStringLiteral("sout")))
        QVERIFY(ScreenshotWriter::writePhoneAndTablet(&QSWindow::sharedInstance(), QStringLiteral("Params")));

    // A stream has no parameters: the section alone.
    push(std::make_shared<StreamMovie>(QUrl(QStringLiteral("http://127.0.0.1/live.m3u8")), QStringLiteral("Live")));
    // The section stays when there are no parameters; only its rows disappear.
    QCOMPARE(table()->ct_sections().size(), 1);
    QVERIFY(TableReading::rowTitles(table()).isEmpty());
}

void TestParamsViewController::outputChainOpensAsPlainText()
{
    const QVariantMap entry{{"name", "Big Buck"}, {"status", "complete"}, {"params", QVariantMap{{"sout", Sout}}}};
    push(std::make_shared<RemoteMovie>(entry, nullptr));
    QVERIFY(TableReading::tapRow(table(), QStringLiteral("VLC command")));
    WebViewController &page = WebViewController::sharedInstance();
    // The page must become the top of the main stack, not just appear somewhere.
    QTRY_COMPARE(HubController::sharedInstance().mainNavController()->topViewController(), &page);
    // The helper's text is shown as it is: its markup shows as text, never as bold.
    QTRY_COMPARE(page.actualWebView()->toPlainText().trimmed(), Sout);
    // Screenshot taken after the text check, so it shows the page with the chain drawn.
    QVERIFY(ScreenshotWriter::writePhoneAndTablet(&QSWindow::sharedInstance(), QStringLiteral("Params-sout")));
}

QTEST_MAIN(TestParamsViewController)
#include "tst_ParamsViewController.moc"
