#include "fixtures/ChildProcess.h"
#include "foundation/QSCloudDefaults.h"
#include "library/controller/LibraryFactories.h"
#include "library/controller/MovieController.h"
#include "library/movies/StreamMovie.h"
#include "platform/CloudKeyValueStore.h"
#include "platform/SettingsStore.h"
#include "support/TempDataRoot.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

// The internet-stream history of two processes of the application that share the synced store
// (two devices of one account): each process has its own settings, only the cloud folder is
// common. The other process plays a stream and the history of this one shows it first.
namespace {
const char *ChildArgument = "--play-stream-in-second-process";

QStringList historyTitles()
{
    QStringList titles;
    for (const auto &stream : MovieController::sharedInstance().previousStreams())
        titles << stream->title();
    return titles;
}

void resetStores()
{
    MovieController::resetForTesting();
    QCoreApplication::processEvents();
    QSCloudDefaults::resetForTesting();
    CloudKeyValueStore::resetDefaultForTesting();
    SettingsStore::resetSharedForTesting();
}

// The second process: takes in what the cloud holds, plays "Theirs" and pushes the history.
int playStreamInSecondProcess()
{
    LibraryFactories::install();
    QSCloudDefaults::startSyncing();
    CloudKeyValueStore::defaultStore().synchronize();
    const QDeadlineTimer deadline(20s);
    while (!QSCloudDefaults::objectForKey(MovieController::StreamHistoryKey).isValid() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (historyTitles() != QStringList{QStringLiteral("Mine")})
        return 2;
    MovieController::sharedInstance().addStream(
        std::make_shared<StreamMovie>(QUrl(QStringLiteral("http://127.0.0.1/theirs")), QStringLiteral("Theirs")));
    const bool pushed = CloudKeyValueStore::defaultStore().synchronize();
    resetStores();
    LibraryFactories::uninstall();
    return pushed ? 0 : 3;
}
} // namespace

class TestStreamHistoryProcesses : public QObject
{
    Q_OBJECT
private slots:
    void historySharedWithAnotherProcess();
};

void TestStreamHistoryProcesses::historySharedWithAnotherProcess()
{
    TempDataRoot root;
    LibraryFactories::install();
    QSCloudDefaults::startSyncing();
    MovieController::sharedInstance().addStream(
        std::make_shared<StreamMovie>(QUrl(QStringLiteral("http://127.0.0.1/mine")), QStringLiteral("Mine")));
    QVERIFY(CloudKeyValueStore::defaultStore().synchronize());

    // The other process keeps its settings elsewhere; the cloud folder is the same.
    QTemporaryDir otherData;
    const QByteArray ownData = qgetenv("REELCAST_DATA_DIR");
    qputenv("REELCAST_DATA_DIR", otherData.path().toUtf8());
    ChildProcess child;
    const bool started = child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(ChildArgument)},
                                     otherData.filePath(QStringLiteral("child.log")));
    qputenv("REELCAST_DATA_DIR", ownData);
    QVERIFY(started);
    QVERIFY(child.waitFor(60s));
    QCOMPARE(child.exitCode(), 0);

    // Its play reaches this process as a change from outside, and the history follows.
    QVERIFY(CloudKeyValueStore::defaultStore().synchronize());
    QTRY_COMPARE_WITH_TIMEOUT(QSCloudDefaults::jsonableObjectForKey(MovieController::StreamHistoryKey).toList().size(),
                              2, 20000);
    MovieController::resetForTesting(); // the history is read afresh, as at the next start
    QCOMPARE(historyTitles(), (QStringList{"Theirs", "Mine"}));
    QCOMPARE(MovieController::sharedInstance().previousStreams().first()->movieURL(),
             QUrl(QStringLiteral("http://127.0.0.1/theirs")));
    resetStores();
    LibraryFactories::uninstall();
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 2 && qstrcmp(argv[1], ChildArgument) == 0)
        return playStreamInSecondProcess();
    TestStreamHistoryProcesses test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_StreamHistoryProcesses.moc"
