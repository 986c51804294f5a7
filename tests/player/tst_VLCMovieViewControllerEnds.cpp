#include "fixtures/MediaMaker.h"
#include "foundation/NSNotificationCenterQS.h"
#include "platform/AppLifecycle.h"
#include "player/BaseMovieAdaptor.h"
#include "player/BaseMovieVCHelper.h"
#include "player/overlay/MovieControlView.h"
#include "player/VideoPictureWidget.h"
#include "player/vlc/VLCMovieAdaptor.h"
#include "support/FailedPlayback.h"
#include "support/VlcPlayerScreenTest.h"

#include <QAbstractButton>
#include <QTest>

// How play ends early in the libvlc player screen: a movie that cannot be played or ends before
// its first picture, one whose
// picture is too large, Done while it opens, the length poll as the player is left, a stop
// request and quitting, on real playback of ffmpeg-made HLS served over loopback.
class TestVLCMovieViewControllerEnds : public VlcPlayerScreenTest
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init() { setUp(); }
    void cleanup() { tearDown(); }
    void unplayableAddressShowsOneError();
    void endingBeforeItsFirstPictureFails_data();
    void endingBeforeItsFirstPictureFails();
    void leavingWhileOpeningKeepsTheResumePlace();
    void tooLargePictureAsksOnce();
    void pollerStopsWhenThePlayerIsLeft();
    void stopRequestEndsPlayOnce();
    void quittingKeepsThePlaceAndStops();
};

void TestVLCMovieViewControllerEnds::initTestCase()
{
    prepare();
    QVERIFY(MediaMaker::makeHls(dir_.path(), QStringLiteral("huge"), 4, 4096, 2304));
    QString error;
    QVERIFY2(MediaMaker::makeIndexAtEndMp4(dir_.filePath(QStringLiteral("indexAtEnd.mp4")), &error), qPrintable(error));
    QVERIFY2(MediaMaker::makeSoundOnlyHls(dir_.path(), QStringLiteral("sound"), &error), qPrintable(error));
}

void TestVLCMovieViewControllerEnds::unplayableAddressShowsOneError()
{
    show(server_->url(QStringLiteral("missing.m3u8")));
    QTRY_COMPARE_WITH_TIMEOUT(alerts_->alertShows.size(), 1, 60000);
    QCOMPARE(alerts_->alertShows.first().title, QStringLiteral("Playback failed"));
    // libvlc's stop after the failure neither closes the player nor ends the movie.
    QTest::qWait(1000); // proves that nothing more follows the failure
    QCOMPARE(alerts_->alertShows.size(), 1);
    QVERIFY(host_->pops.isEmpty());
    QCOMPARE(movie_->ends, 0);
    QVERIFY(screen_->isAppeared());
    QVERIFY(alerts_->tapAlertButton(QStringLiteral("Ok")));
    QCOMPARE(host_->pops.size(), 1);
    QCOMPARE(movie_->ends, 1);
    // Nothing was ever known of the position: nothing saved.
    QVERIFY(movie_->saves.isEmpty());
}

void TestVLCMovieViewControllerEnds::endingBeforeItsFirstPictureFails_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("fails");
    QTest::newRow("index after the data") << QStringLiteral("indexAtEnd.mp4") << true;
    QTest::newRow("sound only") << QStringLiteral("sound.m3u8") << false;
}

// libvlc opens an MP4 with its index after its data, from a server that cannot seek, "plays" it
// and ends at once without an error and without a picture. That end is a failure, told with the
// movie's suggestion, and the player stays until Ok. A movie with no picture to show (sound only)
// ends as any other.
void TestVLCMovieViewControllerEnds::endingBeforeItsFirstPictureFails()
{
    QFETCH(QString, name);
    QFETCH(bool, fails);
    show(server_->url(name));
    movie_->suggestion = QStringLiteral("Trying a lower resolution may help");
    if (!fails) {
        QTRY_COMPARE_WITH_TIMEOUT(host_->pops.size(), 1, 60000);
        QCOMPARE(screen_->pictureView()->framesPresented(), 0);
        QCOMPARE(movie_->ends, 1);
        QVERIFY(alerts_->alertShows.isEmpty());
        return;
    }
    FailedPlayback::check(*alerts_, *host_, *movie_);
    QCOMPARE(screen_->pictureView()->framesPresented(), 0);
}

// Done while the movie still opens leaves the place it resumes from as it was.
void TestVLCMovieViewControllerEnds::leavingWhileOpeningKeepsTheResumePlace()
{
    show(server_->url(QStringLiteral("long.m3u8")), 7.0);
    auto *done = screen_->helper()->controlView()->findChild<QAbstractButton *>(QStringLiteral("DoneButton.png"));
    QVERIFY(done);
    QTest::mouseClick(done, Qt::LeftButton);
    QCOMPARE(host_->pops.size(), 1);
    QCOMPARE(movie_->ends, 1);
    QVERIFY(movie_->saves.isEmpty());
}

void TestVLCMovieViewControllerEnds::tooLargePictureAsksOnce()
{
    show(server_->url(QStringLiteral("huge.m3u8")));
    QTRY_COMPARE_WITH_TIMEOUT(alerts_->alertShows.size(), 1, 60000);
    QCOMPARE(alerts_->alertShows.first().title, QStringLiteral("Movie resolution is too high"));
    QCOMPARE(alerts_->alertShows.first().message,
             QStringLiteral("Your device probably can't play this movie smoothly\n\n"
                            "Streaming from the helper will probably work better"));
    QCOMPARE(alerts_->alertShows.first().buttonTitles,
             (QStringList{"Cancel", "Read about streaming", "Try anyway"}));
    QTest::qWait(1000); // proves that no second alert follows
    QCOMPARE(alerts_->alertShows.size(), 1);
    QVERIFY(alerts_->tapAlertButton(QStringLiteral("Cancel")));
    QCOMPARE(host_->pops.size(), 1);
    QVERIFY(VLCMovieViewController::pictureSizeSuitsDevice(QSize(3840, 2160)));
    QVERIFY(!VLCMovieViewController::pictureSizeSuitsDevice(QSize(4096, 2304)));
}

void TestVLCMovieViewControllerEnds::pollerStopsWhenThePlayerIsLeft()
{
    // A helper stream before its first segment: libvlc knows no length, so the playlist is polled
    // for one. (Once segments are listed, libvlc may report their sum itself.)
    writeGrowingPlaylist(0, false);
    show(server_->url(QStringLiteral("growing.m3u8")));
    VLCMovieAdaptor *adaptor = screen_->adaptor();
    QTRY_VERIFY_WITH_TIMEOUT(adaptor->streamLengthCalculator(), 60000);
    // The poll's requests are told from libvlc's by their User-Agent.
    const auto polls = [this](qsizetype from) {
        QList<QByteArray> ours;
        for (const QByteArray &agent : server_->userAgents().mid(from)) {
            if (!agent.startsWith("VLC/"))
                ours.append(agent);
        }
        return ours;
    };
    QTRY_VERIFY_WITH_TIMEOUT(!polls(0).isEmpty(), 30000);
    adaptor->done();
    QCOMPARE(host_->pops.size(), 1);
    QVERIFY(!adaptor->streamLengthCalculator());
    // A poll already sent as the player was left may still land on a busy machine: counted from a
    // second later, the 6 s that follow still cover a whole poll interval. libvlc's own stop runs
    // in the background and may still reload the playlist meanwhile; that is not a poll.
    QTest::qWait(1000);
    const qsizetype asked = server_->userAgents().size();
    QTest::qWait(6000); // proves that the playlist is not fetched again (the poll is every 5 s)
    const QList<QByteArray> later = polls(asked);
    QVERIFY2(later.isEmpty(), later.join(", ").constData());
}

// A stop asked for from outside still ends play: the position is saved and the movie told, once.
void TestVLCMovieViewControllerEnds::stopRequestEndsPlayOnce()
{
    show(server_->url(QStringLiteral("long.m3u8")));
    VLCMovieAdaptor *adaptor = screen_->adaptor();
    QTRY_VERIFY_WITH_TIMEOUT(adaptor->isPlaying(), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(adaptor->currentPlaybackTime() >= 2, 30000);
    NSNotificationCenterQS::postNotificationName(BaseMovieAdaptor::RequestStopNotification, nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(movie_->ends, 1, 5000);
    QCOMPARE(movie_->saves.size(), 1);
    QVERIFY2(movie_->saves.first().first >= 2, qPrintable(QString::number(movie_->saves.first().first)));
    QCOMPARE(host_->pops.size(), 1);
    QTest::qWait(500); // proves that the movie is not ended twice
    QCOMPARE(movie_->ends, 1);
}

// Quitting while a movie plays keeps its place and stops the engine; the movie is not over, and
// once the player is left a quit saves nothing.
void TestVLCMovieViewControllerEnds::quittingKeepsThePlaceAndStops()
{
    show(server_->url(QStringLiteral("long.m3u8")));
    VLCMovieAdaptor *adaptor = screen_->adaptor();
    QTRY_VERIFY_WITH_TIMEOUT(adaptor->isPlaying(), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(adaptor->currentPlaybackTime() >= 2, 30000);
    NSNotificationCenterQS::postNotificationName(AppLifecycle::WillTerminateNotification, nullptr);
    QCOMPARE(movie_->saves.size(), 1);
    QVERIFY2(movie_->saves.first().first >= 2, qPrintable(QString::number(movie_->saves.first().first)));
    QVERIFY(!adaptor->isPlaying());
    QCOMPARE(movie_->ends, 0);
    QVERIFY(host_->pops.isEmpty());
    screen_->beginAppearanceTransition(false, false);
    screen_->endAppearanceTransition();
    NSNotificationCenterQS::postNotificationName(AppLifecycle::WillTerminateNotification, nullptr);
    QCOMPARE(movie_->saves.size(), 1);
}

QTEST_MAIN(TestVLCMovieViewControllerEnds)
#include "tst_VLCMovieViewControllerEnds.moc"
