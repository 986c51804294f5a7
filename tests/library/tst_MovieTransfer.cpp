/*
 * Tests for MovieTransfer, which moves movies between the free and paid editions through a shared
 * group folder. Each test builds a Fixture with a temporary data root, recording alerts and a URL
 * opener that may or may not know the paid scheme. It then seeds Documents and the transfer folder
 * with files and drives sendMovies, receiveMovies, handleOpenURL or a launch call. Where the flow
 * waits on the user, the test taps a recorded alert button. Results are checked through folder
 * listings, the alerts shown and the addresses opened. Sending moves nothing until the user taps
 * "Move movies", and ends by opening the paid address.
 */
#include "foundation/QSBlockActionSheet.h"
#include "foundation/QSBlockAlertView.h"
#include "helperlink/CentralAccessFactory.h"
#include "helperlink/Remote.h"
#include "library/downloads/DownloadManager2.h"
#include "library/downloads/DownloadMovie2.h"
#include "library/controller/MovieController.h"
#include "library/movies/RemoteMovie.h"
#include "library/controller/MovieTransfer.h"
#include "platform/Paths.h"
#include "support/RecordingAlertPresenter.h"
#include "support/RecordingUrlOpener.h"
#include "support/SyncedStoresFixture.h"
#include "support/TempDataRoot.h"

#include <QCoreApplication>
#include <QDir>
#include <cerrno>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

namespace {

// The only address the tests expect to be opened when the paid edition is launched; its scheme is
// the one Fixture registers as handled.
const QUrl PaidAddress(QStringLiteral("reelcastpaid://transfer"));
// Title of the confirmation alert that both sendMovies and handleOpenURL show before any file
// moves.
const QString ConfirmTitle = QStringLiteral("Move your movies to the full version?");

// Makes the parent folders first, so one call can seed nested paths such as "show/stream.m3u8". A
// failed QVERIFY here returns only from this helper; the calling test is marked failed but keeps
// running.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Returns an empty array when the file cannot be opened, so a missing file never equals any
// nonempty expected content.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Includes hidden and system entries, so ".hidden" is listed. Sorting by name is case-sensitive,
// which makes "INBOX" come before "Inbox" ('N' sorts before 'n') and keeps comparisons in a fixed
// order.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

// Titles of every alert shown, in order, used to check that no other alert appeared.
QStringList alertTitles(const RecordingAlertPresenter &alerts)
{
    QStringList titles;
    for (const auto &show : alerts.alertShows)
        titles << show.title;
    return titles;
}

// A data root, the alerts, and the desktop's URL handling, with the paid edition installed or not.
struct Fixture
{
    // With paidInstalled the opener accepts the "reelcastpaid" scheme; the tests rely on this to
    // make the paid edition count as installed. Documents is created because most tests write into
    // it and list it.
    explicit Fixture(bool paidInstalled = true)
    {
        if (paidInstalled)
            opener.handledSchemes.insert(QStringLiteral("reelcastpaid"));
        Paths::ensureDir(documents());
    }
    ~Fixture()
    {
        // Sending looks for copies to pause in the movie controller's list.
        MovieController::resetForTesting();
        // Runs calls posted during the test while the data root still exists.
        QCoreApplication::processEvents();
    }
    QString documents() const { return Paths::documentsDir(); }
    // The folder that sending moves movies into and receiving reads them from.
    QString transfer() const { return MovieTransfer::sharedInstance().transferredMovies(); }

    // Declared first, so it is destroyed after the alerts and the opener, and only after the
    // destructor body has run.
    TempDataRoot root;
    RecordingAlertPresenter alerts;
    RecordingUrlOpener opener;
};

} // namespace

class TestMovieTransfer : public QObject
{
    Q_OBJECT
private slots:
    void places();
    void markerFollowsTheFlag();
    void launchSheet_data();
    void launchSheet();
    void launchingAnEditionNotInstalled_data();
    void launchingAnEditionNotInstalled();
    void onlyEditionAddressesAreHandled_data();
    void onlyEditionAddressesAreHandled();
    void linkFromOutsideMovesNothingUntilConfirmed();
    void confirmedSendMovesAllButInbox();
    void secondSendMovesNothing();
    void transferFolderThatCannotBeMade();
    void failedMovesAreEachReported();
    void copiesInProgressArePausedBeforeTheyMove();
    void receiveKeepsBothUnderUniqueNames();
    void partialReceiveSaysWhatFailed();
    void receiveWithoutTransferFolderDoesNothing();
};

// Uses a bare TempDataRoot instead of Fixture. Only the shared directory is checked to exist as a
// folder; the other places are just paths under the group folder or the root.
void TestMovieTransfer::places()
{
    TempDataRoot root;
    MovieTransfer &transfer = MovieTransfer::sharedInstance();
    const QString group = root.path() + QStringLiteral("/Group/group.QuellmoorSoftware.ReelcastGroup");
    QCOMPARE(transfer.sharedDirectory(), group);
    QVERIFY(QFileInfo(group).isDir());
    QCOMPARE(transfer.transferrablePath(), group + QStringLiteral("/transferrableMovies"));
    QCOMPARE(transfer.transferredMovies(), group + QStringLiteral("/transferMovies"));
    QCOMPARE(transfer.documentsDirectory(), root.path() + QStringLiteral("/Documents"));
}

// The flag is stored as a marker file holding "yes". Setting the same value twice must leave the
// state unchanged, and clearing it removes the file.
void TestMovieTransfer::markerFollowsTheFlag()
{
    Fixture f;
    MovieTransfer &transfer = MovieTransfer::sharedInstance();
    QVERIFY(!transfer.hasSendableMovies());
    transfer.setHasSendableMovies(true);
    QVERIFY(transfer.hasSendableMovies());
    QCOMPARE(readFile(transfer.transferrablePath()), QByteArray("yes"));
    transfer.setHasSendableMovies(true);
    QVERIFY(transfer.hasSendableMovies());
    transfer.setHasSendableMovies(false);
    QVERIFY(!transfer.hasSendableMovies());
    QVERIFY(!QFileInfo::exists(transfer.transferrablePath()));
    transfer.setHasSendableMovies(false);
    QVERIFY(!transfer.hasSendableMovies());
}

// An empty button list means no sheet is expected. The transfer button appears only when there are
// local movies, and Cancel is always last.
void TestMovieTransfer::launchSheet_data()
{
    QTest::addColumn<bool>("paidInstalled");
    QTest::addColumn<bool>("hasMovies");
    QTest::addColumn<QStringList>("buttons"); // empty: no sheet
    QTest::newRow("paid edition missing") << false << true << QStringList();
    QTest::newRow("no local movies")
        << true << false << QStringList{"Open the full version now", "Cancel"};
    QTest::newRow("local movies")
        << true << true
        << QStringList{"Open the full version now", "Transfer movies to the full version", "Cancel"};
}

void TestMovieTransfer::launchSheet()
{
    QFETCH(bool, paidInstalled);
    QFETCH(bool, hasMovies);
    QFETCH(QStringList, buttons);
    Fixture f(paidInstalled);
    MovieTransfer::sharedInstance().setHasSendableMovies(hasMovies);
    // The transfer option is offered only when the paid edition is installed and there are movies
    // to send; any other combination gives false.
    QCOMPARE(MovieTransfer::shouldShowTransferOptionInFreeVersion(), paidInstalled && hasMovies);

    QWidget view;
    MovieTransfer::showLaunchMessageFromView(&view);
    if (buttons.isEmpty()) {
        QVERIFY(f.alerts.sheetShows.isEmpty());
        return;
    }
    QCOMPARE(f.alerts.sheetShows.size(), 1);
    QCOMPARE(f.alerts.sheetShows.first().title, QStringLiteral("Thank you for buying the paid version."));
    QCOMPARE(f.alerts.sheetShows.first().buttonTitles, buttons);
    // The cancel button's index is the last position: 1 with two buttons, 2 with three.
    QCOMPARE(f.alerts.sheetShows.first().cancelButtonIndex, buttons.size() - 1);

    // Tapping the open button opens the paid address exactly once.
    QVERIFY(f.alerts.tapSheetButton(QStringLiteral("Open the full version now")));
    QCOMPARE(f.opener.opened, QList<QUrl>{PaidAddress});
}

// Both rows run with nothing installed, so each launch must fail with the matching edition named
// in the message.
void TestMovieTransfer::launchingAnEditionNotInstalled_data()
{
    QTest::addColumn<bool>("paid");
    QTest::addColumn<QString>("message");
    QTest::newRow("paid") << true
                          << "Unable to launch the paid version. Please make sure you have the latest version installed";
    QTest::newRow("free") << false
                          << "Unable to launch the free version. Please make sure you have the latest version installed";
}

void TestMovieTransfer::launchingAnEditionNotInstalled()
{
    QFETCH(bool, paid);
    QFETCH(QString, message);
    Fixture f(false);
    MovieTransfer &transfer = MovieTransfer::sharedInstance();
    QVERIFY(!transfer.paidVersionIsInstalled());
    QVERIFY(!transfer.freeVersionIsInstalled());
    if (paid)
        transfer.launchPaidVersion();
    else
        transfer.launchFreeVersion();
    // A launch that fails opens nothing and shows exactly one alert.
    QVERIFY(f.opener.opened.isEmpty());
    QCOMPARE(f.alerts.alertShows.size(), 1);
    QCOMPARE(f.alerts.alertShows.first().title, QStringLiteral("Doh!"));
    QCOMPARE(f.alerts.alertShows.first().message, message);
    QCOMPARE(f.alerts.alertShows.first().buttonTitles, QStringList{"Ok"});
}

// Scheme matching ignores case, as the "any case" row shows. Only the two edition schemes are
// handled, whatever follows them in the address.
void TestMovieTransfer::onlyEditionAddressesAreHandled_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("handled");
    QTest::newRow("paid") << "reelcastpaid://transfer" << true;
    QTest::newRow("free") << "reelcastfree://transfer" << true;
    QTest::newRow("any case") << "ReelCastFree://whatever" << true;
    QTest::newRow("own scheme") << "reelcast://transfer" << false;
    QTest::newRow("web") << "https://example.com/reelcastpaid" << false;
}

void TestMovieTransfer::onlyEditionAddressesAreHandled()
{
    QFETCH(QString, address);
    QFETCH(bool, handled);
    Fixture f;
    writeFile(f.documents() + QStringLiteral("/a.mp4"), "movie");
    // A handled address shows one alert, the confirmation. Either way a.mp4 stays where it is,
    // since nothing moves until the user confirms.
    QCOMPARE(MovieTransfer::handleOpenURL(QUrl(address)), handled);
    QCOMPARE(f.alerts.alertShows.size(), handled ? 1 : 0);
    QVERIFY(QFileInfo::exists(f.documents() + QStringLiteral("/a.mp4")));
}

// Cancelling the confirmation leaves Documents untouched, never creates the transfer folder and
// opens no address.
void TestMovieTransfer::linkFromOutsideMovesNothingUntilConfirmed()
{
    Fixture f;
    writeFile(f.documents() + QStringLiteral("/a.mp4"), "movie");
    QVERIFY(MovieTransfer::handleOpenURL(QUrl(QStringLiteral("reelcastfree://transfer"))));

    const auto confirm = f.alerts.visibleAlert();
    QVERIFY(confirm);
    QCOMPARE(confirm->title(), ConfirmTitle);
    QCOMPARE(confirm->buttonTitles(), (QStringList{"Cancel", "Move movies"}));
    QCOMPARE(entries(f.documents()), QStringList{"a.mp4"});
    QVERIFY(!QFileInfo::exists(f.transfer()));

    QVERIFY(f.alerts.tapAlertButton(QStringLiteral("Cancel")));
    QCOMPARE(entries(f.documents()), QStringList{"a.mp4"});
    QVERIFY(!QFileInfo::exists(f.transfer()));
    QVERIFY(f.opener.opened.isEmpty());
}

// Seeds a plain file, a movie folder, a hidden file and two inbox folders whose names differ only
// in case.
void TestMovieTransfer::confirmedSendMovesAllButInbox()
{
    Fixture f;
    writeFile(f.documents() + QStringLiteral("/a.mp4"), "movie a");
    writeFile(f.documents() + QStringLiteral("/show/stream.m3u8"), "#EXTM3U");
    writeFile(f.documents() + QStringLiteral("/.hidden"), "h");
    writeFile(f.documents() + QStringLiteral("/Inbox/handed.mp4"), "in");
    writeFile(f.documents() + QStringLiteral("/INBOX/other.mp4"), "in");

    MovieTransfer::sharedInstance().sendMovies();
    QVERIFY(f.alerts.tapAlertButton(QStringLiteral("Move movies")));

    // Both inbox folders stay whatever their case, while the hidden file and the nested folder
    // move with their contents.
    QCOMPARE(entries(f.documents()), (QStringList{"INBOX", "Inbox"}));
    QCOMPARE(entries(f.transfer()), (QStringList{".hidden", "a.mp4", "show"}));
    QCOMPARE(readFile(f.transfer() + QStringLiteral("/a.mp4")), QByteArray("movie a"));
    QCOMPARE(readFile(f.transfer() + QStringLiteral("/show/stream.m3u8")), QByteArray("#EXTM3U"));
    // Only the confirmation was shown; then the paid edition was opened to receive.
    QCOMPARE(alertTitles(f.alerts), QStringList{ConfirmTitle});
    QCOMPARE(f.opener.opened, QList<QUrl>{PaidAddress});
}

// A transfer folder that already has entries means an earlier send is still waiting to be
// received.
void TestMovieTransfer::secondSendMovesNothing()
{
    Fixture f;
    QVERIFY(QDir().mkpath(f.transfer()));
    writeFile(f.transfer() + QStringLiteral("/first.mp4"), "sent before");
    writeFile(f.documents() + QStringLiteral("/b.mp4"), "movie b");

    MovieTransfer::sharedInstance().sendMovies();
    const auto alert = f.alerts.visibleAlert();
    QVERIFY(alert);
    QCOMPARE(alert->title(), QStringLiteral("Some movies have already been sent."));
    QCOMPARE(alert->message(), QStringLiteral("Reelcast will now launch the paid version of the app to handle these"));
    QCOMPARE(alert->buttonTitles(), QStringList{"Ok"});
    QVERIFY(f.alerts.tapAlertButton(QStringLiteral("Ok")));

    // The earlier entry is kept, b.mp4 is not moved, and the paid edition is opened to receive
    // what is waiting.
    QCOMPARE(entries(f.documents()), QStringList{"b.mp4"});
    QCOMPARE(entries(f.transfer()), QStringList{"first.mp4"});
    QCOMPARE(f.opener.opened, QList<QUrl>{PaidAddress});
}

// The group folder is replaced by a plain file after the confirmation is shown but before it is
// tapped. Creating the transfer folder then fails.
void TestMovieTransfer::transferFolderThatCannotBeMade()
{
    Fixture f;
    writeFile(f.documents() + QStringLiteral("/a.mp4"), "movie");
    MovieTransfer::sharedInstance().sendMovies();
    // Something else took the transfer folder's parent place in the meantime: a plain file.
    const QString group = MovieTransfer::sharedInstance().sharedDirectory();
    QVERIFY(QDir(group).removeRecursively());
    writeFile(group, "not a folder");
    QVERIFY(f.alerts.tapAlertButton(QStringLiteral("Move movies")));

    const auto alert = f.alerts.visibleAlert();
    QVERIFY(alert);
    QCOMPARE(alert->title(), QStringLiteral("Doh!"));
    QVERIFY2(alert->message().startsWith(QStringLiteral("There was an error creating the transfer folder\n")),
             qPrintable(alert->message()));
    // The message must carry more than the fixed first line, meaning the system's error text is
    // appended.
    QVERIFY(alert->message().size() > QStringLiteral("There was an error creating the transfer folder\n").size());
    QCOMPARE(entries(f.documents()), QStringList{"a.mp4"});
    QVERIFY(f.opener.opened.isEmpty());
}

// Documents becomes a symbolic link into /dev/shm, so each rename into the group folder fails with
// EXDEV.
void TestMovieTransfer::failedMovesAreEachReported()
{
    // The local movie folder on another file system than the group folder: no entry can be
    // renamed across, and each failure is reported with the system's text.
    if (!QFileInfo(QStringLiteral("/dev/shm")).isWritable())
        QSKIP("needs /dev/shm");
    QTemporaryDir elsewhere(QStringLiteral("/dev/shm/reelcast-transfer-XXXXXX"));
    QVERIFY(elsewhere.isValid());
    Fixture f;
    QVERIFY(QDir(f.documents()).removeRecursively());
    QVERIFY(QFile::link(elsewhere.path(), f.documents()));
    writeFile(f.documents() + QStringLiteral("/a.mp4"), "a");
    writeFile(f.documents() + QStringLiteral("/b.mp4"), "b");

    MovieTransfer::sharedInstance().sendMovies();
    QVERIFY(f.alerts.tapAlertButton(QStringLiteral("Move movies")));

    // Three alerts: index 0 is the confirmation, then one "Doh!" alert for each of the two files.
    QCOMPARE(f.alerts.alertShows.size(), 3);
    for (int i = 1; i < 3; ++i) {
        QCOMPARE(f.alerts.alertShows.at(i).title, QStringLiteral("Doh!"));
        QCOMPARE(f.alerts.alertShows.at(i).message,
                 QStringLiteral("There was an error copying to the shared folder!\n") + qt_error_string(EXDEV));
    }
    QCOMPARE(entries(f.documents()), (QStringList{"a.mp4", "b.mp4"}));
    // The paid edition is still opened after every move has failed.
    QCOMPARE(f.opener.opened, QList<QUrl>{PaidAddress});
}

// The stores and the helper access are set up outside the inner block, so Fixture's destructor
// resets the movie controller before the download manager and the helper access are reset below.
void TestMovieTransfer::copiesInProgressArePausedBeforeTheyMove()
{
    SyncedStoresFixture stores;
    CentralAccessFactory::resetForTesting();
    {
        Fixture f;
        // A copy under way from a helper that answers nothing (a closed loopback port).
        const auto remote = std::make_shared<Remote>();
        remote->setHost(QStringLiteral("http://127.0.0.1:9"));
        const QVariantMap params{{QStringLiteral("name"), QStringLiteral("Film")},
                                 {QStringLiteral("serverid"), QStringLiteral("job7")}};
        RemoteMovie helperMovie(QVariantMap{{QStringLiteral("name"), QStringLiteral("Film")},
                                            {QStringLiteral("status"), QStringLiteral("segments-3")},
                                            {QStringLiteral("params"), params}},
                                remote.get());
        QVERIFY(DownloadMovie2::movieWithRemoteMovie(helperMovie));
        MovieController &movies = MovieController::sharedInstance();
        movies.updateLocalMoviesForceUpdate(true);
        std::shared_ptr<DownloadMovie2> copy;
        // Retries until the rescan lists the copy as the first local movie and it is a
        // DownloadMovie2.
        QTRY_VERIFY((copy = movies.localMovies().isEmpty()
                                ? nullptr
                                : std::dynamic_pointer_cast<DownloadMovie2>(movies.localMovies().first())));
        QCOMPARE(copy->pauseStatus(), int(DownloadMovie2::Running));
        QVERIFY(copy->showsProgress());
        const QString folderName = QFileInfo(copy->path()).fileName();

        MovieTransfer::sharedInstance().sendMovies();
        QVERIFY(f.alerts.tapAlertButton(QStringLiteral("Move movies")));

        // Sending pauses the running copy as if the user had paused it, and moves its folder,
        // including the downloader2 state, into the transfer folder.
        QCOMPARE(copy->pauseStatus(), int(DownloadMovie2::UserPaused));
        QCOMPARE(entries(f.transfer()), QStringList{folderName});
        QVERIFY(QFileInfo::exists(f.transfer() + QLatin1Char('/') + folderName + QStringLiteral("/downloader2")));
        // Nothing of the paused copy comes back into the local folder afterwards.
        QThreadPool::globalInstance()->waitForDone();
        QTest::qWait(100); // proves that nothing comes back
        QVERIFY(entries(f.documents()).isEmpty());
        // Drops the test's hold on the copy before Fixture resets the movie controller at the end
        // of the block.
        copy.reset();
    }
    DownloadManager2::resetForTesting();
    CentralAccessFactory::resetForTesting();
}

// Every received entry is placed under a name that is free in Documents. A clash with "a.mp4"
// gives "a_1.mp4", and a clash with the folder "show" gives "show_1.".
void TestMovieTransfer::receiveKeepsBothUnderUniqueNames()
{
    Fixture f;
    writeFile(f.documents() + QStringLiteral("/a.mp4"), "local a");
    writeFile(f.documents() + QStringLiteral("/show/stream.m3u8"), "local show");
    writeFile(f.transfer() + QStringLiteral("/a.mp4"), "received a");
    writeFile(f.transfer() + QStringLiteral("/show/stream.m3u8"), "received show");
    writeFile(f.transfer() + QStringLiteral("/c.mkv"), "received c");

    MovieTransfer::sharedInstance().receiveMovies();

    QCOMPARE(entries(f.documents()), (QStringList{"a.mp4", "a_1.mp4", "c.mkv", "show", "show_1."}));
    QCOMPARE(readFile(f.documents() + QStringLiteral("/a.mp4")), QByteArray("local a"));
    QCOMPARE(readFile(f.documents() + QStringLiteral("/a_1.mp4")), QByteArray("received a"));
    QCOMPARE(readFile(f.documents() + QStringLiteral("/show/stream.m3u8")), QByteArray("local show"));
    QCOMPARE(readFile(f.documents() + QStringLiteral("/show_1./stream.m3u8")), QByteArray("received show"));
    // Once every entry has moved, the transfer folder is removed and a single success alert is
    // shown.
    QVERIFY(!QFileInfo::exists(f.transfer()));
    QCOMPARE(f.alerts.alertShows.size(), 1);
    QCOMPARE(f.alerts.alertShows.first().title, QStringLiteral("Success!"));
    QCOMPARE(f.alerts.alertShows.first().message, QStringLiteral("Your movies have been transferred"));
    QCOMPARE(f.alerts.alertShows.first().buttonTitles, QStringList{"Ok"});
}

// The name is 251 + 4 = 255 characters. Adding "_1" to make it unique gives 257 characters, which
// fails with ENAMETOOLONG, while "fine.mp4" still moves.
void TestMovieTransfer::partialReceiveSaysWhatFailed()
{
    Fixture f;
    // A name at the longest a file system allows: already taken locally, its unique name is too long.
    const QString longName = QString(251, QLatin1Char('x')) + QStringLiteral(".mp4");
    writeFile(f.documents() + QLatin1Char('/') + longName, "local");
    writeFile(f.transfer() + QLatin1Char('/') + longName, "received long");
    writeFile(f.transfer() + QStringLiteral("/fine.mp4"), "received fine");

    MovieTransfer::sharedInstance().receiveMovies();

    QCOMPARE(entries(f.documents()), (QStringList{"fine.mp4", longName}));
    QCOMPARE(readFile(f.documents() + QLatin1Char('/') + longName), QByteArray("local"));
    // What failed stays in the transfer folder for a later attempt.
    QCOMPARE(entries(f.transfer()), QStringList{longName});
    QVERIFY(!alertTitles(f.alerts).contains(QStringLiteral("Success!")));
    // A partial receive shows two alerts: first the move error, then a summary naming what was
    // left behind. The success alert is never shown.
    QCOMPARE(f.alerts.alertShows.size(), 2);
    QCOMPARE(f.alerts.alertShows.at(0).message,
             QStringLiteral("There was an error copying from the shared folder!\n") + qt_error_string(ENAMETOOLONG));
    QCOMPARE(f.alerts.alertShows.at(1).title, QStringLiteral("Doh!"));
    QCOMPARE(f.alerts.alertShows.at(1).message,
             QStringLiteral("These movies were not transferred and wait in the shared folder:\n") + longName);
}

// Without a transfer folder, receiving shows no alert and leaves Documents as it was.
void TestMovieTransfer::receiveWithoutTransferFolderDoesNothing()
{
    Fixture f;
    writeFile(f.documents() + QStringLiteral("/a.mp4"), "local");
    MovieTransfer::sharedInstance().receiveMovies();
    QVERIFY(f.alerts.alertShows.isEmpty());
    QCOMPARE(entries(f.documents()), QStringList{"a.mp4"});
}

// Uses the full application main because launchSheet creates a QWidget.
QTEST_MAIN(TestMovieTransfer)
#include "tst_MovieTransfer.moc"
