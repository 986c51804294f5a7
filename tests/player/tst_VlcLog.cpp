#include "fixtures/MediaMaker.h"
#include "support/LogCapture.h"
#include "support/StderrCapture.h"
#include "support/VlcPlayerScreenTest.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTest>

namespace {
// The log's texts that hold fragment.
QStringList holding(const QStringList &texts, const QString &fragment)
{
    QStringList found;
    for (const QString &text : texts) {
        if (text.contains(fragment))
            found.append(text);
    }
    return found;
}
} // namespace

// What libvlc says while the libvlc player plays real ffmpeg-made clips over loopback: it goes to
// our log, not to the terminal, with no password in it, and libvlc has no reason to say that it
// could not convert a picture. Where no sound output opens, the play goes on in silence.
class TestVlcLog : public VlcPlayerScreenTest
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void playWritesNothingToTheTerminal();
    void noSoundOutputPlaysOnInSilence();

private:
    int level_ = 0;
};

void TestVlcLog::initTestCase()
{
    prepare();
    MediaMaker::ClipOptions sound;
    sound.seconds = 6;
    sound.audioLanguages = {QString()};
    QString error;
    QVERIFY2(MediaMaker::makeClip(dir_.filePath(QStringLiteral("sound.mkv")), sound, &error), qPrintable(error));
}

void TestVlcLog::init()
{
    setUp();
    // Everything libvlc says, its debugging too.
    if (LogChannel *channel = LogChannel::find(QStringLiteral("VlcLog"))) {
        level_ = channel->level();
        channel->setLevel(31);
    }
}

void TestVlcLog::cleanup()
{
    if (LogChannel *channel = LogChannel::find(QStringLiteral("VlcLog")))
        channel->setLevel(level_);
    tearDown();
}

void TestVlcLog::playWritesNothingToTheTerminal()
{
    LogCapture log;
    StderrCapture terminal;
    QVERIFY(terminal.isCapturing());
    QUrl address = server_->url(QStringLiteral("long.m3u8"));
    address.setUserName(QStringLiteral("ann"));
    address.setPassword(QStringLiteral("s3cret"));
    show(address);
    QTRY_COMPARE_WITH_TIMEOUT(host_->pops.size(), 1, 90000);
    QCOMPARE(movie_->ends, 1);
    QVERIFY(screen_->pictureView()->framesPresented() > 0);
    const QByteArray written = terminal.text();
    QVERIFY2(written.isEmpty(), written.constData());

    const QStringList said = log.lines(QStringLiteral("VlcLog"));
    QVERIFY(!said.isEmpty());
    const QStringList all = log.allTexts();
    const QStringList converters = holding(all, QStringLiteral("Failed to create video converter"));
    QVERIFY2(converters.isEmpty(), qPrintable(converters.value(0)));
    // libvlc quotes the address it opens and the requests it sends: never the password, not even
    // as the Base64 of the request's credentials.
    for (const QString &secret : {QStringLiteral("s3cret"), QStringLiteral("YW5uOnMzY3JldA==")}) {
        const QStringList found = holding(all, secret);
        QVERIFY2(found.isEmpty(), qPrintable(found.value(0)));
    }
    QVERIFY(!holding(said, QStringLiteral("ann:***@")).isEmpty());
    QVERIFY(!holding(said, QStringLiteral("Authorization: Basic ***")).isEmpty());
}

// A machine without a sound card: libvlc fails to open a sound output, once, and the movie plays
// to its end without sound rather than failing again for every block of it.
void TestVlcLog::noSoundOutputPlaysOnInSilence()
{
    const QByteArray alsa = qgetenv("ALSA_CONFIG_PATH");
    const QByteArray pulse = qgetenv("PULSE_SERVER");
    QFile noCard(QDir(dir_.path()).filePath(QStringLiteral("nocard.conf")));
    QVERIFY(noCard.open(QIODevice::WriteOnly));
    QVERIFY(noCard.write("pcm.!default { type hw card 9 }\nctl.!default { type hw card 9 }\n") > 0);
    noCard.close();
    qputenv("ALSA_CONFIG_PATH", noCard.fileName().toLocal8Bit());
    qputenv("PULSE_SERVER", QByteArrayLiteral("unix:") + dir_.filePath(QStringLiteral("no-pulse")).toLocal8Bit());
    const auto restore = qScopeGuard([alsa, pulse] {
        qputenv("ALSA_CONFIG_PATH", alsa);
        if (pulse.isNull())
            qunsetenv("PULSE_SERVER");
        else
            qputenv("PULSE_SERVER", pulse);
    });

    LogCapture log;
    StderrCapture terminal; // ALSA's own complaints
    show(server_->url(QStringLiteral("sound.mkv")));
    QTRY_COMPARE_WITH_TIMEOUT(host_->pops.size(), 1, 90000);
    QCOMPARE(movie_->ends, 1);
    QVERIFY(screen_->pictureView()->framesPresented() > 0);

    const QStringList warnings = log.texts(LogFlagWarning);
    const QStringList silent = holding(warnings, QStringLiteral("without sound"));
    QCOMPARE(silent.size(), 1);
    const qsizetype switched = warnings.indexOf(silent.first());
    QVERIFY(switched > 0);
    const QStringList failures = holding(warnings, QStringLiteral("failed to create audio output"));
    QVERIFY(!failures.isEmpty());
    qInfo("%lld failures to open a sound output, then silence", qint64(failures.size()));
    // A block of sound already on its way as the play went silent may still fail; no more.
    const QStringList later = holding(warnings.mid(switched), QStringLiteral("failed to create audio output"));
    QVERIFY2(later.size() <= 1, qPrintable(QStringLiteral("%1 failures after the switch, %2 before")
                                               .arg(later.size())
                                               .arg(failures.size() - later.size())));
}

QTEST_MAIN(TestVlcLog)
#include "tst_VlcLog.moc"
