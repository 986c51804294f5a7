#include "fixtures/GrowingPlaylist.h"
#include "fixtures/MediaMaker.h"
#include "foundation/QSCloudDefaults.h"
#include "foundation/QSGroupUserDefaults.h"
#include "foundation/WidgetAlertPresenter.h"
#include "helperlink/Remote.h"
#include "library/movies/RemoteMovie.h"
#include "library/movies/StreamMovie.h"
#include "platform/CloudKeyValueStore.h"
#include "platform/SettingsStore.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Window.h"
#include "player/gstreamer/AVMovieAdaptor.h"
#include "player/gstreamer/AVMovieViewController.h"
#include "player/gstreamer/AVMovieViewManager.h"
#include "player/gstreamer/GstEngine.h"
#include "support/LogCapture.h"
#include "support/PlaybackHttpServer.h"
#include "support/RecordingMovieScreens.h"
#include "support/RefusedPort.h"
#include "support/RecordingPlayerHost.h"
#include "support/ScreenshotWriter.h"
#include "support/TempDataRoot.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

namespace {
// A helper's entry for a job whose folder (on the helper's server) is `name`.
QVariantMap job(const QString &name, const QString &status)
{
    const QVariantMap params{{QStringLiteral("name"), name},
                             {QStringLiteral("file"), QStringLiteral("/m/%1.mkv").arg(name)},
                             {QStringLiteral("serverid"), QStringLiteral("job-%1").arg(name)},
                             {QStringLiteral("clientid"), QStringLiteral("ab12cd34")}};
    return {{QStringLiteral("name"), name}, {QStringLiteral("params"), params}, {QStringLiteral("status"), status}};
}

// The text a label of the alert shows; empty when it has none.
QString shownText(AlertView *alert, const QString &objectName)
{
    const auto *label = alert->panel()->findChild<QLabel *>(objectName);
    return label && label->isVisible() ? label->text() : QString();
}

// The label shows its whole text: it is as tall as its text needs at its width.
bool shownWhole(AlertView *alert, const QString &objectName)
{
    const auto *label = alert->panel()->findChild<QLabel *>(objectName);
    return label && label->height() >= label->heightForWidth(label->width());
}
} // namespace

// The platform player's alert for a movie that fails, read off the alert on screen: a short title
// and one plain sentence saying what went wrong, over real playbin playback of ffmpeg-made HLS
// served on loopback (a helper's growing stream, or any other address) that fails for real.
// GStreamer's own words go to the log, never to the alert.
class TestAVMovieFailureAlerts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void alertSaysWhatWentWrong_data();
    void alertSaysWhatWentWrong();

private:
    QTemporaryDir dir_;
    GrowingPlaylist growing_;
    std::unique_ptr<TempDataRoot> root_;
    std::unique_ptr<RecordingPlayerHost> host_;
    std::unique_ptr<RecordingMovieScreens> screens_;
    std::unique_ptr<AVMovieViewController> screen_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<WidgetAlertPresenter> alerts_;
};

void TestAVMovieFailureAlerts::initTestCase()
{
    QVERIFY(dir_.isValid());
    QString error;
    // Any address: a complete movie long enough to have parts still to fetch well after it started.
    QVERIFY2(MediaMaker::makeHls(dir_.path(), QStringLiteral("long"), 30, 160, 90, &error), qPrintable(error));
    // A helper's job still converting: its playlist lists four parts so far and has no end.
    const QDir root(dir_.path());
    QVERIFY(root.mkpath(QStringLiteral("Converting")));
    QVERIFY2(MediaMaker::makeHls(dir_.filePath(QStringLiteral("Converting")), QStringLiteral("part"), 20, 160, 90, &error),
             qPrintable(error));
    QVERIFY(growing_.load(dir_.filePath(QStringLiteral("Converting/part.m3u8"))));
    QVERIFY(growing_.write(dir_.filePath(QStringLiteral("Converting/stream.m3u8")), 4, false));
    // A helper's job whose third part the helper no longer has.
    QVERIFY(root.mkpath(QStringLiteral("Holed")));
    QVERIFY2(MediaMaker::makeHls(dir_.filePath(QStringLiteral("Holed")), QStringLiteral("stream"), 12, 160, 90, &error),
             qPrintable(error));
    QVERIFY(QFile::remove(dir_.filePath(QStringLiteral("Holed/stream2.ts"))));
    // A file that is not a movie.
    QFile text(dir_.filePath(QStringLiteral("holiday.mp4")));
    QVERIFY(text.open(QIODevice::WriteOnly));
    for (int i = 0; i < 200; ++i)
        text.write("Day one: the beach. Day two: the hills. Day three: home again.\n");
}

void TestAVMovieFailureAlerts::init()
{
    root_ = std::make_unique<TempDataRoot>();
    SettingsStore::resetSharedForTesting();
    QSGroupUserDefaults::resetForTesting();
    QVERIFY(QSGroupUserDefaults::groupDefaultsWithId(QStringLiteral("group.test")));
    host_ = std::make_unique<RecordingPlayerHost>();
    screens_ = std::make_unique<RecordingMovieScreens>();
    screen_ = std::make_unique<AVMovieViewController>();
    window_ = std::make_unique<Window>();
    window_->resize(ScreenshotWriter::Phone);
    alerts_ = std::make_unique<WidgetAlertPresenter>();
}

void TestAVMovieFailureAlerts::cleanup()
{
    for (AlertView *alert : AlertView::visibleAlerts())
        alert->dismiss(false);
    if (screen_ && screen_->isAppeared() && window_)
        window_->setRootScreen(nullptr);
    alerts_.reset();
    window_.reset();
    screen_.reset();
    screens_.reset();
    host_.reset();
    QSCloudDefaults::resetForTesting();
    CloudKeyValueStore::resetDefaultForTesting();
    QSGroupUserDefaults::resetForTesting();
    SettingsStore::resetSharedForTesting();
    root_.reset();
}

void TestAVMovieFailureAlerts::alertSaysWhatWentWrong_data()
{
    QTest::addColumn<bool>("fromHelper");
    QTest::addColumn<QString>("name");         // the helper's job (its folder), else the file served
    QTest::addColumn<QString>("status");       // the job's status on the helper
    QTest::addColumn<bool>("serverGoes");      // the server goes away once the movie plays
    QTest::addColumn<bool>("nobodyListens");   // nothing listens at the address at all
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("sentence");

    QTest::newRow("a 404 segment") << true << "Holed" << "complete" << false << false << "Not Found"
                                   << "The server could not find part of this movie (404).";
    QTest::newRow("connection refused mid-movie, a helper's") << true << "Converting" << "segments-4" << true << false
                                                              << "Cannot Connect"
                                                              << "The helper computer stopped answering.";
    QTest::newRow("connection refused mid-movie, another address") << false << "long.m3u8" << "" << true << false
                                                                    << "Cannot Connect" << "The server stopped answering.";
    QTest::newRow("nothing listens, a helper's") << true << "Converting" << "segments-4" << false << true
                                                 << "Cannot Connect" << "The helper computer did not answer.";
    QTest::newRow("a file that is not a movie")
        << false << "holiday.mp4" << "" << false << false << "Item cannot be played"
        << "The contents of the resource at the specified URL are not playable.";
}

void TestAVMovieFailureAlerts::alertSaysWhatWentWrong()
{
    QFETCH(bool, fromHelper);
    QFETCH(QString, name);
    QFETCH(QString, status);
    QFETCH(bool, serverGoes);
    QFETCH(bool, nobodyListens);
    QFETCH(QString, title);
    QFETCH(QString, sentence);

    LogCapture log;
    PlaybackHttpServer server(dir_.path());
    const RefusedPort nowhere;
    QVERIFY(nowhere.isHeld());
    QUrl base = nobodyListens ? nowhere.url() : server.url(QString());

    // A helper's movie asks for its player (with its stream's address) as it does in the
    // application; an internet stream is handed to the player as the hub hands it.
    std::unique_ptr<Remote> remote;
    std::shared_ptr<Movie> movie;
    if (fromHelper) {
        remote = std::make_unique<Remote>();
        remote->setHost(QStringLiteral("%1:%2").arg(base.host()).arg(base.port()));
        movie = std::make_shared<RemoteMovie>(job(name, status), remote.get());
        movie->play();
        QCOMPARE(screens_->playerShows.size(), 1);
        QCOMPARE(screens_->playerShows.first().player, MovieScreens::Player::Platform);
        QCOMPARE(screens_->playerShows.first().movie, movie);
    } else {
        base.setPath(QLatin1Char('/') + name);
        movie = std::make_shared<StreamMovie>(base, QStringLiteral("Clip"));
    }
    screen_->setMovieToPlay(movie);
    window_->setRootScreen(screen_.get());
    window_->makeKeyAndVisible();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    QTRY_VERIFY_WITH_TIMEOUT(screen_->isAppeared(), 10000);
    AVMovieAdaptor *adaptor = screen_->adaptor();
    QVERIFY(adaptor);

    if (serverGoes) {
        QTRY_COMPARE_WITH_TIMEOUT(adaptor->playbackStatus(), std::optional<int>(GstEngine::Playing), 60000);
        // A helper's stream has all it lists so far: only what the helper has not made yet is to come.
        if (fromHelper)
            QTRY_VERIFY_WITH_TIMEOUT(server.requested.contains(QStringLiteral("Converting/part3.ts")), 30000);
        server.stopListening();
    }

    QTRY_COMPARE_WITH_TIMEOUT(AlertView::visibleAlerts().size(), 1, 90000);
    AlertView *alert = AlertView::visibleAlerts().constFirst();
    QTest::qWait(500); // proves that no second alert follows
    QCOMPARE(AlertView::visibleAlerts().size(), 1);
    QCOMPARE(adaptor->playbackStatus(), std::optional<int>(GstEngine::Failed));
    QCOMPARE(shownText(alert, QStringLiteral("alertTitle")), title);
    QCOMPARE(shownText(alert, QStringLiteral("alertMessage")), sentence);
    QCOMPARE(alert->buttonTitles(), QStringList{QStringLiteral("Ok")});
    QVERIFY(shownWhole(alert, QStringLiteral("alertTitle")));
    QVERIFY(shownWhole(alert, QStringLiteral("alertMessage")));
    QVERIFY(ScreenshotWriter::writePhoneAndTablet(window_.get(),
                                                  QStringLiteral("AVMovieFailure-%1").arg(QString::fromUtf8(QTest::currentDataTag()))));

    // GStreamer's message and detail are in the log, not on the alert.
    const GstEngine::Failure failure = screen_->movieViewManager()->player()->lastFailure();
    QVERIFY(!failure.message.isEmpty());
    const QString shown = alert->title() + QLatin1Char('\n') + alert->message();
    for (const QString &words : {failure.message, failure.detail}) {
        if (words.isEmpty())
            continue;
        QVERIFY2(!shown.contains(words), qPrintable(words));
        QVERIFY2(log.contains(words), qPrintable(words));
    }
    for (const QString &engineWords : {QStringLiteral("Gst"), QStringLiteral(".c("), QStringLiteral("URL:"), QStringLiteral("http")})
        QVERIFY2(!shown.contains(engineWords), qPrintable(shown));

    // The player stays behind the alert; Ok takes the alert away.
    QVERIFY(host_->pops.isEmpty());
    QVERIFY(screen_->isAppeared());
    QTest::mouseClick(alert->button(0), Qt::LeftButton);
    QTRY_VERIFY(AlertView::visibleAlerts().isEmpty());
}

QTEST_MAIN(TestAVMovieFailureAlerts)
#include "tst_AVMovieFailureAlerts.moc"
