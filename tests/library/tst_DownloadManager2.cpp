#include "library/downloads/DownloadManager2.h"
#include "library/downloads/DownloadManager2Delegate.h"
#include "platform/NotificationCenter.h"
#include "platform/Paths.h"
#include "support/FakeClock.h"
#include "support/FakeScheduler.h"
#include "support/LogCapture.h"
#include "support/TempDataRoot.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QtTest>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// A loopback HTTP server whose replies the test sets per path. It counts the connections open at
// once (each connection runs on one pool thread from accept to close) and the requests in flight.
// A gated path answers only when the test opens the gate, after sending its headers and a first
// chunk.
class FileServer
{
public:
    struct Reply
    {
        int status = 200;
        std::string body;
        int delayMs = 0;
        bool gated = false;
    };

    FileServer()
    {
        server_.new_task_queue = [this] { return new CountingQueue(*this); };
        server_.set_keep_alive_max_count(1000);
        server_.Get(R"(/(.*))", [this](const httplib::Request &request, httplib::Response &response) {
            serve(request, response);
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    ~FileServer()
    {
        openGate();
        server_.stop();
        thread_.join();
    }

    QString url(const QString &path) const { return QStringLiteral("http://127.0.0.1:%1/%2").arg(port_).arg(path); }

    void set(const std::string &path, const Reply &reply)
    {
        std::lock_guard<std::mutex> locker(lock_);
        replies_[path] = reply;
    }

    int requestCount(const std::string &path) const
    {
        std::lock_guard<std::mutex> locker(lock_);
        const auto it = requests_.find(path);
        return it == requests_.end() ? 0 : it->second;
    }
    int totalRequests() const
    {
        std::lock_guard<std::mutex> locker(lock_);
        int total = 0;
        for (const auto &[path, count] : requests_)
            total += count;
        return total;
    }
    int gatedWaiting() const { return gatedWaiting_.load(); }
    int peakConnections() const { return peakConnections_.load(); }
    int peakInFlight() const { return peakInFlight_.load(); }

    void openGate()
    {
        std::lock_guard<std::mutex> locker(lock_);
        gateOpen_ = true;
        gate_.notify_all();
    }

private:
    class CountingQueue final : public httplib::TaskQueue
    {
    public:
        explicit CountingQueue(FileServer &owner)
            : owner_(owner)
            , pool_(16)
        {
        }
        void enqueue(std::function<void()> connection) override
        {
            pool_.enqueue([this, connection = std::move(connection)] {
                raisePeak(owner_.peakConnections_, ++owner_.openConnections_);
                connection();
                --owner_.openConnections_;
            });
        }
        void shutdown() override { pool_.shutdown(); }

    private:
        FileServer &owner_;
        httplib::ThreadPool pool_;
    };

    static void raisePeak(std::atomic<int> &peak, int value)
    {
        int seen = peak.load();
        while (value > seen && !peak.compare_exchange_weak(seen, value)) {
        }
    }

    void serve(const httplib::Request &request, httplib::Response &response)
    {
        const std::string path = request.path.substr(1);
        Reply reply;
        {
            std::lock_guard<std::mutex> locker(lock_);
            ++requests_[path];
            const auto it = replies_.find(path);
            if (it == replies_.end()) {
                response.status = 404;
                return;
            }
            reply = it->second;
        }
        raisePeak(peakInFlight_, ++inFlight_);
        if (reply.delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(reply.delayMs));
        response.status = reply.status;
        if (!reply.gated) {
            --inFlight_;
            response.set_content(reply.body, "video/mp2t");
            return;
        }
        response.set_chunked_content_provider("video/mp2t", [this, reply](size_t, httplib::DataSink &sink) {
            sink.write(reply.body.data(), 100);
            ++gatedWaiting_;
            {
                std::unique_lock<std::mutex> locker(lock_);
                gate_.wait(locker, [this] { return gateOpen_; });
            }
            --gatedWaiting_;
            --inFlight_;
            if (sink.is_writable())
                sink.write(reply.body.data() + 100, reply.body.size() - 100);
            sink.done();
            return true;
        });
    }

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex lock_;
    std::condition_variable gate_;
    bool gateOpen_ = false;
    std::map<std::string, Reply> replies_;
    std::map<std::string, int> requests_;
    std::atomic<int> openConnections_{0}, peakConnections_{0}, inFlight_{0}, peakInFlight_{0}, gatedWaiting_{0};
};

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
    std::unique_ptr<FileServer> server_;
    std::unique_ptr<RecordingDelegate> delegate_;
    QString docs_;

    static DownloadManager2 &manager() { return *DownloadManager2::sharedInstance(); }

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
        server_ = std::make_unique<FileServer>();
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
        server_->set("job/stream-1.ts", {200, big});
        server_->set("job/stream-2.ts", {200, small});
        server_->set("job/stream.m3u8", {200, "#EXTM3U\nstream-1.ts\n"});
        QFile old(docs_ + "/Alien/stream-2.ts");
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("an older copy") > 0);
        old.close();

        manager().downloadFrom(server_->url("job/stream-1.ts"), "Alien/stream-1.ts");
        manager().downloadFrom(server_->url("job/stream-2.ts"), "Alien/stream-2.ts");
        manager().downloadFrom(server_->url("job/stream.m3u8"), "Alien/stream.m3u8");
        QTRY_COMPARE_WITH_TIMEOUT(delegate_->count(), 3, 20000);

        for (const auto &c : delegate_->completions())
            QVERIFY2(!c.error.isError(), qPrintable(c.description + ": " + c.error.description));
        QCOMPARE(fileBytes("Alien/stream-1.ts"), QByteArray::fromStdString(big));
        QCOMPARE(fileBytes("Alien/stream-2.ts"), QByteArray::fromStdString(small));
        QCOMPARE(fileBytes("Alien/stream.m3u8"), QByteArray("#EXTM3U\nstream-1.ts\n"));
        QCOMPARE(entries("Alien"), QStringList({"stream-1.ts", "stream-2.ts", "stream.m3u8"}));
        QCOMPARE(manager().liveTaskCount(), 0);

        // Fetched again once its entry has gone.
        manager().downloadFrom(server_->url("job/stream-2.ts"), "Alien/stream-2.ts");
        QTRY_COMPARE_WITH_TIMEOUT(delegate_->count(), 4, 20000);
        QCOMPARE(server_->requestCount("job/stream-2.ts"), 2);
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
        server_->set("job/stream-1.ts", {200, segmentBytes(1, 5000), 300});
        manager().downloadFrom(server_->url("job/stream-1.ts"), "Alien/stream-1.ts");
        manager().downloadFrom(server_->url("job/stream-1.ts"), "Alien/stream-1.ts");
        manager().downloadFrom(server_->url("job/stream-1.ts"), "Alien 2/stream-1.ts");
        QVERIFY(manager().isFetching(server_->url("job/stream-1.ts")));
        QTRY_COMPARE_WITH_TIMEOUT(delegate_->count(), 1, 20000);
        QTest::qWait(200);
        QCOMPARE(delegate_->count(), 1);
        QCOMPARE(delegate_->completions().first().description, QStringLiteral("Alien/stream-1.ts"));
        QCOMPARE(server_->requestCount("job/stream-1.ts"), 1);
        QVERIFY(entries("Alien 2").isEmpty());
    }

    void atMostTwoConnectionsPerHost()
    {
        const int files = 8;
        for (int i = 1; i <= files; ++i)
            server_->set(qPrintable(QStringLiteral("job/stream-%1.ts").arg(i)), {200, segmentBytes(i, 20000), 150});
        for (int i = 1; i <= files; ++i)
            manager().downloadFrom(server_->url(QStringLiteral("job/stream-%1.ts").arg(i)),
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
        server_->set("job/stream-3.ts", {status, body.toStdString()});
        server_->set("job/stream.m3u8", {status, body.toStdString()});
        // A copy already present is not replaced by an error page.
        QFile old(docs_ + "/Alien/stream.m3u8");
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("#EXTM3U\n") > 0);
        old.close();

        manager().downloadFrom(server_->url("job/stream-3.ts"), "Alien/stream-3.ts");
        manager().downloadFrom(server_->url("job/stream.m3u8"), "Alien/stream.m3u8");
        QTRY_COMPARE_WITH_TIMEOUT(delegate_->count(), 2, 20000);
        for (const auto &c : delegate_->completions())
            QCOMPARE(c.error.code, code);
        if (code == 404)
            QCOMPARE(delegate_->completions().first().error.description, QStringLiteral("Quellmoor-NoData"));
        QCOMPARE(entries("Alien"), QStringList({"stream.m3u8"}));
        QCOMPARE(fileBytes("Alien/stream.m3u8"), QByteArray("#EXTM3U\n"));
        QCOMPARE(manager().liveTaskCount(), 0);
    }

    void fileThatCannotBePlacedIsAFailure()
    {
        server_->set("job/stream-1.ts", {200, segmentBytes(1, 4000)});
        manager().downloadFrom(server_->url("job/stream-1.ts"), "Deleted copy/stream-1.ts");
        QTRY_COMPARE_WITH_TIMEOUT(delegate_->count(), 1, 20000);
        QVERIFY(delegate_->completions().first().error.isError());
        QVERIFY(!QFileInfo::exists(docs_ + "/Deleted copy")); // never made for a copy that went away

        // The rename into place fails: a folder stands where the file should go.
        QVERIFY(QDir().mkpath(docs_ + "/Alien/stream-1.ts/inside"));
        manager().downloadFrom(server_->url("job/stream-1.ts"), "Alien/stream-1.ts");
        QTRY_COMPARE_WITH_TIMEOUT(delegate_->count(), 2, 20000);
        QCOMPARE(delegate_->completions().last().error.code, DownloadManager2::CannotMoveFile);
        QCOMPARE(entries("Alien"), QStringList()); // no temporary left beside it
        QVERIFY(QFileInfo(docs_ + "/Alien/stream-1.ts").isDir());
        QCOMPARE(manager().liveTaskCount(), 0);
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
        server_->set("job/stream-1.ts", {200, segmentBytes(1, 4000)});
        LogCapture log;
        const QString address = source.startsWith("job/") ? server_->url(source) : source;
        manager().downloadFrom(address, destination);
        QCOMPARE(manager().liveTaskCount(), 0);
        QTest::qWait(100);
        QCOMPARE(server_->totalRequests(), 0);
        QCOMPARE(delegate_->count(), 0);
        QVERIFY(!log.errors().isEmpty());
        QVERIFY(entries("Alien").isEmpty());
    }

    void cancelAffectsOnlyThatFolder()
    {
        const std::string alien = segmentBytes(1, 50000), alien2 = segmentBytes(2, 50000);
        server_->set("a/stream-1.ts", {200, alien, 0, true});
        server_->set("b/stream-1.ts", {200, alien2, 0, true});
        manager().downloadFrom(server_->url("a/stream-1.ts"), "Alien/stream-1.ts");
        manager().downloadFrom(server_->url("b/stream-1.ts"), "Alien 2/stream-1.ts");
        QTRY_COMPARE_WITH_TIMEOUT(server_->gatedWaiting(), 2, 20000);

        LogCapture log;
        manager().cancelTasksCopyingTo("Alien");
        QTRY_COMPARE_WITH_TIMEOUT(delegate_->count(), 1, 20000);
        QCOMPARE(delegate_->completions().first().description, QStringLiteral("Alien/stream-1.ts"));
        QCOMPARE(delegate_->completions().first().error.code, int(URLError::Cancelled));
        QVERIFY(log.contains("cancelling :" + server_->url("a/stream-1.ts")));
        QVERIFY(!manager().isFetching(server_->url("a/stream-1.ts")));
        QVERIFY(manager().isFetching(server_->url("b/stream-1.ts")));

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
        server_->set("a/stream-1.ts", {200, segmentBytes(1, 5000), 0, true});
        for (int i = 0; i < 20; ++i) {
            manager().downloadFrom(server_->url("a/stream-1.ts"), "Alien/stream-1.ts");
            manager().cancelTasksCopyingTo("Alien");
        }
        QCOMPARE(manager().liveTaskCount(), 0);
        bool ended = false;
        manager().setCompletionHandler([&ended] { ended = true; });
        QTRY_VERIFY_WITH_TIMEOUT(ended, 20000);
        server_->openGate();
        QTest::qWait(300);
        QVERIFY(!QFileInfo::exists(docs_ + "/Alien/stream-1.ts"));
        for (const auto &c : delegate_->completions())
            QCOMPARE(c.error.code, int(URLError::Cancelled));
        QVERIFY(entries("Alien").isEmpty());
    }

    void resetCancelsEverythingAndAsksTheCopies()
    {
        server_->set("a/stream-1.ts", {200, segmentBytes(1, 5000), 0, true});
        server_->set("b/stream-1.ts", {200, segmentBytes(2, 5000), 0, true});
        manager().downloadFrom(server_->url("a/stream-1.ts"), "Alien/stream-1.ts");
        manager().downloadFrom(server_->url("b/stream-1.ts"), "Alien 2/stream-1.ts");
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
        server_->set("a/stream-1.ts", {200, segmentBytes(1, 5000)});
        manager().downloadFrom(server_->url("a/stream-1.ts"), "Alien/stream-1.ts");
        QTRY_COMPARE_WITH_TIMEOUT(delegate_->count(), 3, 20000);
        QCOMPARE(fileBytes("Alien/stream-1.ts"), QByteArray::fromStdString(segmentBytes(1, 5000)));
    }

    void droppedMidTransferLeavesNothing()
    {
        server_->set("a/stream-1.ts", {200, segmentBytes(1, 5000), 0, true});
        manager().downloadFrom(server_->url("a/stream-1.ts"), "Alien/stream-1.ts");
        QTRY_VERIFY_WITH_TIMEOUT(entries("Alien").size() == 1, 20000); // the temporary file
        DownloadManager2::resetForTesting();
        QVERIFY(entries("Alien").isEmpty());
        server_->openGate();
        QTest::qWait(200);
        QCOMPARE(delegate_->count(), 0); // ended without a report
    }

    void completionHandlerRunsWhenTransfersHaveEnded()
    {
        server_->set("a/stream-1.ts", {200, segmentBytes(1, 5000), 0, true});
        manager().downloadFrom(server_->url("a/stream-1.ts"), "Alien/stream-1.ts");
        QTRY_COMPARE_WITH_TIMEOUT(server_->gatedWaiting(), 1, 20000);
        bool called = false;
        manager().setCompletionHandler([&called] { called = true; });
        QTest::qWait(200);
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
        server_->set("a/stream-1.ts", {status, segmentBytes(1, 5000), 0, true});
        manager().downloadFrom(server_->url("a/stream-1.ts"), "Alien/stream-1.ts");
        if (status == 200) // the first bytes have reached the temporary file
            QTRY_VERIFY_WITH_TIMEOUT(entries("Alien").size() == 1 && entries("Alien").first().startsWith('.'), 20000);
        else
            QTRY_COMPARE_WITH_TIMEOUT(server_->gatedWaiting(), 1, 20000);

        scheduler.advance(59000);
        QTest::qWait(200);
        QCOMPARE(delegate_->count(), 0);
        scheduler.advance(1000);
        QTRY_COMPARE_WITH_TIMEOUT(delegate_->count(), 1, 20000);
        const URLError error = delegate_->completions().first().error;
        if (status == 200)
            QCOMPARE(error.code, int(URLError::TimedOut));
        else
            QVERIFY(error.code == DownloadManager2Session::BadServerResponse || error.code == URLError::TimedOut);
        QVERIFY(entries("Alien").isEmpty());
        QCOMPARE(manager().liveTaskCount(), 0);
        DownloadManager2::resetForTesting(); // before the fake scheduler goes
    }

    void watchdogClearsAfterInactivity()
    {
        FakeClock clock;
        FakeScheduler scheduler(clock);
        DownloadManager2Session::Configuration slow;
        slow.timeoutIntervalForRequestMs = 3600 * 1000;
        DownloadManager2::setSessionConfigurationForTesting(slow);
        server_->set("a/stream-1.ts", {200, segmentBytes(1, 5000)});
        server_->set("b/stream-1.ts", {200, segmentBytes(2, 5000), 0, true});
        manager().downloadFrom(server_->url("a/stream-1.ts"), "Alien/stream-1.ts");
        manager().downloadFrom(server_->url("b/stream-1.ts"), "Alien 2/stream-1.ts");
        QTRY_COMPARE_WITH_TIMEOUT(delegate_->count(), 1, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(server_->gatedWaiting(), 1, 20000);

        // Coming to the front starts the measure afresh.
        scheduler.advance(100000);
        NotificationCenter::defaultCenter().post("UIApplicationDidBecomeActiveNotification");
        QTest::qWait(50);
        scheduler.advance(100000);
        QCOMPARE(delegate_->queueUpdates.load(), 0);

        // Activity again, then 120 s of silence.
        server_->set("a/stream-2.ts", {200, segmentBytes(3, 5000)});
        manager().downloadFrom(server_->url("a/stream-2.ts"), "Alien/stream-2.ts");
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
        manager().downloadFrom(server_->url("b/stream-1.ts"), "Alien 2/stream-1.ts");
        QCOMPARE(manager().liveTaskCount(), 1);
        QCOMPARE(scheduler.pendingCount(), timers); // the next request starts a new watchdog
        server_->openGate();
        QTRY_COMPARE_WITH_TIMEOUT(delegate_->count(), 3, 20000);
        QCOMPARE(server_->requestCount("b/stream-1.ts"), 1);
        DownloadManager2::resetForTesting();
    }
};

QTEST_GUILESS_MAIN(tst_DownloadManager2)
#include "tst_DownloadManager2.moc"
