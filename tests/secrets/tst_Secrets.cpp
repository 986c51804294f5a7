// No secret leaks: an end-to-end run against the sample helper (a wrong password, then the right
// one, the movie list, a queued clip, its segment copy, playing the helper's stream and the copy)
// in a child process set up as the application is, which then crashes; its log files, analytics
// records, crash report and every other file it left under its data root are scanned for the
// password in any form. And the on-device server listens on loopback only.

#include "analytics/CrashReportStore.h"
#include "analytics/CrashReporter.h"
#include "analytics/QSAnalytics.h"
#include "analytics/QSCrashReportInfo.h"
#include "analytics/AnalyticsLog.h"
#include "fixtures/MediaMaker.h"
#include "fixtures/SampleHelper.h"
#include "foundation/QS_Logging.h"
#include "helperlink/Remote.h"
#include "library/downloads/DownloadMovie2.h"
#include "library/controller/LibraryFactories.h"
#include "library/server/LocalServerControl.h"
#include "library/controller/MovieController.h"
#include "library/server/ReelcastHttpServer.h"
#include "library/movies/RemoteMovie.h"
#include "platform/LogChannel.h"
#include "platform/Logger.h"
#include "platform/Paths.h"
#include "player/gstreamer/GstEngine.h"
#include "player/VideoPictureWidget.h"
#include "support/RecordingMovieScreens.h"
#include "support/TempDataRoot.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTest>

#include <algorithm>
#include <cstdio>

QS_FIXED_LOGGING(SecretsCheck, 31)

namespace {

// Set in the child's environment: "<helper address>|<clip path>|<mode>".
const char *const ChildVariable = "REELCAST_SECRETS_CHILD";
// What the user types. Unusual enough that no other text holds it by chance.
const QString Password = QStringLiteral("Quartz zebra 7!");

QByteArray md5Hex(const QString &text)
{
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex();
}

struct Finding
{
    QString file;
    QString form;
};

// Every form of the password that must never be written down.
QList<QPair<QString, QByteArray>> secretForms(const QString &password)
{
    const QByteArray digest = md5Hex(password);
    return {
        {QStringLiteral("the password"), password.toUtf8()},
        {QStringLiteral("the escaped password"), QUrl::toPercentEncoding(password)},
        {QStringLiteral("its MD5 digest"), digest},
        {QStringLiteral("its MD5 digest in capitals"), digest.toUpper()},
        {QStringLiteral("Basic credentials of the digest"), QByteArray("user:" + digest).toBase64()},
        {QStringLiteral("Basic credentials of the password"), QByteArray("user:" + password.toUtf8()).toBase64()},
        {QStringLiteral("the digest in base 64"), digest.toBase64()},
    };
}

// Any address carrying credentials ("scheme://user:password@host").
const QRegularExpression CredentialsInAddress(QStringLiteral("[A-Za-z][A-Za-z0-9+.-]*://[^/@\\s\"'<>]*:[^/@\\s\"'<>]*@"));

QList<Finding> scanFile(const QString &path, const QString &password)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{path, QStringLiteral("unreadable: ") + file.errorString()}};
    const QByteArray bytes = file.readAll();
    QList<Finding> findings;
    for (const auto &[form, text] : secretForms(password)) {
        if (bytes.contains(text))
            findings.append({path, form});
    }
    const QRegularExpressionMatch address = CredentialsInAddress.match(QString::fromUtf8(bytes));
    if (address.hasMatch())
        findings.append({path, QStringLiteral("an address with credentials: ") + address.captured(0)});
    return findings;
}

QList<Finding> scanFolder(const QString &folder, const QString &password)
{
    QList<Finding> findings;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        findings += scanFile(it.next(), password);
    return findings;
}

QString describe(const QList<Finding> &findings)
{
    QStringList lines;
    for (const Finding &finding : findings)
        lines.append(finding.form + QStringLiteral(" in ") + finding.file);
    return lines.join(QLatin1Char('\n'));
}

// ---- the child

bool settle(Remote &remote)
{
    if (!QTest::qWaitFor([&remote] { return remote.operations().isEmpty(); }, 15000))
        return false;
    remote.waitForRecents();
    QCoreApplication::processEvents();
    return remote.operations().isEmpty();
}

// Plays the address in the playbin engine until it reports playing.
bool play(const QUrl &url)
{
    VideoPictureWidget picture;
    GstEngine engine(&picture);
    engine.setUrl(url, 0);
    engine.play();
    if (!QTest::qWaitFor(
            [&engine] {
                return engine.playbackStatus() == GstEngine::Playing || engine.playbackStatus() == GstEngine::Failed;
            },
            20000))
        qWarning("playback has neither started nor failed");
    const bool playing = engine.playbackStatus() == GstEngine::Playing;
    engine.stop();
    return playing;
}

int fail(const char *step)
{
    QSLogError("secrets check child failed at: %@", QString::fromLatin1(step));
    Logger::flush();
    std::fprintf(stderr, "secrets child: %s\n", step);
    return 10;
}

// Starts as the application does (every class logging all it can), goes through the helper
// session, then crashes.
int runChild(const QString &helperUrl, const QString &clip, const QString &mode)
{
    QCoreApplication::setApplicationName(QStringLiteral("Reelcast"));
    QS_Logging::configureLogging(1);
    LibraryFactories::install();
    LocalServerControl::install();
    QSAnalytics::installReporter();
    QSAnalytics::startSession(QSAnalytics::apiKey());
    QSAnalytics::startWebAnalyticsSession(QSAnalytics::trackingId());
    QSCrashReportInfo::startCrashReporting();
    QSAnalytics::qsLogAppLaunched();
    for (LogChannel *channel : LogChannel::listedChannels())
        channel->setLevel(31);
    RecordingMovieScreens screens;

    auto remote = std::make_shared<Remote>();
    remote->setName(QStringLiteral("Den"));
    remote->setHost(helperUrl);
    remote->setPassword(QStringLiteral("not the password"));
    if (!settle(*remote) || remote->authed())
        return fail("a wrong password was accepted");
    remote->setPassword(Password);
    if (!settle(*remote) || !remote->authed())
        return fail("log in");

    remote->updateMovieList();
    if (!settle(*remote))
        return fail("list");
    if (mode == QLatin1String("leak")) {
        // The fault the check must catch: a digest in the log (and so in the crash report).
        QSLogError("deliberately logged for the check: %@", QString::fromLatin1(md5Hex(Password)));
        Logger::flush();
        CrashReporter::crash();
    }
    const QString clientId = remote->queueVideo(clip, QStringLiteral("file"), QStringLiteral("Secrets clip"));
    if (!settle(*remote))
        return fail("queue");
    std::shared_ptr<RemoteMovieItem> item;
    QElapsedTimer polling;
    polling.start();
    while (polling.elapsed() < 60000) {
        remote->updateMovieList();
        settle(*remote);
        item = remote->movieWithClientId(clientId);
        if (item && item->status() >= 3)
            break;
        QTest::qWait(500); // the next poll of the movie list, as the application polls
    }
    const auto movie = std::dynamic_pointer_cast<RemoteMovie>(item);
    if (!movie || movie->status() < 3)
        return fail("the queued clip never became playable");

    // Copy: the segment copy fetches the helper's stream into the local movie folder.
    MovieController &controller = MovieController::sharedInstance();
    movie->startCopyToDevice();
    const QString copyFolder = MovieController::localMovieFolder() + u'/' + DownloadMovie2::folderNameForTitle(movie->title());
    polling.restart();
    while (polling.elapsed() < 90000) {
        controller.updateLocalMoviesForceUpdate(true);
        QTest::qWait(500); // the next look at the local folder, as the movie list looks
        if (QFile::exists(copyFolder + QStringLiteral("/stream.m3u8"))
            && !QFile::exists(copyFolder + u'/' + DownloadMovie2::SettingsFileName))
            break;
    }
    if (!QFile::exists(copyFolder + QStringLiteral("/stream-001.ts")))
        return fail("copy");

    // Play: the helper's stream and the local copy through the on-device server, in the engine.
    movie->playMovie();
    if (screens.playerShows.isEmpty())
        return fail("play from the helper");
    if (!play(movie->movieURL()))
        return fail("playing the helper's stream");
    if (!LocalServerControl::startServer())
        return fail("on-device server");
    if (!play(LocalServerControl::urlForLocalFile(QFileInfo(copyFolder).fileName() + QStringLiteral("/stream.m3u8"))))
        return fail("playing the local copy");
    QSAnalytics::logEvent(QStringLiteral("secrets check played"));

    Logger::flush();
    CrashReporter::crash();
    return 3;
}

// ---- the server's listening addresses

struct Listener
{
    QHostAddress address;
    quint16 port = 0;
};

// The listening TCP sockets of this machine, from /proc/net/tcp and tcp6.
QList<Listener> listeningSockets()
{
    QList<Listener> listeners;
    for (const bool v6 : {false, true}) {
        QFile file(v6 ? QStringLiteral("/proc/net/tcp6") : QStringLiteral("/proc/net/tcp"));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> lines = file.readAll().split('\n');
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QList<QByteArray> fields = lines[i].simplified().split(' ');
            if (fields.size() < 4 || fields[3] != "0A") // LISTEN
                continue;
            const QList<QByteArray> local = fields[1].split(':');
            const QByteArray hex = QByteArray::fromHex(local.value(0));
            Listener listener;
            listener.port = quint16(local.value(1).toUInt(nullptr, 16));
            if (!v6 && hex.size() == 4) {
                // Stored in host order (little endian here).
                listener.address = QHostAddress(quint32(quint8(hex[3])) << 24 | quint32(quint8(hex[2])) << 16
                                                | quint32(quint8(hex[1])) << 8 | quint32(quint8(hex[0])));
            } else if (v6 && hex.size() == 16) {
                Q_IPV6ADDR address;
                // Four 32-bit words, each in host order.
                for (int word = 0; word < 4; ++word)
                    for (int b = 0; b < 4; ++b)
                        address[word * 4 + b] = quint8(hex[word * 4 + 3 - b]);
                listener.address = QHostAddress(address);
            }
            listeners.append(listener);
        }
    }
    return listeners;
}

} // namespace

class TestSecrets : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void scannerFindsEveryForm_data();
    void scannerFindsEveryForm();
    void helperSessionLeavesNoSecret_data();
    void helperSessionLeavesNoSecret();
    void serverListensOnLoopbackOnly();
};

void TestSecrets::scannerFindsEveryForm_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("found");
    const QByteArray digest = md5Hex(Password);
    QTest::newRow("clean") << QByteArray("GET /secure?command=movies → 200 from http://127.0.0.1:5/") << false;
    QTest::newRow("password") << QByteArray("typed " + Password.toUtf8()) << true;
    QTest::newRow("escaped password") << QByteArray("?pw=" + QUrl::toPercentEncoding(Password)) << true;
    QTest::newRow("digest") << QByteArray("key " + digest) << true;
    QTest::newRow("digest in capitals") << QByteArray("key " + digest.toUpper()) << true;
    QTest::newRow("Basic header") << QByteArray("Authorization: Basic " + QByteArray("user:" + digest).toBase64()) << true;
    QTest::newRow("credentials in an address") << QByteArray("play: http://user:x@10.0.0.2:54340/a/stream.m3u8") << true;
    QTest::newRow("user only in an address") << QByteArray("play: http://user@10.0.0.2:54340/") << false;
}

void TestSecrets::scannerFindsEveryForm()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, found);
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("log")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    QCOMPARE(!scanFolder(folder.path(), Password).isEmpty(), found);
}

void TestSecrets::helperSessionLeavesNoSecret_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("expectLeak");
    QTest::newRow("as the application runs") << QStringLiteral("clean") << false;
    // Shows that the check can fail: the digest logged on purpose (after logging in and listing)
    // is found in the log file and in the crash report's last lines.
    QTest::newRow("digest logged on purpose") << QStringLiteral("leak") << true;
}

void TestSecrets::helperSessionLeavesNoSecret()
{
    QFETCH(QString, mode);
    QFETCH(bool, expectLeak);

    QTemporaryDir media;
    QVERIFY(media.isValid());
    const QString clip = media.filePath(QStringLiteral("clip.mp4"));
    MediaMaker::ClipOptions clipOptions;
    clipOptions.seconds = 8;
    QString error;
    QVERIFY2(MediaMaker::makeClip(clip, clipOptions, &error), qPrintable(error));
    SampleHelper::Options options;
    options.password = Password;
    options.rootFolder = media.path();
    options.jobsFolder = media.filePath(QStringLiteral("jobs"));
    SampleHelper helper(options);
    QVERIFY(helper.start());

    TempDataRoot root;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(ChildVariable),
                       helper.baseUrl() + u'|' + QFileInfo(clip).canonicalFilePath() + u'|' + mode);
    // Our crash handler, not the sanitizer's, must see the signal.
    QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
    asan += QStringLiteral("%1handle_segv=0:handle_abort=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0")
                .arg(asan.isEmpty() ? QString() : QStringLiteral(":"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"), asan);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(120000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    // The three places the brief names all exist and were written.
    const QStringList logs = QDir(Paths::logsDir()).entryList({QStringLiteral("*.log")}, QDir::Files);
    QVERIFY2(!logs.isEmpty(), qPrintable(Paths::logsDir()));
    const QString analytics = AnalyticsLog::defaultFilePath();
    QVERIFY2(QFileInfo(analytics).size() > 0, qPrintable(analytics));
    const QStringList reports = CrashReportStore::pendingReports();
    QCOMPARE(reports.size(), 1);
    // The run really went through the helper: the helper saw the password accepted.
    bool accepted = false;
    for (const auto &request : helper.requestLog())
        accepted = accepted || (request.command == QLatin1String("movies") && request.authAccepted);
    QVERIFY(accepted);

    // It got to the end: the last analytics event of the session is there.
    QFile events(analytics);
    QVERIFY(events.open(QIODevice::ReadOnly));
    const bool finished = events.readAll().contains("secrets check played");
    QVERIFY2(finished != expectLeak, CrashReportStore::readReport(reports.first()).constData());

    const QList<Finding> findings = scanFolder(root.path(), Password);
    if (!expectLeak) {
        QVERIFY2(findings.isEmpty(), qPrintable(describe(findings)));
        return;
    }
    const QString logFile = QDir(Paths::logsDir()).filePath(logs.first());
    auto foundIn = [&](const QString &path) {
        return std::any_of(findings.cbegin(), findings.cend(), [&](const Finding &finding) {
            return finding.file == path && finding.form == QLatin1String("its MD5 digest");
        });
    };
    QVERIFY2(foundIn(logFile), qPrintable(describe(findings)));
    QVERIFY2(foundIn(reports.first()), qPrintable(describe(findings)));
}

void TestSecrets::serverListensOnLoopbackOnly()
{
    TempDataRoot root;
    ReelcastHttpServer server(Paths::documentsDir());
    QString error;
    QVERIFY2(server.start(0, &error), qPrintable(error));
    const quint16 port = server.listeningPort();

    QList<QHostAddress> bound;
    for (const Listener &listener : listeningSockets()) {
        if (listener.port == port)
            bound.append(listener.address);
    }
    QList<QHostAddress> expected{QHostAddress(QHostAddress::LocalHost)};
    if (ReelcastHttpServer::ipv6LoopbackAvailable())
        expected.append(QHostAddress(QHostAddress::LocalHostIPv6));
    QCOMPARE(bound.size(), expected.size());
    for (const QHostAddress &address : expected)
        QVERIFY2(bound.contains(address), qPrintable(address.toString()));

    // Nothing answers on this machine's other addresses.
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        if (address.isLoopback() || address.isLinkLocal())
            continue;
        QTcpSocket socket;
        socket.connectToHost(address, port);
        QVERIFY2(!socket.waitForConnected(2000), qPrintable(address.toString()));
    }
    // And loopback does.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(socket.waitForConnected(5000));
}

int main(int argc, char *argv[])
{
    if (const QByteArray clipOptions = qgetenv(ChildVariable); !clipOptions.isEmpty()) {
        QApplication app(argc, argv);
        const QStringList parts = QString::fromUtf8(clipOptions).split(u'|');
        return runChild(parts.value(0), parts.value(1), parts.value(2));
    }
    QApplication app(argc, argv);
    TestSecrets test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_Secrets.moc"
