#include "fixtures/MediaMaker.h"
#include "foundation/QSCloudDefaults.h"
#include "foundation/QSGroupUserDefaults.h"
#include "helperlink/Params.h"
#include "library/movies/Movie.h"
#include "platform/CloudKeyValueStore.h"
#include "platform/SettingsStore.h"
#include "player/BaseMovieAdaptor.h"
#include "player/BaseMovieVCHelper.h"
#include "player/gstreamer/AVMovieViewController.h"
#include "player/gstreamer/GstEngine.h"
#include "player/vlc/VLCMovieViewController.h"
#include "support/FolderHttpServer.h"
#include "support/RecordingAlertPresenter.h"
#include "support/RecordingPlayableMovie.h"
#include "support/RecordingPlayerHost.h"
#include "support/SilentSound.h"
#include "support/TempDataRoot.h"

#include <QTemporaryDir>
#include <QTest>

namespace {
// A movie of the library that knows its own length, as a helper's movie does.
class KnownLengthMovie final : public Movie
{
public:
    KnownLengthMovie(const QUrl &url, double seconds)
        : params_(Params::paramsWithDictionary({{QStringLiteral("serverid"), QStringLiteral("job-1")},
                                                {QStringLiteral("movieinfo"), QVariantMap{{QStringLiteral("duration"), seconds}}}}))
    {
        setMovieURL(url);
    }
    QString title() override { return QStringLiteral("Clip"); }
    std::shared_ptr<Params> params() override { return params_; }
    int status() override { return StatusReady; }

private:
    std::shared_ptr<Params> params_;
};
} // namespace

// A play asked to resume at a place at the end of the movie or past it (a place saved for another
// movie with the same id: two helpers may number their jobs alike), or in the last 30 s of a movie
// that knows its length, plays the movie from the top, in both players, on real playback of an
// ffmpeg-made HLS stream over loopback: it is neither ended at once nor failed. A place before
// the end of a movie that does not know its length is still resumed.
class TestResumeAtTheEnd : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void placeAtTheEndPlaysFromTheTop_data();
    void placeAtTheEndPlaysFromTheTop();

private:
    QTemporaryDir dir_;
    std::unique_ptr<FolderHttpServer> server_;
    std::unique_ptr<TempDataRoot> root_;
    std::unique_ptr<RecordingPlayerHost> host_;
    std::unique_ptr<RecordingAlertPresenter> alerts_;
    std::unique_ptr<BaseMovieViewController> screen_;
};

void TestResumeAtTheEnd::initTestCase()
{
    QVERIFY(dir_.isValid());
    QVERIFY(SilentSound::routeToNull(dir_.path()));
    QString error;
    QVERIFY2(MediaMaker::makeHls(dir_.path(), QStringLiteral("clip"), 40, 160, 90, &error), qPrintable(error));
    server_ = std::make_unique<FolderHttpServer>(dir_.path());
    QVERIFY(server_->isListening());
}

void TestResumeAtTheEnd::init()
{
    root_ = std::make_unique<TempDataRoot>();
    SettingsStore::resetSharedForTesting();
    QSGroupUserDefaults::resetForTesting();
    QVERIFY(QSGroupUserDefaults::groupDefaultsWithId(QStringLiteral("group.test")));
    host_ = std::make_unique<RecordingPlayerHost>();
    alerts_ = std::make_unique<RecordingAlertPresenter>();
    // Leaving the player takes it off screen, as the shell does.
    host_->onPop = [](Screen *screen) {
        screen->beginAppearanceTransition(false, true);
        screen->endAppearanceTransition();
    };
}

void TestResumeAtTheEnd::cleanup()
{
    if (screen_ && screen_->isAppeared()) {
        screen_->beginAppearanceTransition(false, false);
        screen_->endAppearanceTransition();
    }
    screen_.reset();
    alerts_.reset();
    host_.reset();
    QSCloudDefaults::resetForTesting();
    CloudKeyValueStore::resetDefaultForTesting();
    QSGroupUserDefaults::resetForTesting();
    SettingsStore::resetSharedForTesting();
    root_.reset();
}

void TestResumeAtTheEnd::placeAtTheEndPlaysFromTheTop_data()
{
    QTest::addColumn<bool>("libvlc");
    QTest::addColumn<double>("saved");
    QTest::addColumn<bool>("movieKnowsItsLength");
    QTest::addColumn<bool>("fromTheTop");
    for (const bool libvlc : {true, false}) {
        const char *engine = libvlc ? "libvlc" : "platform";
        QTest::addRow("%s, past the end", engine) << libvlc << 121.0 << false << true;
        QTest::addRow("%s, at the end", engine) << libvlc << 40.0 << false << true;
        QTest::addRow("%s, in the last 30 s of a movie that knows its length", engine) << libvlc << 25.0 << true << true;
        QTest::addRow("%s, before the end", engine) << libvlc << 25.0 << false << false;
    }
}

void TestResumeAtTheEnd::placeAtTheEndPlaysFromTheTop()
{
    QFETCH(bool, libvlc);
    QFETCH(double, saved);
    QFETCH(bool, movieKnowsItsLength);
    QFETCH(bool, fromTheTop);
    if (libvlc)
        screen_ = std::make_unique<VLCMovieViewController>();
    else
        screen_ = std::make_unique<AVMovieViewController>();
    screen_->view()->resize(320, 200);
    const QUrl address = server_->url(QStringLiteral("clip.m3u8"));
    std::shared_ptr<PlayableMovie> movie;
    if (movieKnowsItsLength) {
        QSCloudDefaults::setDouble(saved, QStringLiteral("QS-moviepos-job-1"));
        movie = std::make_shared<KnownLengthMovie>(address, 40);
    } else {
        auto recording = std::make_shared<RecordingPlayableMovie>(address);
        recording->saved = saved;
        recording->suggestion = QStringLiteral("Trying a lower resolution may help");
        movie = recording;
    }
    screen_->setMovieToPlay(movie);
    screen_->view()->show();
    screen_->beginAppearanceTransition(true, false);
    screen_->endAppearanceTransition();
    BaseMovieAdaptor *adaptor = screen_->helper()->adaptor();
    QVERIFY(adaptor);
    // Playing, as the platform player tells its loading status and libvlc its state.
    const auto playing = [adaptor] {
        const std::optional<int> status = adaptor->playbackStatus();
        return status ? *status == GstEngine::Playing : adaptor->isPlaying();
    };

    // Asked for the time as the overlay asks, the player applies the place as soon as it can.
    const double from = fromTheTop ? 0 : saved;
    QTRY_VERIFY_WITH_TIMEOUT((playing() && adaptor->currentPlaybackTime() >= from + 3) || !host_->pops.isEmpty()
                                 || !alerts_->alertShows.isEmpty(),
                             60000);
    QStringList alerts;
    for (const RecordingAlertPresenter::AlertShow &shown : alerts_->alertShows)
        alerts.append(shown.title + QLatin1String(": ") + shown.message);
    QVERIFY2(alerts.isEmpty(), qPrintable(alerts.join(QLatin1Char('\n'))));
    QVERIFY2(host_->pops.isEmpty(), "the player closed");
    const double now = adaptor->currentPlaybackTime();
    QVERIFY2(now < from + 10, qPrintable(QStringLiteral("at %1 s, about %2 s expected").arg(now).arg(from + 3)));
}

QTEST_MAIN(TestResumeAtTheEnd)
#include "tst_ResumeAtTheEnd.moc"
