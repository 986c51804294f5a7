// A copy whose files cannot be written, against the real sample helper on loopback and real files:
// a disk that fills up (a small tmpfs in the test's own mount namespace), one that turns read-only,
// and a folder that refuses new files. The row says why the copy stands still while it tries again
// every 10 s, asking for one file each time, nothing copied so far is lost or spoilt, and the copy
// goes on by itself once its files fit again. Time runs on the fake clock; the transfers are real.
#include "fixtures/MediaMaker.h"
#include "fixtures/SampleHelper.h"
#include "helperlink/CentralAccessFactory.h"
#include "helperlink/Remote.h"
#include "library/controller/MovieController.h"
#include "library/downloads/DownloadManager2.h"
#include "library/downloads/DownloadManager2Delegate.h"
#include "library/downloads/DownloadManager2Session.h"
#include "library/downloads/DownloadMovie2.h"
#include "library/movies/RemoteMovie.h"
#include "platform/Paths.h"
#include "support/LogCapture.h"
#include "support/PrivateTmpfs.h"
#include "support/SettledCopies.h"
#include "support/ReadOnlyFolder.h"
#include "support/SyncedStoresFixture.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <algorithm>
#include <chrono>
#include <memory>
#include <sys/mount.h>

using namespace std::chrono_literals;

namespace
{

const QString NoSpace = QStringLiteral("Not enough space on this computer");
const QString Unwritable = QStringLiteral("The copy cannot be written to its folder");
const QString Downloading = QStringLiteral("Downloading");
const QString ReadyToPlay = QStringLiteral("Ready to play. Tap to begin.");
// The helper's movie: 12 segments of 1 s at 1 Mbit/s, about 1.6 MB.
constexpr int MovieSeconds = 12;
constexpr qint64 SegmentBytes = 125000;
// A long movie of small files: 200 segments of 2 s of a tiny picture.
constexpr int LongMovieSeconds = 400;
constexpr int LongMovieSegments = 200;
constexpr qint64 PageBytes = 4096;

// Hands every finished file to the one copy under test, as the movie controller does.
class RoutingDelegate final : public DownloadManager2Delegate
{
public:
    void segmentCompleted(const QString &description, const URLError &error) override
    {
        std::shared_ptr<DownloadMovie2> copy;
        {
            QMutexLocker lock(&mutex);
            copy = target.lock();
            if (error.code == DownloadManager2Session::CannotCreateFile ||
                error.code == DownloadManager2Session::CannotWriteToFile)
                ++refusedWrites;
        }
        if (copy && description.startsWith(copy->folderName() + QLatin1Char('/')))
            copy->segment(description, error);
    }
    void updateAllDownloadQueues() override {}

    int refused()
    {
        QMutexLocker lock(&mutex);
        return refusedWrites;
    }

    QMutex mutex;
    std::weak_ptr<DownloadMovie2> target;
    int refusedWrites = 0;
};

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList segmentsIn(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("stream-*.ts")}, QDir::Files, QDir::Name);
}

// What the files of a folder take on a tmpfs, which gives each file whole pages.
qint64 pagesBytes(const QString &folder)
{
    qint64 total = 0;
    for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files))
        total += (file.size() + PageBytes - 1) / PageBytes * PageBytes;
    return total;
}

QStringList partFilesIn(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden);
}

QString secondsText(const QList<int> &seconds)
{
    QStringList texts;
    for (const int second : seconds)
        texts.append(QString::number(second));
    return QStringLiteral("asked again at %1 s").arg(texts.join(QLatin1Char(' ')));
}

} // namespace

class TestSegmentCopyUnwritable : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void unwritableCopySaysSoAndGoesOnByItself_data();
    void unwritableCopySaysSoAndGoesOnByItself();
    void retryOfALongMovieAsksForOneFile_data();
    void retryOfALongMovieAsksForOneFile();

private:
    QString jobFolder(const QString &name = QStringLiteral("Film")) const
    {
        return helper_->jobsFolder() + QLatin1Char('/') + name;
    }
    QString copyFolder() const { return copy_->path(); }
    int hlsRequests() const { return helper_->requestCount(QStringLiteral("hls")); }
    // How often each file was asked of the helper since its log was last cleared.
    QHash<QString, int> hlsRequestsByFile() const;
    void makeCopy(const QString &name = QStringLiteral("Film"), int seconds = MovieSeconds, int seglen = 1);
    // Lets the copy's updates, transfers and main-thread posts run, without moving the fake
    // clock, until nothing it asked for is on its way; false when something stays on its way.
    bool settle();
    // One second on the fake clock, and what falls due in it run to its end.
    bool tick();
    // Every file in the copy folder is whole: the state file as made, the playlist and every
    // segment byte for byte the helper's, nothing half-written.
    void checkNothingSpoilt(const QByteArray &state);

    QTemporaryDir jobs_;
    std::unique_ptr<SyncedStoresFixture> stores_;
    std::unique_ptr<SampleHelper> helper_;
    std::shared_ptr<Remote> remote_;
    RoutingDelegate delegate_;
    std::shared_ptr<DownloadMovie2> copy_;
};

void TestSegmentCopyUnwritable::initTestCase()
{
    QVERIFY(jobs_.isValid());
    QString error;
    QVERIFY2(MediaMaker::makeConstantRateHls(jobs_.filePath(QStringLiteral("Film")), MovieSeconds, 1, 1, &error),
             qPrintable(error));
    QCOMPARE(segmentsIn(jobs_.filePath(QStringLiteral("Film"))).size(), MovieSeconds);
    const QString longJob = jobs_.filePath(QStringLiteral("Long"));
    QVERIFY2(MediaMaker::makeHls(longJob, QStringLiteral("stream-"), LongMovieSeconds, 64, 36, &error),
             qPrintable(error));
    QVERIFY(QFile::rename(longJob + QStringLiteral("/stream-.m3u8"), longJob + QStringLiteral("/stream.m3u8")));
    QCOMPARE(segmentsIn(longJob).size(), LongMovieSegments);
}

void TestSegmentCopyUnwritable::init()
{
    stores_ = std::make_unique<SyncedStoresFixture>();
    CentralAccessFactory::resetForTesting();
    SampleHelper::Options options;
    options.rootFolder = jobs_.path();
    options.jobsFolder = jobs_.path();
    helper_ = std::make_unique<SampleHelper>(options);
    QVERIFY(helper_->start());
    remote_ = std::make_shared<Remote>();
    remote_->setHost(helper_->baseUrl());
    QVERIFY(Paths::ensureDir(MovieController::localMovieFolder()));
    DownloadManager2::setDelegate(&delegate_);
}

void TestSegmentCopyUnwritable::cleanup()
{
    copy_.reset();
    QVERIFY(QThreadPool::globalInstance()->waitForDone(60000));
    DownloadManager2::setDelegate(nullptr);
    DownloadManager2::resetForTesting();
    MovieController::resetForTesting();
    QCoreApplication::sendPostedEvents();
    remote_.reset();
    helper_.reset();
    CentralAccessFactory::resetForTesting();
    stores_.reset();
    delegate_.refusedWrites = 0;
}

QHash<QString, int> TestSegmentCopyUnwritable::hlsRequestsByFile() const
{
    QHash<QString, int> counts;
    for (const SampleHelper::LoggedRequest &request : helper_->requestLog())
        if (request.command == QLatin1String("hls"))
            ++counts[request.target.section(QLatin1Char('/'), -1)];
    return counts;
}

void TestSegmentCopyUnwritable::makeCopy(const QString &name, int seconds, int seglen)
{
    const QVariantMap params{{QStringLiteral("name"), name},
                             {QStringLiteral("serverid"), QStringLiteral("job12")},
                             {QStringLiteral("seglen"), QString::number(seglen)},
                             {QStringLiteral("movieinfo"), QVariantMap{{QStringLiteral("duration"), seconds}}}};
    RemoteMovie movie(QVariantMap{{QStringLiteral("name"), name},
                                  {QStringLiteral("status"), QStringLiteral("complete")},
                                  {QStringLiteral("params"), params}},
                      remote_.get());
    copy_ = DownloadMovie2::movieWithRemoteMovie(movie);
    QVERIFY(copy_);
    delegate_.target = copy_;
}

bool TestSegmentCopyUnwritable::settle()
{
    return SettledCopies::wait();
}

bool TestSegmentCopyUnwritable::tick()
{
    stores_->scheduler.advance(1000);
    return settle();
}

void TestSegmentCopyUnwritable::checkNothingSpoilt(const QByteArray &state)
{
    QCOMPARE(readFile(copy_->downloaderSettingsPath()), state);
    QVERIFY(DownloadMovie2::downloaderFromFile(copy_->downloaderSettingsPath()));
    if (QFile::exists(copyFolder() + QStringLiteral("/stream.m3u8")))
        QCOMPARE(readFile(copyFolder() + QStringLiteral("/stream.m3u8")),
                 readFile(jobFolder() + QStringLiteral("/stream.m3u8")));
    for (const QString &name : segmentsIn(copyFolder()))
        QCOMPARE(readFile(copyFolder() + QLatin1Char('/') + name), readFile(jobFolder() + QLatin1Char('/') + name));
    QCOMPARE(partFilesIn(copyFolder()), QStringList());
    // A size the list asks for meanwhile is written whole or not at all.
    const QByteArray size = readFile(copyFolder() + QStringLiteral("/cachedSize"));
    bool number = true;
    if (!size.isEmpty())
        size.toULongLong(&number);
    QVERIFY2(number, size.constData());
}

void TestSegmentCopyUnwritable::unwritableCopySaysSoAndGoesOnByItself_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("details");
    QTest::newRow("full disk") << "full" << NoSpace;
    QTest::newRow("read-only disk") << "readOnly" << Unwritable;
    QTest::newRow("folder refusing files") << "refusing" << Unwritable;
}

void TestSegmentCopyUnwritable::unwritableCopySaysSoAndGoesOnByItself()
{
    QFETCH(QString, kind);
    QFETCH(QString, details);
    const QString folder = MovieController::localMovieFolder();
    const qint64 movieBytes = PrivateTmpfs::folderBytes(jobFolder());

    // The local movie folder on a tmpfs with room for the copy and a little more; a filler
    // leaves the copy room for about two thirds of the movie.
    std::unique_ptr<PrivateTmpfs> disk;
    if (kind != QLatin1String("refusing")) {
        disk = std::make_unique<PrivateTmpfs>(folder, movieBytes + 512 * 1024);
        if (!disk->active())
            QSKIP(qPrintable(disk->why()));
    }
    const QString filler = folder + QStringLiteral("/filler");
    if (kind == QLatin1String("full")) {
        PrivateTmpfs::fill(filler, disk->freeBytes() - movieBytes * 2 / 3);
        QVERIFY2(disk->freeBytes() > 2 * SegmentBytes && disk->freeBytes() < movieBytes, "the movie must not fit");
    }
    makeCopy();
    const QByteArray state = readFile(copy_->downloaderSettingsPath());
    QVERIFY(!state.isEmpty());
    std::unique_ptr<ReadOnlyFolder> refusing;
    if (kind == QLatin1String("readOnly")) {
        QCOMPARE(::mount(nullptr, QFile::encodeName(folder).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    } else if (kind == QLatin1String("refusing")) {
        refusing = std::make_unique<ReadOnlyFolder>(copyFolder());
        if (!refusing->active())
            QSKIP("cannot make a folder read-only here");
    }

    // The copy runs until its files cannot be written. Two files are on their way at once: one
    // refused may free the room the other needs, whose arrival then says there is room again.
    // Only what the copy says once nothing is on its way counts.
    LogCapture log;
    copy_->restartDownload();
    QVERIFY(settle());
    for (int i = 0; i < 30 && copy_->details() != details; ++i)
        QVERIFY(tick());
    QVERIFY(delegate_.refused() > 0);
    QCOMPARE(copy_->details(), details);
    if (kind == QLatin1String("full")) {
        // What room the copy left is taken too: no segment squeezes in between the retries.
        PrivateTmpfs::fill(filler + QStringLiteral("-rest"), disk->freeBytes());
        QVERIFY(disk->freeBytes() < SegmentBytes / 2);
        QVERIFY2(int(segmentsIn(copyFolder()).size()) >= 2, "the disk filled up before the copy began");
    }
    const int fetched = int(segmentsIn(copyFolder()).size());
    QVERIFY2(fetched < MovieSeconds, "the whole movie was written");

    // The row says why it stands still, as long as it does, also past the minute after which the
    // helper's failures turn into the error row; it tries again every 10 s, not every second.
    QList<int> retries;
    for (int second = 1; second <= 80; ++second) {
        const int asked = hlsRequests();
        QVERIFY(tick());
        if (hlsRequests() > asked)
            retries.append(second);
        QCOMPARE(copy_->details(), details);
        QCOMPARE(copy_->status(), 3);
    }
    QVERIFY2(retries.size() >= 7, qPrintable(secondsText(retries)));
    for (qsizetype i = 1; i < retries.size(); ++i)
        QVERIFY2(retries.at(i) - retries.at(i - 1) == 10, qPrintable(secondsText(retries)));
    QVERIFY(log.contains(QStringLiteral("error noted - try again in 10 seconds")));
    // The progress strip still tells what is there.
    QVERIFY(copy_->showsProgress());
    QCOMPARE(copy_->progressMessage(),
             fetched == 0 ? QStringLiteral("Preparing")
                          : QStringLiteral("Downloaded - 00:%1").arg(fetched, 2, 10, QLatin1Char('0')));
    QCOMPARE(int(segmentsIn(copyFolder()).size()), fetched);
    copy_->size(); // as the list asks for it, on a disk that takes nothing
    checkNothingSpoilt(state);
    if (QTest::currentTestFailed())
        return;

    // Room again: the next retry goes on by itself, and the row shows the copy's progress while the
    // rest arrives (slowly, so that it is seen on its way).
    helper_->setDelay(QStringLiteral("hls"), 1000ms);
    if (kind == QLatin1String("full"))
        QVERIFY(QFile::remove(filler) && QFile::remove(filler + QStringLiteral("-rest")));
    else if (kind == QLatin1String("readOnly"))
        QCOMPARE(::mount(nullptr, QFile::encodeName(folder).constData(), nullptr, MS_REMOUNT, nullptr), 0);
    else
        refusing.reset();
    const int asked = hlsRequests();
    // After each second, until the retry's request reaches the helper or nothing is on its way.
    for (int i = 0; i < 10 && hlsRequests() == asked; ++i) {
        stores_->scheduler.advance(1000);
        QVERIFY(QTest::qWaitFor([&] { return hlsRequests() > asked || SettledCopies::quiet(); }, 60000));
    }
    QVERIFY(hlsRequests() > asked);
    QTRY_VERIFY_WITH_TIMEOUT(copy_->details() != details, 30000);
    QVERIFY2(!copy_->isComplete(), "the copy ended before its row was seen");
    const QString progressing = copy_->details();
    QVERIFY2(progressing == Downloading || progressing == ReadyToPlay, qPrintable(progressing));
    helper_->setDelay(QStringLiteral("hls"), 0ms);
    for (int i = 0; i < 30 && !copy_->isComplete(); ++i)
        QVERIFY(tick());
    QVERIFY(copy_->isComplete());
    QCOMPARE(segmentsIn(copyFolder()), segmentsIn(jobFolder()));
    for (const QString &name : segmentsIn(jobFolder()))
        QCOMPARE(readFile(copyFolder() + QLatin1Char('/') + name), readFile(jobFolder() + QLatin1Char('/') + name));
    QCOMPARE(readFile(copyFolder() + QStringLiteral("/stream.m3u8")),
             readFile(jobFolder() + QStringLiteral("/stream.m3u8")));
    QCOMPARE(partFilesIn(copyFolder()), QStringList());
    QVERIFY(!QFile::exists(copy_->downloaderSettingsPath()));
}

void TestSegmentCopyUnwritable::retryOfALongMovieAsksForOneFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("details");
    QTest::newRow("full disk") << "full" << NoSpace;
    QTest::newRow("read-only disk") << "readOnly" << Unwritable;
}

void TestSegmentCopyUnwritable::retryOfALongMovieAsksForOneFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, details);
    const QString folder = MovieController::localMovieFolder();
    const QString job = jobFolder(QStringLiteral("Long"));
    // Room for the whole copy, page by page, and its small files.
    PrivateTmpfs disk(folder, pagesBytes(job) + 512 * 1024);
    if (!disk.active())
        QSKIP(qPrintable(disk.why()));
    makeCopy(QStringLiteral("Long"), LongMovieSeconds, 2);
    // The copy has its playlist, fetched before its files stopped fitting, and none of its segments.
    QVERIFY(QFile::copy(job + QStringLiteral("/stream.m3u8"), copyFolder() + QStringLiteral("/stream.m3u8")));
    const QString filler = folder + QStringLiteral("/filler");
    if (kind == QLatin1String("full")) {
        PrivateTmpfs::fill(filler, disk.freeBytes());
        QCOMPARE(disk.freeBytes(), qint64(0));
    } else {
        QCOMPARE(::mount(nullptr, QFile::encodeName(folder).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    }

    // The first update after the restart asks for every missing file; the copy learns that they
    // cannot be written.
    copy_->restartDownload();
    QVERIFY(settle());
    QCOMPARE(copy_->details(), details);
    QCOMPARE(segmentsIn(copyFolder()), QStringList());

    // Each retry asks for one file.
    QList<int> perRetry;
    for (int second = 1; second <= 60 && perRetry.size() < 3; ++second) {
        const int asked = hlsRequests();
        QVERIFY(tick());
        if (hlsRequests() > asked)
            perRetry.append(hlsRequests() - asked);
        QCOMPARE(copy_->details(), details);
    }
    QCOMPARE(perRetry, QList<int>({1, 1, 1}));

    // Room again: the next retry's file is written and every other missing file is asked for,
    // each once, and arrives whole.
    helper_->clearRequestLog();
    if (kind == QLatin1String("full"))
        QVERIFY(QFile::remove(filler));
    else
        QCOMPARE(::mount(nullptr, QFile::encodeName(folder).constData(), nullptr, MS_REMOUNT, nullptr), 0);
    for (int i = 0; i < 30 && !copy_->isComplete(); ++i)
        QVERIFY(tick());
    QVERIFY(copy_->isComplete());
    const QStringList segments = segmentsIn(job);
    QCOMPARE(segmentsIn(copyFolder()), segments);
    const QHash<QString, int> asked = hlsRequestsByFile();
    QCOMPARE(asked.size(), LongMovieSegments);
    for (const QString &name : segments) {
        QVERIFY2(asked.value(name) == 1,
                 qPrintable(QStringLiteral("%1 asked %2 times").arg(name).arg(asked.value(name))));
        QCOMPARE(readFile(copyFolder() + QLatin1Char('/') + name), readFile(job + QLatin1Char('/') + name));
    }
    QCOMPARE(readFile(copyFolder() + QStringLiteral("/stream.m3u8")), readFile(job + QStringLiteral("/stream.m3u8")));
    QCOMPARE(partFilesIn(copyFolder()), QStringList());
}

int main(int argc, char **argv)
{
    // Before any thread starts: every thread of the test must see the tmpfs.
    PrivateTmpfs::enterOwnMountNamespace();
    QCoreApplication app(argc, argv);
    TestSegmentCopyUnwritable test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_SegmentCopyUnwritable.moc"
