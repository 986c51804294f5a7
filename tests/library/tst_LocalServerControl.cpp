/*
 * Tests the HTTP server that the central access factory starts on the device. Before each test,
 * init sets up a fresh fixture, an in-memory keychain handed to KeychainStore and a reset factory,
 * then installs the server control. cleanup undoes these steps in reverse order and also stops any
 * server that was started. One test posts the will-enter-foreground notification and waits for the
 * server's self-test to log success. The other test fetches a local file and follows the factory's
 * idle-timer flag on the fixture's scheduler.
 */
#include "foundation/NSNotificationCenterQS.h"
#include "foundation/QSCloudDefaults.h"
#include "helperlink/CentralAccessFactory.h"
#include "library/server/LocalServerControl.h"
#include "library/server/ReelcastHttpServer.h"
#include "platform/KeychainStore.h"
#include "platform/MemoryKeychainStore.h"
#include "platform/Paths.h"
#include "support/LogCapture.h"
#include "support/SyncedStoresFixture.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QtTest>

// The on-device server hooked into the central access factory: tested when the application comes
// to the front, keeping the device awake while local files are served.
class tst_LocalServerControl : public QObject
{
    Q_OBJECT

private:
    // Gives each test its own synced stores, documents folder and scheduler.
    std::unique_ptr<SyncedStoresFixture> stores_;
    // Set as KeychainStore's secrets in init. cleanup detaches it before destroying it.
    std::unique_ptr<MemoryKeychainStore> secrets_;

private Q_SLOTS:
    void init()
    {
        stores_ = std::make_unique<SyncedStoresFixture>();
        secrets_ = std::make_unique<MemoryKeychainStore>();
        KeychainStore::setSecrets(secrets_.get());
        CentralAccessFactory::resetForTesting();
        LocalServerControl::install();
    }

    void cleanup()
    {
        LocalServerControl::uninstall();
        LocalServerControl::stopServer();
        CentralAccessFactory::resetForTesting();
        // Clears the pointer KeychainStore holds before secrets_ is freed, so no later code
        // reaches a destroyed store through it.
        KeychainStore::setSecrets(nullptr);
        secrets_.reset();
        stores_.reset();
    }

    void testedWhenComingToTheFront()
    {
        LogCapture log;
        // No server exists until the first foreground notification is posted.
        QVERIFY(!LocalServerControl::server());
        NSNotificationCenterQS::postNotificationName(CentralAccessFactory::WillEnterForegroundNotification, nullptr);
        QVERIFY(LocalServerControl::server() && LocalServerControl::server()->isRunning());
        // The self-test runs asynchronously, so the test waits up to 20 seconds for its success
        // line.
        QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("server tested out ok")), 20000);
        QVERIFY(log.contains(QStringLiteral("testing server at : ") + LocalServerControl::localhost() + "/test"));
        // Port 54340 lies in the system's range for outgoing connections: on a busy machine one of
        // them may hold it, and the server then rightly logs that it falls back to another port.
        QStringList errors = log.errors();
        // Only when the server listens on a port other than the default is its start-up error
        // dropped. On the default port, any logged error fails the test.
        if (LocalServerControl::server()->listeningPort() != LocalServerControl::DefaultPort)
            errors.removeIf([](const QString &error) { return error.startsWith(QLatin1String("server Error starting : ")); });
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
    }

    void servingLocalFilesKeepsTheDeviceAwake()
    {
        QVERIFY(Paths::ensureDir(Paths::documentsDir()));
        QFile file(Paths::documentsDir() + "/part.ts");
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 1000 bytes in the documents folder, served later under /localFile/part.ts.
        file.write(QByteArray(1000, 'x'));
        file.close();
        auto &factory = CentralAccessFactory::sharedFactory();
        QNetworkAccessManager manager;
        // Requests to localhost go straight to the server, even when a system proxy is set.
        manager.setProxy(QNetworkProxy::NoProxy);
        // Returns the HTTP status, or 0 when the reply does not finish within 10 seconds. The
        // reply is deleted in both cases.
        auto fetch = [&](const QString &path) {
            QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(LocalServerControl::localhost() + path)));
            QSignalSpy finished(reply, &QNetworkReply::finished);
            const bool done = finished.wait(10000);
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            delete reply;
            return done ? status : 0;
        };
        QCOMPARE(fetch(QStringLiteral("/test")), 200);
        QCoreApplication::processEvents();
        // Answering the /test request alone leaves the idle timer enabled.
        QVERIFY(!factory.idleTimerDisabled());
        QCOMPARE(fetch(QStringLiteral("/localFile/part.ts")), 200);
        QTRY_VERIFY(factory.idleTimerDisabled());
        // The device stays awake for 59999 ms of scheduler time after a local file is served. One
        // more millisecond, 60000 in all, enables the idle timer again.
        stores_->scheduler.advance(59999);
        QVERIFY(factory.idleTimerDisabled());
        stores_->scheduler.advance(1);
        QVERIFY(!factory.idleTimerDisabled());
    }
};

QTEST_GUILESS_MAIN(tst_LocalServerControl)
#include "tst_LocalServerControl.moc"
