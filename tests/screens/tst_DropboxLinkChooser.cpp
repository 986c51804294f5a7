// The desktop's Dropbox chooser: an alert asking for the file's link, used with the keyboard and
// mouse on the real widgets, at phone and tablet sizes; a pick from it starts the import.
#include "foundation/WidgetAlertPresenter.h"
#include "library/controller/MovieController.h"
#include "library/downloads/DBDownloadManager.h"
#include "library/downloads/LocalFileDropboxDownloadMovie.h"
#include "platform/DeviceProfile.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Window.h"
#include "screens/DropboxLinkChooser.h"
#include "support/FileHostServer.h"
#include "support/TempDataRoot.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>
#include <optional>

// Holds one DropboxLinkChooser for the whole run, installed once in initTestCase, while the window
// and alert presenter are built again for each test function by showWindow and init and removed by
// cleanup.
class TestDropboxLinkChooser : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void pastedLinkIsChosen_data();
    void pastedLinkIsChosen();
    void notALinkChoosesNothing();
    void cancelChoosesNothing();
    void pickStartsTheImport();

private:
    void showWindow(int width, int height);
    AlertView *visibleAlert(const QString &title) const;

    // Created once, so every test function works under the same temporary data root until the test
    // object is destroyed.
    std::unique_ptr<TempDataRoot> root_;
    Window *window_ = nullptr;
    WidgetAlertPresenter *presenter_ = nullptr;
    // A member, so the pointer handed to DropboxChooser::install stays valid for every test
    // function.
    DropboxLinkChooser chooser_;
};

void TestDropboxLinkChooser::initTestCase()
{
    root_ = std::make_unique<TempDataRoot>();
    // With animations off, alerts appear and go at once, so checks made right after a key or click
    // see the final state.
    Animations::setEnabled(false);
    // Installed before any test opens a chooser; pickStartsTheImport reaches this same chooser
    // through DBDownloadManager.
    DropboxChooser::install(&chooser_);
}

void TestDropboxLinkChooser::init()
{
    presenter_ = new WidgetAlertPresenter;
}

// Runs after each test function in this order: open alerts are dismissed without animation, the
// presenter and window are deleted, and the download manager and movie controller are reset.
void TestDropboxLinkChooser::cleanup()
{
    for (AlertView *alert : AlertView::visibleAlerts())
        alert->dismiss(false);
    delete presenter_;
    presenter_ = nullptr;
    delete window_;
    window_ = nullptr;
    DBDownloadManager::resetForTesting();
    MovieController::resetForTesting();
    // Waits for every job in the global pool, so events those jobs posted are already queued when
    // they are flushed on the next line.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents(); // movies last held off the main thread are deleted there
}

void TestDropboxLinkChooser::showWindow(int width, int height)
{
    // Reset first so the idiom set by an earlier test function does not carry over.
    DeviceProfile::resetForTesting();
    // Widths of 768 or more count as Tablet, so the 1024×768 row is a tablet and 375×667 is a
    // phone.
    DeviceProfile::sharedInstance().setIdiom(width >= 768 ? DeviceProfile::Idiom::Tablet : DeviceProfile::Idiom::Phone);
    window_ = new Window;
    window_->resize(width, height);
    window_->makeKeyAndVisible();
    QVERIFY(QTest::qWaitForWindowExposed(window_));
}

// Returns the first visible alert whose title matches exactly, or nullptr, so QTRY_VERIFY can poll
// it until the alert comes or goes.
AlertView *TestDropboxLinkChooser::visibleAlert(const QString &title) const
{
    for (AlertView *alert : AlertView::visibleAlerts()) {
        if (alert->title() == title)
            return alert;
    }
    return nullptr;
}

void TestDropboxLinkChooser::pastedLinkIsChosen_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("shot");
    QTest::newRow("phone") << 375 << 667 << QStringLiteral("DropboxLinkChooser-phone.png");
    QTest::newRow("tablet") << 1024 << 768 << QStringLiteral("DropboxLinkChooser-tablet.png");
}

void TestDropboxLinkChooser::pastedLinkIsChosen()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QString, shot);
    showWindow(width, height);
    // Empty until the callback runs, so has_value tells "not called yet" apart from "called with
    // an empty list".
    std::optional<QList<DBChooserResult>> chosen;
    chooser_.openChooserForLinkType(window_, [&](const QList<DBChooserResult> &results) { chosen = results; });
    AlertView *alert = chooser_.linkAlert();
    QVERIFY(alert);
    QCOMPARE(alert->title(), QStringLiteral("Open from Dropbox"));
    QCOMPARE(alert->buttonTitles(), (QStringList{QStringLiteral("Cancel"), QStringLiteral("Open")}));
    QLineEdit *field = alert->textFieldAtIndex(0);
    QVERIFY(field);
    QTest::keyClicks(field, QStringLiteral("https://www.dropbox.com/s/abc123/Holiday%20Trip.mp4?dl=0"));
    QCoreApplication::processEvents();
    // The screenshots folder sits one level above the test binary's folder; mkpath also succeeds
    // when it already exists.
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(window_->grab().save(folder + QLatin1Char('/') + shot));
    // Nothing of the alert lies outside the window.
    QVERIFY(window_->rect().contains(QRect(alert->panel()->mapTo(window_, QPoint()), alert->panel()->size())));

    // Button 1 is "Open", as the titles checked above are Cancel then Open.
    QTest::mouseClick(alert->button(1), Qt::LeftButton);
    QTRY_VERIFY(chosen.has_value());
    QCOMPARE(chosen->size(), 1);
    // The name comes from the last path segment with %20 decoded to a space, while the link keeps
    // the path encoded, moves to the dl.dropboxusercontent.com host and loses the dl=0 query.
    QCOMPARE(chosen->first().name, QStringLiteral("Holiday Trip.mp4"));
    QCOMPARE(chosen->first().link.toString(QUrl::FullyEncoded),
             QStringLiteral("https://dl.dropboxusercontent.com/s/abc123/Holiday%20Trip.mp4"));
}

void TestDropboxLinkChooser::notALinkChoosesNothing()
{
    showWindow(375, 667);
    std::optional<QList<DBChooserResult>> chosen;
    chooser_.openChooserForLinkType(window_, [&](const QList<DBChooserResult> &results) { chosen = results; });
    QTest::keyClicks(chooser_.linkAlert()->textFieldAtIndex(0), QStringLiteral("my holiday film"));
    // Return in the field acts as Open, so text without a URL reaches the callback as an empty
    // list before the error alert shows.
    QTest::keyClick(chooser_.linkAlert()->textFieldAtIndex(0), Qt::Key_Return);
    QTRY_VERIFY(chosen.has_value());
    QVERIFY(chosen->isEmpty());
    QTRY_VERIFY(visibleAlert(QStringLiteral("That is not a link to a file")));
}

void TestDropboxLinkChooser::cancelChoosesNothing()
{
    showWindow(375, 667);
    std::optional<QList<DBChooserResult>> chosen;
    chooser_.openChooserForLinkType(window_, [&](const QList<DBChooserResult> &results) { chosen = results; });
    QTest::keyClicks(chooser_.linkAlert()->textFieldAtIndex(0), QStringLiteral("https://example.org/a.mp4"));
    // Escape cancels even with a URL typed, and the callback is still called, with an empty list,
    // so the caller is not left waiting.
    QTest::keyClick(chooser_.linkAlert()->textFieldAtIndex(0), Qt::Key_Escape);
    QTRY_VERIFY(chosen.has_value());
    QVERIFY(chosen->isEmpty());
}

void TestDropboxLinkChooser::pickStartsTheImport()
{
    showWindow(375, 667);
    // The local movie folder must exist before the download writes Trip.mkv into it.
    QVERIFY(QDir().mkpath(MovieController::localMovieFolder()));
    FileHostServer host;
    // 50,000 bytes, so the size check below proves the whole body arrived.
    host.setFile("/films/Trip.mkv", {QByteArray(50000, 'x')});
    DBDownloadManager::pickDropboxFromViewController(window_, false);
    AlertView *alert = chooser_.linkAlert();
    QVERIFY(alert);
    QTest::keyClicks(alert->textFieldAtIndex(0), host.url(QStringLiteral("/films/Trip.mkv")).toString());
    QTest::mouseClick(alert->button(1), Qt::LeftButton);
    QTRY_VERIFY(visibleAlert(QStringLiteral("Your movie is downloading")));
    AlertView *told = visibleAlert(QStringLiteral("Your movie is downloading"));
    QCOMPARE(told->message(), QStringLiteral("Your dropbox movie will download in the background"));
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
    QVERIFY(window_->grab().save(folder + QStringLiteral("/DropboxLinkChooser-started-phone.png")));
    // Button 0 is the only way this alert is closed here; the download goes on in the background
    // after it.
    QTest::mouseClick(told->button(0), Qt::LeftButton);
    QTRY_VERIFY(!visibleAlert(QStringLiteral("Your movie is downloading")));
    // Allows up to 20 seconds for the file to reach its full 50,000 bytes.
    QTRY_VERIFY_WITH_TIMEOUT(QFile(MovieController::localMovieFolder() + QStringLiteral("/Trip.mkv")).size() == 50000,
                             20000);
    // Once finished, the download no longer appears among the manager's existing movies.
    QTRY_VERIFY(DBDownloadManager::sharedInstance().existingMovies().isEmpty());
}

QTEST_MAIN(TestDropboxLinkChooser)
#include "tst_DropboxLinkChooser.moc"
