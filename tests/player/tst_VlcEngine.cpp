#include "player/VideoPictureWidget.h"
#include "player/vlc/VlcEngine.h"
#include "support/SilentSound.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using S = VlcStateTranslator::State;

// Real libvlc playback of a short, audio-free HLS clip made by ffmpeg.
class TestVlcEngine : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void playsSeeksAndEnds();
    void pauseResumeRateAndStop();
    void missingFileIsAnError();
    void repeatModeIsRemembered();
    void repeatPlaysAgainWithoutStopping();
    void trackListsCarryLibvlcIds();
    void viewDeletedWhilePlaying();

private:
    QTemporaryDir dir_;
    QUrl playlist_;
};

void TestVlcEngine::initTestCase()
{
    QVERIFY(dir_.isValid());
    // The one movie with sound plays silence into ALSA's null device.
    QVERIFY(SilentSound::routeToNull(dir_.path()));
    QProcess ffmpeg;
    ffmpeg.setWorkingDirectory(dir_.path());
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=160x90:rate=10", "-t", "6", "-pix_fmt", "yuv420p", "-c:v", "libx264",
                  "-preset", "ultrafast", "-g", "10", "-f", "hls", "-hls_time", "2", "-hls_list_size", "0",
                  "index.m3u8"});
    QVERIFY(ffmpeg.waitForFinished(60000));
    QCOMPARE(ffmpeg.exitCode(), 0);
    playlist_ = QUrl::fromLocalFile(dir_.filePath(QStringLiteral("index.m3u8")));
}

void TestVlcEngine::playsSeeksAndEnds()
{
    VideoPictureWidget picture;
    picture.resize(320, 180);
    VlcEngine engine(&picture);
    QSignalSpy states(&engine, &VlcEngine::stateChanged);
    QSignalSpy parsed(&engine, &VlcEngine::mediaParsed);
    engine.setRootMedia(playlist_);
    QCOMPARE(engine.timeMs(), -1);
    engine.play();
    // Opening from the start, before libvlc has said anything.
    QCOMPARE(engine.state(), S::Opening);
    QTRY_COMPARE_WITH_TIMEOUT(engine.state(), S::Playing, 60000);
    QCOMPARE(states.first().first().toInt(), int(S::Opening));

    // Pictures reach the view at the clip's size, and they are not blank.
    QTRY_VERIFY_WITH_TIMEOUT(picture.framesPresented() > 2, 30000);
    // libvlc's buffer may be padded; the picture comes out at its own size.
    QTRY_COMPARE_WITH_TIMEOUT(picture.currentFrame().size(), QSize(160, 90), 5000);
    const QImage frame = picture.currentFrame();
    QVERIFY(frame.pixel(10, 10) != frame.pixel(150, 10));
    QCOMPARE(engine.videoSize(), QSize(160, 90));

    QTRY_VERIFY_WITH_TIMEOUT(engine.isParsed(), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(parsed.count(), 1, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(engine.lengthMs() - 6000) < 600, 5000);
    QVERIFY(engine.isSeekable());
    QVERIFY(engine.audioTracks().isEmpty() || engine.audioTracks().first().id == -1);

    engine.setPosition(0.6);
    QTRY_VERIFY_WITH_TIMEOUT(engine.timeMs() >= 3000, 5000);
    // A position that is not a number changes nothing.
    engine.setPosition(std::nan(""));
    QVERIFY(engine.position() >= 0.5);

    QTRY_COMPARE_WITH_TIMEOUT(engine.state(), S::Stopped, 60000);
    QList<int> seen;
    for (const QList<QVariant> &args : states)
        seen.append(args.first().toInt());
    // libvlc's flood of Buffering events comes out as a handful of real changes
    // (opening, buffering, playing, buffering again around the seek, playing, ended, stopped).
    QVERIFY2(seen.size() <= 9, qPrintable(QString::number(seen.size())));
    for (int i = 1; i < seen.size(); ++i)
        QVERIFY(seen[i] != seen[i - 1]);
    QVERIFY(seen.contains(int(S::Ended)));
    QCOMPARE(seen.last(), int(S::Stopped));
    QVERIFY(!engine.stopWasRequested());
    QCOMPARE(parsed.count(), 1);
}

void TestVlcEngine::pauseResumeRateAndStop()
{
    VideoPictureWidget picture;
    VlcEngine engine(&picture);
    engine.setRootMedia(playlist_);
    engine.play();
    QTRY_COMPARE_WITH_TIMEOUT(engine.state(), S::Playing, 60000);
    engine.pause();
    QTRY_COMPARE_WITH_TIMEOUT(engine.state(), S::Paused, 5000);
    QVERIFY(!engine.isPlaying());
    engine.setRate(2.0f);
    engine.play();
    QTRY_COMPARE_WITH_TIMEOUT(engine.state(), S::Playing, 5000);
    QCOMPARE(engine.rate(), 2.0f);
    engine.setRate(0);
    QCOMPARE(engine.rate(), 2.0f);
    engine.stop();
    QTRY_COMPARE_WITH_TIMEOUT(engine.state(), S::Stopped, 5000);
    QVERIFY(engine.stopWasRequested());
    // libvlc reads -1 after a stop: unknown, for both.
    QCOMPARE(engine.timeMs(), -1);
    QCOMPARE(engine.position(), -1.0);
}

void TestVlcEngine::missingFileIsAnError()
{
    VideoPictureWidget picture;
    VlcEngine engine(&picture);
    QSignalSpy states(&engine, &VlcEngine::stateChanged);
    engine.setRootMedia(QUrl::fromLocalFile(dir_.filePath(QStringLiteral("missing.m3u8"))));
    engine.play();
    QTRY_COMPARE_WITH_TIMEOUT(engine.state(), S::Error, 60000);
    // libvlc's Stopped after the error does not turn the failure into an ordinary end.
    QTest::qWait(300); // proves that the failure stays a failure
    QCOMPARE(engine.state(), S::Error);
    QCOMPARE(states.last().first().toInt(), int(S::Error));
    QCOMPARE(picture.framesPresented(), 0);
}

void TestVlcEngine::repeatModeIsRemembered()
{
    VideoPictureWidget picture;
    VlcEngine engine(&picture);
    QCOMPARE(engine.repeatMode(), 0);
    engine.setRepeatMode(2);
    QCOMPARE(engine.repeatMode(), 2);
    engine.setRepeatMode(0);
    QCOMPARE(engine.repeatMode(), 0);
}

void TestVlcEngine::repeatPlaysAgainWithoutStopping()
{
    VideoPictureWidget picture;
    VlcEngine engine(&picture);
    QSignalSpy states(&engine, &VlcEngine::stateChanged);
    engine.setRootMedia(playlist_);
    engine.setRepeatMode(2);
    engine.play();
    QTRY_COMPARE_WITH_TIMEOUT(engine.state(), S::Playing, 60000);
    QTRY_VERIFY_WITH_TIMEOUT(engine.isSeekable(), 5000);
    engine.setPosition(0.8);
    QTRY_VERIFY_WITH_TIMEOUT(engine.timeMs() >= 4000, 5000);
    // Past the end it starts again from the beginning and never stops.
    QTRY_VERIFY_WITH_TIMEOUT(engine.timeMs() >= 0 && engine.timeMs() < 3000, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(engine.state(), S::Playing, 5000);
    for (const QList<QVariant> &args : states)
        QVERIFY(args.first().toInt() != int(S::Stopped));
    engine.stop();
}

void TestVlcEngine::trackListsCarryLibvlcIds()
{
    // A movie with a silent audio track and a subtitle track.
    QFile srt(dir_.filePath(QStringLiteral("s.srt")));
    QVERIFY(srt.open(QIODevice::WriteOnly));
    srt.write("1\n00:00:00,000 --> 00:00:03,000\nHello\n");
    srt.close();
    QProcess ffmpeg;
    ffmpeg.setWorkingDirectory(dir_.path());
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=160x90:rate=10", "-f", "lavfi", "-i",
                  "anullsrc=r=48000:cl=mono", "-i", "s.srt", "-t", "3", "-pix_fmt", "yuv420p", "-c:v", "libx264",
                  "-preset", "ultrafast", "-c:a", "aac", "-c:s", "srt", "-map", "0:v", "-map", "1:a", "-map", "2:s",
                  "tracks.mkv"});
    QVERIFY(ffmpeg.waitForFinished(60000));
    QCOMPARE(ffmpeg.exitCode(), 0);

    VideoPictureWidget picture;
    VlcEngine engine(&picture);
    engine.setRootMedia(QUrl::fromLocalFile(dir_.filePath(QStringLiteral("tracks.mkv"))));
    engine.play();
    QTRY_COMPARE_WITH_TIMEOUT(engine.state(), S::Playing, 60000);
    QTRY_COMPARE_WITH_TIMEOUT(engine.subtitleTracks().size(), 2, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(engine.audioTracks().size(), 2, 5000);
    // libvlc lists "Disable" (-1) first, then each track with its own id.
    const QList<VlcEngine::Track> subtitles = engine.subtitleTracks();
    QCOMPARE(subtitles.first().id, -1);
    const int subtitle = subtitles.last().id;
    QVERIFY(subtitle >= 0);
    engine.setSubtitleTrack(subtitle);
    QTRY_COMPARE_WITH_TIMEOUT(engine.subtitleTrack(), subtitle, 2000);
    engine.setSubtitleTrack(-1);
    QTRY_COMPARE_WITH_TIMEOUT(engine.subtitleTrack(), -1, 2000);
    const QList<VlcEngine::Track> audio = engine.audioTracks();
    QCOMPARE(audio.first().id, -1);
    QVERIFY(audio.last().id >= 0);
    QCOMPARE(engine.audioTrack(), audio.last().id);
    engine.stop();
}

void TestVlcEngine::viewDeletedWhilePlaying()
{
    auto *picture = new VideoPictureWidget;
    picture->resize(320, 180);
    VlcEngine engine(picture);
    engine.setRootMedia(playlist_);
    engine.play();
    QTRY_VERIFY_WITH_TIMEOUT(picture->framesPresented() > 2, 60000);
    const qint64 before = engine.timeMs();

    // The decoder keeps going after the view has gone; under ASan a write into the old view's
    // buffers would end the test here.
    delete picture;
    QVERIFY(!engine.picture());
    QTRY_VERIFY_WITH_TIMEOUT(engine.timeMs() >= before + 2000, 30000);
    engine.setCropGeometry(QStringLiteral("4:3"));
    engine.setAspectRatio(QStringLiteral("16:9"));
    engine.setPosition(0.1);
    QTRY_VERIFY_WITH_TIMEOUT(engine.isPlaying(), 5000);
    engine.stop();
    QTRY_COMPARE_WITH_TIMEOUT(engine.state(), S::Stopped, 5000);
}

QTEST_MAIN(TestVlcEngine)
#include "tst_VlcEngine.moc"
