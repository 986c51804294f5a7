#include "fixtures/GrowingPlaylist.h"
#include "fixtures/MediaMaker.h"
#include "foundation/QSCloudDefaults.h"
#include "foundation/QSGroupUserDefaults.h"
#include "helperlink/Params.h"
#include "helperlink/Remote.h"
#include "library/movies/LocalFolderMovie.h"
#include "library/movies/RemoteMovie.h"
#include "library/movies/StreamMovie.h"
#include "library/server/LocalServerControl.h"
#include "platform/CloudKeyValueStore.h"
#include "platform/Paths.h"
#include "platform/SettingsStore.h"
#include "platform/ui/ProgressHUD.h"
#include "player/BaseMovieVCHelper.h"
#include "player/gstreamer/AVMovieViewController.h"
#include "player/vlc/VLCMovieViewController.h"
#include "support/FakeClock.h"
#include "support/FakeScheduler.h"
#include "support/FolderHttpServer.h"
#include "support/LogCapture.h"
#include "support/RecordingAlertPresenter.h"
#include "support/RecordingMovieScreens.h"
#include "support/RecordingPlayerHost.h"
#include "support/ScreenshotWriter.h"
#include "support/SilentSound.h"
#include "support/TempDataRoot.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

namespace {
enum class Engine { Vlc, Platform };

// How the movie's stream goes wrong.
enum class Fault {
    None,          // it plays to its end
    Status,        // parts of it answer an error status
    StopsAnswering, // the helper stops answering once it plays: its connections are refused
    HangsUp,       // its connections are taken and closed without an answer
    CutShort,      // a copy whose parts end well before the movie does
};

// The helper's entry for a job whose folder is `name`, of the given length.
QVariantMap job(const QString &name, int seconds, const QString &status = QStringLiteral("complete"))
{
    const QVariantMap params{{QStringLiteral("name"), name},
                             {QStringLiteral("file"), QStringLiteral("/m/%1.mkv").arg(name)},
                             {QStringLiteral("serverid"), QStringLiteral("job-%1").arg(name)},
                             {QStringLiteral("movieinfo"), QVariantMap{{QStringLiteral("duration"), seconds}}}};
    return {{QStringLiteral("name"), name}, {QStringLiteral("params"), params}, {QStringLiteral("status"), status}};
}

// The title and detail of the HUD shown over the player; empty when none is.
QStringList hudTexts(Screen *player)
{
    for (const ProgressHUD *hud : player->view()->findChildren<ProgressHUD *>()) {
        if (hud->isVisible())
            return {hud->labelText(), hud->detailsLabelText()};
    }
    return {};
}
} // namespace

Q_DECLARE_METATYPE(Engine)
Q_DECLARE_METATYPE(Fault)

// A movie whose stream stops short of its known length has failed, in both players: the place
// stays where the picture stopped, the watched share is not raised to the end, and an alert says
// what went wrong; one that plays to its end ends as it always has. Real playback of ffmpeg-made
// HLS served on loopback that fails for real.
class TestMovieStopsShort : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void stopShortOfTheEnd_data();
    void stopShortOfTheEnd();
    void aFailedStreamIsAskedNoMore_data();
    void aFailedStreamIsAskedNoMore();
    void anInternetStreamWhoseServerHangsUp();

private:
    // Shows the engine's player screen playing the movie, as the shell does.
    BaseMovieViewController *show(Engine engine, const std::shared_ptr<Movie> &movie);

    QTemporaryDir dir_;
    GrowingPlaylist converting_;
    std::unique_ptr<TempDataRoot> root_;
    std::unique_ptr<RecordingPlayerHost> host_;
    std::unique_ptr<RecordingMovieScreens> screens_;
    std::unique_ptr<RecordingAlertPresenter> alerts_;
    std::unique_ptr<VLCMovieViewController> vlc_;
    std::unique_ptr<AVMovieViewController> platform_;
};

void TestMovieStopsShort::initTestCase()
{
    QVERIFY(dir_.isValid());
    QVERIFY(SilentSound::routeToNull(dir_.path()));
    QString error;
    const QDir root(dir_.path());
    // A helper's finished job of a minute in 2 s parts, and a short one.
    for (const auto &[name, seconds] : {std::pair{QStringLiteral("Whole"), 60}, std::pair{QStringLiteral("Brief"), 6}}) {
        QVERIFY(root.mkpath(name));
        QVERIFY2(MediaMaker::makeHls(dir_.filePath(name), QStringLiteral("stream"), seconds, 160, 90, &error), qPrintable(error));
    }
    // A job of a minute still converting: its playlist lists the first 10 s so far.
    QVERIFY(root.mkpath(QStringLiteral("Converting")));
    QVERIFY2(MediaMaker::makeHls(dir_.filePath(QStringLiteral("Converting")), QStringLiteral("part"), 60, 160, 90, &error),
             qPrintable(error));
    QVERIFY(converting_.load(dir_.filePath(QStringLiteral("Converting/part.m3u8"))));
    QVERIFY(converting_.write(dir_.filePath(QStringLiteral("Converting/stream.m3u8")), 5, false));
}

void TestMovieStopsShort::init()
{
    root_ = std::make_unique<TempDataRoot>();
    SettingsStore::resetSharedForTesting();
    QSGroupUserDefaults::resetForTesting();
    QVERIFY(QSGroupUserDefaults::groupDefaultsWithId(QStringLiteral("group.test")));
    host_ = std::make_unique<RecordingPlayerHost>();
    screens_ = std::make_unique<RecordingMovieScreens>();
    alerts_ = std::make_unique<RecordingAlertPresenter>();
    // Leaving the player takes it off screen, as the shell does.
    host_->onPop = [](Screen *screen) {
        screen->beginAppearanceTransition(false, true);
        screen->endAppearanceTransition();
    };
}

void TestMovieStopsShort::cleanup()
{
    for (Screen *screen : {static_cast<Screen *>(vlc_.get()), static_cast<Screen *>(platform_.get())}) {
        if (screen && screen->isAppeared()) {
            screen->beginAppearanceTransition(false, false);
            screen->endAppearanceTransition();
        }
    }
    vlc_.reset();
    platform_.reset();
    LocalServerControl::stopServer();
    alerts_.reset();
    screens_.reset();
    host_.reset();
    QSCloudDefaults::resetForTesting();
    CloudKeyValueStore::resetDefaultForTesting();
    QSGroupUserDefaults::resetForTesting();
    SettingsStore::resetSharedForTesting();
    root_.reset();
}

BaseMovieViewController *TestMovieStopsShort::show(Engine engine, const std::shared_ptr<Movie> &movie)
{
    BaseMovieViewController *screen = nullptr;
    if (engine == Engine::Vlc) {
        vlc_ = std::make_unique<VLCMovieViewController>();
        screen = vlc_.get();
    } else {
        platform_ = std::make_unique<AVMovieViewController>();
        screen = platform_.get();
    }
    screen->view()->resize(320, 200);
    screen->setMovieToPlay(movie);
    screen->view()->show();
    screen->beginAppearanceTransition(true, false);
    screen->endAppearanceTransition();
    return screen;
}

void TestMovieStopsShort::stopShortOfTheEnd_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<int>("httpStatus"); // what the failing parts answer
    QTest::addColumn<QString>("title");  // of the alert; empty: none
    QTest::addColumn<QString>("sentence");

    for (const Engine engine : {Engine::Vlc, Engine::Platform}) {
        const char *name = engine == Engine::Vlc ? "libvlc" : "platform";
        QTest::addRow("%s, parts answered 404", name)
            << engine << Fault::Status << 404 << "Not Found" << "The server could not find part of this movie (404).";
        QTest::addRow("%s, parts answered 500", name)
            << engine << Fault::Status << 500 << "Cannot Open" << "The server could not send part of this movie (500).";
        QTest::addRow("%s, the helper stops answering", name)
            << engine << Fault::StopsAnswering << 0 << "Cannot Connect" << "The helper computer stopped answering.";
        QTest::addRow("%s, the helper hangs up", name)
            << engine << Fault::HangsUp << 0 << "Cannot Connect" << "The helper computer stopped answering.";
        QTest::addRow("%s, a copy cut short", name)
            << engine << Fault::CutShort << 0 << "Not Found" << "A file of this movie could not be found.";
        QTest::addRow("%s, played to its end", name) << engine << Fault::None << 0 << "" << "";
    }
}

void TestMovieStopsShort::stopShortOfTheEnd()
{
    QFETCH(Engine, engine);
    QFETCH(Fault, fault);
    QFETCH(int, httpStatus);
    QFETCH(QString, title);
    QFETCH(QString, sentence);

    FolderHttpServer server(dir_.path());
    QVERIFY(server.isListening());
    Remote remote;
    remote.setHost(QStringLiteral("127.0.0.1:%1").arg(server.url(QString()).port()));
    std::shared_ptr<Movie> movie;
    switch (fault) {
    case Fault::CutShort: {
        // A copy of a minute of which the first 6 s are here, as a copy under way has them.
        const QString folder = QDir(Paths::documentsDir()).filePath(QStringLiteral("Copy"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(converting_.write(QDir(folder).filePath(LocalFolderMovie::PlaylistName), 3, false));
        for (int part = 0; part < 3; ++part) {
            const QString name = QStringLiteral("part%1.ts").arg(part);
            QVERIFY(QFile::copy(dir_.filePath(QStringLiteral("Converting/") + name), QDir(folder).filePath(name)));
        }
        auto params = Params::paramsWithDictionary(job(QStringLiteral("Copy"), 60).value(QStringLiteral("params")).toMap());
        QVERIFY(params->saveToFile(QDir(folder).filePath(LocalFolderMovie::ParamsName)));
        QVERIFY(LocalServerControl::startServer());
        movie = std::make_shared<LocalFolderMovie>(folder);
        break;
    }
    case Fault::None:
        movie = std::make_shared<RemoteMovie>(job(QStringLiteral("Brief"), 6), &remote);
        break;
    case Fault::StopsAnswering:
    case Fault::HangsUp:
        movie = std::make_shared<RemoteMovie>(job(QStringLiteral("Converting"), 60, QStringLiteral("segments-5")), &remote);
        break;
    case Fault::Status:
        // From the fifth part on (8 s in), as a helper that lost them answers.
        server.failNames(QRegularExpression(QStringLiteral("^Whole/stream([4-9]|[1-9]\\d)\\.ts$")), httpStatus);
        movie = std::make_shared<RemoteMovie>(job(QStringLiteral("Whole"), 60), &remote);
        break;
    }
    // The movie asks for its player as it does in the application.
    movie->setPlayWithVLC(engine == Engine::Vlc);
    movie->play();
    QCOMPARE(screens_->playerShows.size(), 1);
    QCOMPARE(screens_->playerShows.first().player, engine == Engine::Vlc ? MovieScreens::Player::Vlc : MovieScreens::Player::Platform);
    BaseMovieViewController *screen = show(engine, movie);
    BaseMovieAdaptor *adaptor = screen->helper()->adaptor();
    QVERIFY(adaptor);

    if (fault == Fault::StopsAnswering || fault == Fault::HangsUp) {
        // It plays what the helper has made so far (10 s) and waits for more, saying so; then the
        // helper goes away. A busy machine may make it wait before then as well.
        QTRY_VERIFY2_WITH_TIMEOUT(server.requested().contains(QStringLiteral("Converting/part4.ts"))
                                      && adaptor->currentPlaybackTime() >= 4
                                      && hudTexts(screen) == QStringList({"Buffering", "Please wait..."}),
                                  qPrintable(QStringLiteral("at %1 s, HUD %2")
                                                 .arg(adaptor->currentPlaybackTime())
                                                 .arg(hudTexts(screen).join(QStringLiteral(" / ")))),
                                  60000);
        QVERIFY(ScreenshotWriter::writePhoneAndTablet(
            screen->view(), QStringLiteral("MovieStopsShort-waiting-%1").arg(engine == Engine::Vlc ? "libvlc" : "platform")));
        if (fault == Fault::HangsUp)
            server.hangUp();
        else
            server.stopAnswering();
    }

    QTRY_VERIFY_WITH_TIMEOUT(!host_->pops.isEmpty() || !alerts_->alertShows.isEmpty(), 120000);
    QVERIFY(movie->hasBeenWatched());
    if (title.isEmpty()) {
        // Played to its end: the player leaves by itself, and the movie starts from the beginning
        // next time.
        QVERIFY(alerts_->alertShows.isEmpty());
        QCOMPARE(QSCloudDefaults::objectForKey(movie->savedPositionKey()), QVariant(0.0));
        return;
    }
    // The player stays behind one alert that says what went wrong, until the person leaves it.
    const double stoppedAt = adaptor->currentPlaybackTime();
    QTest::qWait(500); // proves that no second alert follows
    QCOMPARE(alerts_->alertShows.size(), 1);
    QCOMPARE(alerts_->alertShows.first().title, title);
    QCOMPARE(alerts_->alertShows.first().message, sentence);
    QCOMPARE(alerts_->alertShows.first().buttonTitles, QStringList{QStringLiteral("Ok")});
    QVERIFY(host_->pops.isEmpty());
    QVERIFY(alerts_->tapAlertButton(QStringLiteral("Ok")));
    // The platform player's alert leaves the player in place; Done leaves it.
    if (host_->pops.isEmpty())
        adaptor->done();
    QCOMPARE(host_->pops.size(), 1);
    // The place is where the picture stopped, well before the end; the watched share stays there.
    const double stored = QSCloudDefaults::objectForKey(movie->savedPositionKey()).toDouble();
    QVERIFY2(stored >= 2 && std::abs(stored - stoppedAt) < 1.5,
             qPrintable(QStringLiteral("stored %1, stopped at %2").arg(stored).arg(stoppedAt)));
    QVERIFY2(movie->percentageWatched() < 0.25, qPrintable(QString::number(movie->percentageWatched())));
}

void TestMovieStopsShort::aFailedStreamIsAskedNoMore_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::newRow("libvlc") << Engine::Vlc;
    QTest::newRow("platform") << Engine::Platform;
}

// An internet stream that fails at once (its address answers 404) has no length to poll for: once
// its failure is told, nothing asks it again, neither from the player that still shows the failure
// (the platform player's stays until Done) nor once the player is closed.
void TestMovieStopsShort::aFailedStreamIsAskedNoMore()
{
    QFETCH(Engine, engine);
    FakeClock clock;
    FakeScheduler scheduler(clock);
    LogCapture log;
    FolderHttpServer server(dir_.path());
    const QUrl address = server.url(QStringLiteral("nothing-here.m3u8"));
    BaseMovieViewController *screen = show(engine, std::make_shared<StreamMovie>(address, QStringLiteral("Stream")));
    BaseMovieAdaptor *adaptor = screen->helper()->adaptor();
    QVERIFY(scheduler.followRealTimeUntil([this] { return !alerts_->alertShows.isEmpty(); }, 60000));
    const auto polls = [&log] { return log.lines().filter(QStringLiteral("failed getting playlist")).size(); };
    // A minute of the player's time, each fetch given the time to come back.
    const auto aMinuteLater = [&scheduler] {
        for (int step = 0; step < 12; ++step) {
            scheduler.advance(5000);
            QTest::qWait(100); // lets a fetch under way be answered and logged
        }
    };
    QVERIFY(alerts_->tapAlertButton(0));
    if (host_->pops.isEmpty()) {
        const qsizetype before = polls();
        aMinuteLater();
        QCOMPARE(polls(), before);
        adaptor->done();
    }
    QCOMPARE(host_->pops.size(), 1);
    const qsizetype before = polls();
    aMinuteLater();
    QCOMPARE(polls(), before);
}

// An internet stream whose server hangs up mid-movie, which libsoup reports as a message it could
// not read, is told as a server that stopped answering, not as a movie that could not be opened.
void TestMovieStopsShort::anInternetStreamWhoseServerHangsUp()
{
    FolderHttpServer server(dir_.path());
    QVERIFY(server.isListening());
    BaseMovieViewController *screen
        = show(Engine::Platform, std::make_shared<StreamMovie>(server.url(QStringLiteral("Whole/stream.m3u8")), QStringLiteral("Stream")));
    BaseMovieAdaptor *adaptor = screen->helper()->adaptor();
    QVERIFY(adaptor);
    QTRY_VERIFY_WITH_TIMEOUT(adaptor->currentPlaybackTime() >= 2, 60000);
    server.hangUp();
    QTRY_VERIFY_WITH_TIMEOUT(!alerts_->alertShows.isEmpty(), 120000);
    QCOMPARE(alerts_->alertShows.first().title, QStringLiteral("Cannot Connect"));
    QCOMPARE(alerts_->alertShows.first().message, QStringLiteral("The server stopped answering."));
}

QTEST_MAIN(TestMovieStopsShort)
#include "tst_MovieStopsShort.moc"
