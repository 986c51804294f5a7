#include "platform/Paths.h"
#include "platform/SettingsStore.h"
#include "support/ApplicationLog.h"
#include "support/TempDataRoot.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <memory>

namespace {
QProcessEnvironment childEnvironment(const QString &dataRoot)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    // The single-instance socket goes in the data root, and no desktop session is touched: the
    // session bus is an address where none listens (without one, D-Bus would find the desktop's).
    environment.remove("XDG_RUNTIME_DIR");
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + dataRoot + "/no-session-bus");
    return environment;
}

constexpr int StartTimeoutMs = 120000;
} // namespace

// The real application, started offscreen on a temporary data folder.
class TestApplication : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void secondLaunchHandsItsUrlOverAndQuittingSavesState();

private:
    std::unique_ptr<QProcess> start(const QStringList &arguments);
    std::unique_ptr<TempDataRoot> root_;
};

void TestApplication::init()
{
    root_ = std::make_unique<TempDataRoot>();
    SettingsStore::resetSharedForTesting();
}

void TestApplication::cleanup()
{
    SettingsStore::resetSharedForTesting();
    root_.reset();
}

std::unique_ptr<QProcess> TestApplication::start(const QStringList &arguments)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(childEnvironment(root_->path()));
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(QStringLiteral(REELCAST_APP_BINARY), arguments);
    return process;
}

void TestApplication::secondLaunchHandsItsUrlOverAndQuittingSavesState()
{
    auto first = start({});
    QVERIFY(first->waitForStarted());
    // Launched, window shown, first activation delivered.
    QTRY_VERIFY_WITH_TIMEOUT(ApplicationLog::text().contains("applicationDidBecomeActive"), StartTimeoutMs);

    auto second = start({"REELCAST://open/from-second"});
    QVERIFY(second->waitForFinished(StartTimeoutMs));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(ApplicationLog::text().contains("launched with url: reelcast://open/from-second"), StartTimeoutMs);
    QCOMPARE(first->state(), QProcess::Running);

    // (URLs carry their scheme in lower case once parsed.)
    // SIGTERM is a quit: resign, background, terminate, then a normal exit.
    first->terminate();
    QVERIFY(first->waitForFinished(StartTimeoutMs));
    QCOMPARE(first->exitStatus(), QProcess::NormalExit);
    QCOMPARE(first->exitCode(), 0);
    const QString log = ApplicationLog::text();
    QVERIFY(log.indexOf("applicationWillResignActive") < log.indexOf("applicationDidEnterBackground"));
    QVERIFY(log.indexOf("applicationDidEnterBackground") < log.indexOf("applicationWillTerminate"));
    QVERIFY(QFile::exists(QDir(Paths::appSupportDir()).filePath("savedRemotes")));
    SettingsStore::resetSharedForTesting();
    const QDateTime wentAway = SettingsStore::standard().objectForKey("QSDateAppWentToBackground").toDateTime();
    QVERIFY(wentAway.isValid());

    // A second start reads them back and, on its own quit, writes a newer date.
    auto again = start({});
    QVERIFY(again->waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(ApplicationLog::text().count("applicationDidBecomeActive") == 2, StartTimeoutMs);
    again->terminate();
    QVERIFY(again->waitForFinished(StartTimeoutMs));
    QCOMPARE(again->exitCode(), 0);
    SettingsStore::resetSharedForTesting();
    QVERIFY(SettingsStore::standard().objectForKey("QSDateAppWentToBackground").toDateTime() >= wentAway);
}

QTEST_GUILESS_MAIN(TestApplication)
#include "tst_Application.moc"
