#include "library/downloads/DownloadManager2.h"
#include "library/downloads/DownloadManager2Delegate.h"
#include "platform/NotificationCenter.h"
#include "platform/Paths.h"
#include "support/FakeClock.h"
#include "support/FakeScheduler.h"
#include "support/FileHostServer.h"
#include "support/LogCapture.h"
#include "support/RefusedPort.h"
#include "support/TempDataRoot.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QScopeGuard>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>

namespace {

class RecordingDelegate final : public DownloadManager2Delegate
{
public:
    struct Completion
    {
        QString description;
        URLError error;
    };

    void segmentCompleted(const QString &description, const URLError &error) override
    {
        if (whileTold)
            whileTold(description);
        QMutexLocker locker(&lock_);
        completions_.append({description, error});
    }
    void updateAllDownloadQueues() override { ++queueUpdates; }

    QList<Completion> completions() const
    {
        QMutexLocker locker(&lock_);
        return completions_;
    }
    int count() const { return completions().size(); }
    Completion completionFor(const QString &description) const
    {
        for (const Completion &c : completions())
            if (c.description == description)
                return c;
        return {QString(), URLError{URLError::Unknown, QStringLiteral("none")}};
    }

    std::atomic<int> queueUpdates{0};
    // Runs on the delegate queue as a completion is told, before it is recorded.
    std::function<void(const QString &description)> whileTold;

private:
    mutable QMutex lock_;
    QList<Completion> completions_;
};

std::string segmentBytes(int index, int size)
{
    std::string bytes(size_t(size), '\0');
    for (int i = 0; i < size; ++i)
        bytes[size_t(i)] = char((i * 31 + index * 7) & 0xff);
    return bytes;
}

} // namespace

// The background download manager against a real loopback server.
class tst_DownloadManager2 : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempDataRoot> root_;
    std::unique_ptr<FileHostServer> server_;
    std::unique_ptr<RecordingDelegate> delegate_;
    QString docs_;

    static DownloadManager2 &manager() { return *DownloadManager2::sharedInstance(); }

    QString url(const QString &path) const { return server_->url(QLatin1Char('/') + path).toString(); }
    // What the server answers for path: a status and body, a delay before the answer, and whether
    // the body stops after 100 bytes until the gate opens.
    void serve(const QString &path, int status, const std::string &body, int delayMs = 0, bool gated = false)
    {
        const FileHostServer::File file(QByteArray::fromStdString(body), status, true, true, {}, 0, delayMs, gated);
        server_->setFile((QLatin1Char('/') + path).toUtf8(), file);
    }

    QByteArray fileBytes(const QString &relative) const
    {
        QFile file(docs_ + QLatin1Char('/') + relative);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Every entry of a copy folder, hidden ones too.
    QStringList entries(const QString &folder) const
    {
        return QDir(docs_ + QLatin1Char('/') + folder)
            .entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

private Q_SLOTS:
    void init()
    {
        root_ = std::make_unique<TempDataRoot>();
        docs_ = Paths::documentsDir();
        QVERIFY(QDir().mkpath(docs_ + "/Alien"));
        QVERIFY(QDir().mkpath(docs_ + "/Alien 2"));
        server_ = std::make_unique<FileHostServer>();
        delegate_ = std::make_unique<RecordingDelegate>();
        DownloadManager2::setDelegate(delegate_.get());
    }

    void cleanup()
    {
        DownloadManager2::resetForTesting();
        DownloadManager2::setDelegate(nullptr);
        server_.reset();
        root_.reset();
        delegate_.reset();
    }

    void fetchesAndPlacesFiles()
    {
        const std::string big = segmentBytes(1, 3 * 1024 * 1024 + 17);
        const std::string small = segmentBytes(2, 1000);
        serve("job/stream-1.ts", 200, big);
        serve("job/stream-2.ts", 200, small);
        serve("job/stream.m3u8", 200, "#EXTM3U\nstream-1.ts\n");
        QFile old(docs_ + "/Alien/stream-2.ts");
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("an older copy") > 0);
        old.close();

        manager().downloadFrom(url("job/stream-1.ts"), "Alien/stream-1.ts");
        manager().downloadFrom(url("job/stream-2.ts"), "Alien/stream-2.ts");
        manager().downloadFrom(url("job/stream.m3u8"), "Alien/stream.m3u8");
        QTRY_COMPARE_WITH_TIMEOUT(delegate_->count(), 3, 20000);

        for (const auto &c : delegate_->completions())
            QVERIFY2(!c.error.isError(), qPrintable(c.description + ": " + c.error.description));
        QCOMPARE(fileBytes("Alien/stream-1.ts"), QByteArray::fromStdString(big));
        QCOMPARE(fileBytes("Alien/stream-2.ts"), QByteArray::fromStdString(small));
        QCOMPARE(fileBytes("Alien/stream.m3u8"), QByteArray("#EXTM3U\nstream-1.ts\n"));
        QCOMPARE(entries("Alien"), QStringList({"stream-1.ts", "stream-2.ts", "stream.m3u8"}));
        QTRY_COMPARE(manager().liveTaskCount(), 0); // an entry goes after the delegate is told

        // Fetched again once its entry has gone.
        manager().downloadFrom(url("job/stream-2.ts"), "Alien/stream-2.ts");
        QTRY_COMPARE_WITH_TIMEOUT(delegate_->count(), 4, 20000);
        QCOMPARE(server_->requestCount("/job/stream-2.ts"), 2);
    }

    void leftoversOfAnEarlierRunAreRemoved()
    {
        DownloadManager2::resetForTesting();
        const QStringList names{".stream-4.ts.Ab12Cd.part", ".stream.m3u8.x9Y8z7.part", ".keep", "stream-1.ts",
                                "notes.part"};
        for (const QString &name : names) {
            QFile file(docs_ + "/Alien 2/" + name);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("x") == 1);
        }
        QCOMPARE(manager().liveTaskCount(), 0); // waits for the start-up work
        QCOMPARE(entries("Alien 2"), QStringList({".keep", "notes.part", "stream-1.ts"}));
    }

    void duplicateRequestIsIgnored()
    {
        serve("job/stream-1.ts", 200, segmentBytes(1, 5000), 300);
        manager().downloadFrom(url("job/stream-1.ts"), "Alien/stream-1.ts");
        manager().downloadFrom(url("job/stream-1.ts"), "Alien/stream-1.ts");
        manager().downloadFrom(url("job/stream-1.ts"), "Alien 2/stream-1.ts");
        QVERIFY(manager().isFetching(url("job/stream-1.ts")));
        QTRY_COMPARE_WITH_TIMEOUT(delegate_->count(), 1, 20000);
        QTest::qWait(200); // proves that no second transfer ends
        QCOMPARE(delegate_->count(), 1);
        QCOMPARE(delegate_->completions().first().description, QStringLiteral("Alien/stream-1.ts"));
        QCOMPARE(server_->requestCount("/job/stream-1.ts"), 1);
        QVERIFY(entries("Alien 2").isEmpty());
    }

    void segmentInPlaceIsNotFetchedAgain()
    {
        serve("job/stream-1.ts", 200, segmentBytes(1, 5000));
        serve("job/stream-2.ts", 200, segmentBytes(2, 5000));
        // What a copy asks when its request is taken up, for a file that never changes once there.
        const auto unlessPresent = [this](const QString &relative) {
            return [path = docs_ + QLatin1Char('/') + relative] { return !QFileInfo::exists(path); };
        };
        manager().downloadFrom(url("job/stream-1.ts"), "Alien/stream-1.ts", unlessPresent("Alien/stream-1.ts"));
        QTRY_COMPARE_WITH_TIMEOUT(delegate_->count(), 1, 20000);
        QTRY_COMPARE(manager().liveTaskCount(), 0); // an entry goes after the delegate is told

        // Asked again by a copy that read its playlist before the file arrived: nothing is fetched.
        manager().downloadFrom(url("job/stream-1.ts"), "Alien/stream-1.ts", unlessPresent("Alien/stream-1.ts"));
        QCOMPARE(manager().liveTaskCount(), 0); // the request has been looked at
        QVERIFY(!manager().isFetching(url("job/stream-1.ts")));
        QCOMPARE(server_->requestCount("/job/stream-1.ts"), 1);

        // A file that changes (the playlist) is fetched again; a missing one is fetched.
        manager().downloadFrom(url("job/stream-1.ts"), "Alien/stream-1.ts");
        manager().downloadFrom(url("job/stream-2.ts"), "Alien/stream-2.ts", unlessPresent("Alien/stream-2.ts"));
        QTRY_COMPARE_WITH_TIMEOUT(delegate_->count(), 3, 20000);
        QCOMPARE(server_->requestCount("/job/stream-1.ts"), 2);
        QCOMPARE(fileBytes("Alien/stream-2.ts"), QByteArray::fromStdString(segmentBytes(2, 5000)));
    }

    void endIsToldBeforeTheAddressIsFree()
    {
        // A copy told that its file arrived may ask for it at once again, as one whose update read
        // its folder before the file came does: until the copy has been told, the file is still on
        // its way for the manager, and no second transfer fetches it.
        serve("job/stream.m3u8", 200, "#EXTM3U\nstream-1.ts\n");
        const QString source = url("job/stream.m3u8");
        const auto askedAgain = std::make_shared<std::atomic<int>>(0);
        delegate_->whileTold = [source, askedAgain](const QString &description) {
            if ((*askedAgain)++ == 0)
                manager().downloadFrom(source, description);
        };
        manager().downloadFrom(source, "Alien/stream.m3u8");
        QTRY_COMPARE_WITH_TIMEOUT(delegate_->count(), 1, 20000);
        QTRY_COMPARE(manager().liveTaskCount(), 0);
        QCOMPARE(server_->requestCount("/job/stream.m3u8"), 1);
        QCOMPARE(delegate_->count(), 1);
        QCOMPARE(askedAgain->load(), 1);
        QCOMPARE(fileBytes("Alien/stream.m3u8"), QByteArray("#EXTM3U\nstream-1.ts\n"));
    }

    void atMostTwoConnectionsPerHost()
    {
        const int files = 8;
        for (int i = 1; i <= files; ++i)
            serve(QStringLiteral("job/stream-%1.ts").arg(i), 200, segmentBytes(i, 20000), 150);
        for (int i = 1; i <= files; ++i)
            manager().downloadFrom(url(QStringLiteral("job/stream-%1.ts").arg(i)),
                                   QStringLiteral("Alien/stream-%1.ts").arg(i));
        QTRY_COMPARE_WITH_TIMEOUT(delegate_->count(), files, 30000);
        for (const auto &c : delegate_->completions())
            QVERIFY2(!c.error.isError(), qPrintable(c.error.description));
        QCOMPARE(server_->peakInFlight(), 2); // both connections used, never a third
        QVERIFY2(server_->peakConnections() <= 2, qPrintable(QString::number(server_->peakConnections())));
        for (int i = 1; i <= files; ++i)
            QCOMPARE(fileBytes(QStringLiteral("Alien/stream-%1.ts").arg(i)),
                     QByteArray::fromStdString(segmentBytes(i, 20000)));
    }

    void errorRepliesLeaveNoFile_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("code");
        QTest::newRow("404 with a page") << 404 << QByteArray("<html>Not found</html>") << -1011;
        QTest::newRow("500 with a page") << 500 << QByteArray("Internal error, see the log") << -1011;
        QTest::newRow("404 empty") << 404 << QByteArray() << -1011;
        QTest::newRow("500 empty") << 500 << QByteArray() << -1011;
        QTest::newRow("200 empty") << 200 << QByteArray() << 404;
    }

    void errorRepliesLeaveNoFile()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, code);
        serve("job/stream-3.ts", status, body.toStdString());
        serve("job/stream.m3u8", status, body.toStdString());
        // A copy already present is not replaced by an error page.
        QFile old(docs_ + "/Alien/stream.m3u8");
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("#EXTM3U\n") > 0);
        old.close();

        manager().downloadFrom(url("job/stream-3.ts"), "Alien/stream-3.ts");
        manager().downloadFrom(url("job/stream.m3u8"), "Alien/stream.m3u8");
        QTRY_COMPARE_WITH_TIMEOUT(delegate_->count(), 2, 20000);
        for (const auto &c : delegate_->completions())
            QCOMPARE(c.error.code, code);
        if (code == 404)
            QCOMPARE(delegate_->completions().first().error.description, QStringLiteral("Quellmoor-NoData"));
        QCOMPARE(entries("Alien"), QStringList({"stream.m3u8"}));
        QCOMPARE(fileBytes("Alien/stream.m3u8"), QByteArray("#EXTM3U\n"));
        QTRY_COMPARE(manager().liveTaskCount(), 0); // an entry goes after the delegate is told
    }

    void fileThatCannotBePlacedIsAFailure()
    {
        serve("job/stream-1.ts", 200, segmentBytes(1, 4000));
        manager().downloadFrom(url("job/stream-1.ts"), "Deleted copy/stream-1.ts");
        QTRY_COMPARE_WITH_TIMEOUT(delegate_->count(), 1, 20000);
        QVERIFY(delegate_->completions().first().error.isError());
        QVERIFY(!QFileInfo::exists(docs_ + "/Deleted copy")); // never made for a copy that went away

        QTRY_COMPARE(manager().liveTaskCount(), 0); // an entry goes after the delegate is told

        // The rename into place fails: a folder stands where the file should go.
        QVERIFY(QDir().mkpath(docs_ + "/Alien/stream-1.ts/inside"));
        manager().downloadFrom(url("job/stream-1.ts"), "Alien/stream-1.ts");
        QTRY_COMPARE_WITH_TIMEOUT(delegate_->count(), 2, 20000);
        QCOMPARE(delegate_->completions().last().error.code, DownloadManager2::CannotMoveFile);
        QCOMPARE(entries("Alien"), QStringList()); // no temporary left beside it
        QVERIFY(QFileInfo(docs_ + "/Alien/stream-1.ts").isDir());
        QTRY_COMPARE(manager().liveTaskCount(), 0); // an entry goes after the delegate is told
    }

    void unsafeOrBadRequestsAreRefused_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("destination");
        QTest::newRow("parent folder") << "job/stream-1.ts" << "../outside.ts";
        QTest::newRow("parent in the middle") << "job/stream-1.ts" << "Alien/../../outside.ts";
        QTest::newRow("absolute") << "job/stream-1.ts" << "/tmp/outside.ts";
        QTest::newRow("no folder") << "job/stream-1.ts" << "stream-1.ts";
        QTest::newRow("not http") << "file:///etc/passwd" << "Alien/passwd";
        QTest::newRow("no address") << "" << "Alien/stream-1.ts";
    }

    void unsafeOrBadRequestsAreRefused()
    {
        QFETCH(QString, source);
        QFETCH(QString, destination);
        serve("job/stream-1.ts", 200, segmentBytes(1, 4000));
        LogCapture log;
        const QString address = source.startsWith("job/") ? url(source) : source;
        manager().downloadFrom(address, destination);
        QCOMPARE(manager().liveTaskCount(), 0);
        QTest::qWait(100); // proves that no request goes out
        QCOMPARE(server_->requests.size(), 0);
        QCOMPARE(delegate_->count(), 0);
        QVERIFY(!log.errors().isEmpty());
        QVERIFY(entries("Alien").isEmpty());
    }

    void cancelAffectsOnlyThatFolder()
    {
        const std::string alien = segmentBytes(1, 50000), alien2 = segmentBytes(2, 50000);
        serve("a/stream-1.ts", 200, alien, 0, true);
        serve("b/stream-1.ts", 200, alien2, 0, true);
        manager().downloadFrom(url("a/stream-1.ts"), "Alien/stream-1.ts");
        manager().downloadFrom(url("b/stream-1.ts"), "Alien 2/stream-1.ts");
        QTRY_COMPARE_WITH_TIMEOUT(server_->gatedWaiting(), 2, 20000);

        LogCapture log;
        manager().cancelTasksCopyingTo("Alien");
        QTRY_COMPARE_WITH_TIMEOUT(delegate_->count(), 1, 20000);
        QCOMPARE(delegate_->completions().first().description, QStringLiteral("Alien/stream-1.ts"));
        QCOMPARE(delegate_->completions().first().error.code, int(URLError::Cancelled));
        QVERIFY(log.contains("cancelling :" + url("a/stream-1.ts")));
        QVERIFY(!manager().isFetching(url("a/stream-1.ts")));
        QVERIFY(manager().isFetching(url("b/stream-1.ts")));

        server_->openGate();
        QTRY_COMPARE_WITH_TIMEOUT(delegate_->count(), 2, 20000);
        QCOMPARE(delegate_->completionFor("Alien 2/stream-1.ts").error.code, 0);
        QCOMPARE(fileBytes("Alien 2/stream-1.ts"), QByteArray::fromStdString(alien2));
        QVERIFY(entries("Alien").isEmpty()); // no file, no temporary left
        QCOMPARE(entries("Alien 2"), QStringList({"stream-1.ts"}));
    }

    void cancelBeforeTheTransferStarts()
    {
        // The reply is held back until every cancellation has been handled, so that a transfer which
        // started before its cancellation cannot finish first and leave a file legitimately.
        serve("a/stream-1.ts", 200, segmentBytes(1, 5000), 0, true);
        for (int i = 0; i < 20; ++i) {
            manager().downloadFrom(url("a/stream-1.ts"), "Alien/stream-1.ts");
            manager().cancelTasksCopyingTo("Alien");
        }
        QCOMPARE(manager().liveTaskCount(), 0);
        bool ended = false;
        manager().setCompletionHandler([&ended] { ended = true; });
        QTRY_VERIFY_WITH_TIMEOUT(ended, 20000);
        server_->openGate();
        QTest::qWait(300); // proves that no file appears
        QVERIFY(!QFileInfo::exists(docs_ + "/Alien/stream-1.ts"));
        for (const auto &c : delegate_->completions())
            QCOMPARE(c.error.code, int(URLError::Cancelled));
        QVERIFY(entries("Alien").isEmpty());
    }

    void resetCancelsEverythingAndAsksTheCopies()
    {
        serve("a/stream-1.ts", 200, segmentBytes(1, 5000), 0, true);
        serve("b/stream-1.ts", 200, segmentBytes(2, 5000), 0, true);
        manager().downloadFrom(url("a/stream-1.ts"), "Alien/stream-1.ts");
        manager().downloadFrom(url("b/stream-1.ts"), "Alien 2/stream-1.ts");
        QTRY_COMPARE_WITH_TIMEOUT(server_->gatedWaiting(), 2, 20000);

        manager().resetAllDownloads();
        QTRY_COMPARE_WITH_TIMEOUT(delegate_->count(), 2, 20000);
        for (const auto &c : delegate_->completions())
            QCOMPARE(c.error.code, int(URLError::Cancelled));
        QTRY_COMPARE(delegate_->queueUpdates.load(), 1);
        QTRY_COMPARE(manager().liveTaskCount(), 0);
        QVERIFY(entries("Alien").isEmpty() && entries("Alien 2").isEmpty());

        // The manager works on afterwards.
        server_->openGate();
        serve("a/stream-1.ts", 200, segmentBytes(1, 5000));
        manager().downloadFrom(url("a/stream-1.ts"), "Alien/stream-1.ts");
        QTRY_COMPARE_WITH_TIMEOUT(delegate_->count(), 3, 20000);
        QCOMPARE(fileBytes("Alien/stream-1.ts"), QByteArray::fromStdString(segmentBytes(1, 5000)));
    }

    void droppedMidTransferLeavesNothing()
    {
        serve("a/stream-1.ts", 200, segmentBytes(1, 5000), 0, true);
        manager().downloadFrom(url("a/stream-1.ts"), "Alien/stream-1.ts");
        QTRY_VERIFY_WITH_TIMEOUT(entries("Alien").size() == 1, 20000); // the temporary file
        DownloadManager2::resetForTesting();
        QVERIFY(entries("Alien").isEmpty());
        server_->openGate();
        QTest::qWait(200); // proves that no report follows
        QCOMPARE(delegate_->count(), 0); // ended without a report
    }

    void completionHandlerRunsWhenTransfersHaveEnded()
    {
        serve("a/stream-1.ts", 200, segmentBytes(1, 5000), 0, true);
        manager().downloadFrom(url("a/stream-1.ts"), "Alien/stream-1.ts");
        QTRY_COMPARE_WITH_TIMEOUT(server_->gatedWaiting(), 1, 20000);
        bool called = false;
        manager().setCompletionHandler([&called] { called = true; });
        QTest::qWait(200); // proves that it is not called while the transfer is under way
        QVERIFY(!called);
        server_->openGate();
        QTRY_VERIFY_WITH_TIMEOUT(called, 20000);
        QCOMPARE(delegate_->count(), 1);

        bool again = false;
        manager().setCompletionHandler([&again] { again = true; }); // nothing under way: at once
        QTRY_VERIFY(again);
    }

    void stalledTransferTimesOut_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("a segment") << 200;
        QTest::newRow("an error page") << 500;
    }

    void stalledTransferTimesOut()
    {
        QFETCH(int, status);
        FakeClock clock;
        FakeScheduler scheduler(clock);
        serve("a/stream-1.ts", status, segmentBytes(1, 5000), 0, true);
        manager().downloadFrom(url("a/stream-1.ts"), "Alien/stream-1.ts");
        if (status == 200) // the first bytes have reached the temporary file
            QTRY_VERIFY_WITH_TIMEOUT(entries("Alien").size() == 1 && entries("Alien").first().startsWith('.'), 20000);
        else
            QTRY_COMPARE_WITH_TIMEOUT(server_->gatedWaiting(), 1, 20000);

        scheduler.advance(59000);
        QTest::qWait(200); // proves that nothing times out before its time
        QCOMPARE(delegate_->count(), 0);
        scheduler.advance(1000);
        QTRY_COMPARE_WITH_TIMEOUT(delegate_->count(), 1, 20000);
        const URLError error = delegate_->completions().first().error;
        if (status == 200)
            QCOMPARE(error.code, int(URLError::TimedOut));
        else
            QVERIFY(error.code == DownloadManager2Session::BadServerResponse || error.code == URLError::TimedOut);
        QVERIFY(entries("Alien").isEmpty());
        QTRY_COMPARE(manager().liveTaskCount(), 0); // an entry goes after the delegate is told
        DownloadManager2::resetForTesting(); // before the fake scheduler goes
    }

    void takenDownWhileCopiesAskFromTheirQueues()
    {
        // Copies ask for files from their queue threads while the manager is taken down and made
        // again (as at the end of the program, or between two fuzz inputs): each request meets a
        // whole manager, and no watchdog outlives the manager it watches for.
        FakeClock clock;
        FakeScheduler scheduler(clock);
        // The requests go where nothing listens and fail at once. A port let go again may be
        // handed to any other program that listens, and requests there wait on what it does.
        const RefusedPort refused;
        QVERIFY(refused.isHeld());
        const QString nowhere = refused.url(QStringLiteral("/gone/")).toString();
        // Each round lets the askers make a fixed number of requests and takes the manager down
        // once a quarter of them are made, while the rest come. Asking without a bound, they would
        // give each manager all they can ask while the one before is taken down, and each
        // take-down would outlast the one before.
        constexpr int Askers = 4;
        constexpr int Rounds = 50;
        constexpr int RequestsPerRound = 40;
        QSemaphore allowed;
        std::atomic<bool> asking{true};
        std::atomic<int> asked{0};
        std::atomic<int> named{0};
        QThreadPool askers;
        askers.setMaxThreadCount(Askers);
        for (int thread = 0; thread < Askers; ++thread) {
            askers.start([&nowhere, &allowed, &asking, &asked, &named] {
                for (;;) {
                    allowed.acquire();
                    if (!asking.load())
                        return;
                    const QString name = QStringLiteral("%1.ts").arg(named++);
                    DownloadManager2::withShared([&](DownloadManager2 &manager) {
                        manager.downloadFrom(nowhere + name, "Alien/" + name);
                    });
                    ++asked;
                }
            });
        }
        const auto endAsking = [&asking, &allowed, &askers] {
            if (asking.exchange(false))
                allowed.release(Askers);
            askers.waitForDone();
        };
        const auto endAskingOnFailure = qScopeGuard(endAsking); // before the pool waits for them
        const auto askedReaches = [&asked](int count) {
            const QDeadlineTimer deadline(60000);
            while (asked.load() < count && !deadline.hasExpired())
                QThread::yieldCurrentThread();
            return asked.load() >= count;
        };
        for (int round = 0; round < Rounds; ++round) {
            const int before = round * RequestsPerRound;
            allowed.release(RequestsPerRound);
            QVERIFY2(askedReaches(before + RequestsPerRound / 4), qPrintable(QString::number(asked.load())));
            DownloadManager2::resetForTesting();
            QCoreApplication::processEvents();
            QVERIFY2(askedReaches(before + RequestsPerRound), qPrintable(QString::number(asked.load())));
        }
        endAsking();
        DownloadManager2::resetForTesting();
        // Past every transfer's time limit: what is left would be a watchdog of a manager gone.
        scheduler.advance(3600 * 1000);
        QCOMPARE(scheduler.pendingCount(), 0);
    }

    void watchdogClearsAfterInactivity()
    {
        FakeClock clock;
        FakeScheduler scheduler(clock);
        DownloadManager2Session::Configuration slow;
        slow.timeoutIntervalForRequestMs = 3600 * 1000;
        DownloadManager2::setSessionConfigurationForTesting(slow);
        serve("a/stream-1.ts", 200, segmentBytes(1, 5000));
        serve("b/stream-1.ts", 200, segmentBytes(2, 5000), 0, true);
        manager().downloadFrom(url("a/stream-1.ts"), "Alien/stream-1.ts");
        manager().downloadFrom(url("b/stream-1.ts"), "Alien 2/stream-1.ts");
        QTRY_COMPARE_WITH_TIMEOUT(delegate_->count(), 1, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(server_->gatedWaiting(), 1, 20000);

        // Coming to the front starts the measure afresh.
        scheduler.advance(100000);
        NotificationCenter::defaultCenter().post("UIApplicationDidBecomeActiveNotification");
        QTest::qWait(50); // proves, with the next lines, that no queue update comes of it
        scheduler.advance(100000);
        QCOMPARE(delegate_->queueUpdates.load(), 0);

        // Activity again, then 120 s of silence.
        serve("a/stream-2.ts", 200, segmentBytes(3, 5000));
        manager().downloadFrom(url("a/stream-2.ts"), "Alien/stream-2.ts");
        QTRY_COMPARE_WITH_TIMEOUT(delegate_->count(), 2, 20000);
        const int timers = scheduler.pendingCount();
        LogCapture log;
        scheduler.advance(120000);
        QCOMPARE(delegate_->queueUpdates.load(), 0);
        scheduler.advance(10000);
        QTRY_COMPARE(delegate_->queueUpdates.load(), 1);
        QVERIFY(log.contains("120 seconds since last activity - time to clear the history."));
        QTRY_COMPARE(scheduler.pendingCount(), timers - 1); // the watchdog stopped
        // A transfer still under way stays known: asking again does not fetch it twice.
        manager().downloadFrom(url("b/stream-1.ts"), "Alien 2/stream-1.ts");
        QCOMPARE(manager().liveTaskCount(), 1);
        QCOMPARE(scheduler.pendingCount(), timers); // the next request starts a new watchdog
        server_->openGate();
        QTRY_COMPARE_WITH_TIMEOUT(delegate_->count(), 3, 20000);
        QCOMPARE(server_->requestCount("/b/stream-1.ts"), 1);
        DownloadManager2::resetForTesting();
    }
};

QTEST_GUILESS_MAIN(tst_DownloadManager2)
#include "tst_DownloadManager2.moc"
