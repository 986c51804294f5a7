/*
 * Tests the debug screen's text report on the local HTTP server, with a fake clock, fake network
 * interfaces and, where set, a fixed address table. The checks cover the header lines, a two-line
 * answer for each listed address, error answers when the server has stopped (with no request
 * reaching another server on the default port), and the reply button drafting a mail of the
 * report. init installs the fake clock and builds the scheduler on it before each test. cleanup
 * resets the shared screen and its table, then stops the server. Report lines come from splitting
 * the output label's plain text on line breaks.
 */
#include "library/server/LocalServerControl.h"
#include "library/server/ReelcastHttpServer.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "screens/DebugViewController.h"
#include "screens/shell/QSNavigationController.h"
#include "support/FakeClock.h"
#include "support/FakeScheduler.h"
#include "support/FakeNetworkInterfaces.h"
#include "support/LocalHttpServer.h"
#include "support/RecordingAnalytics.h"
#include "support/RecordingMailComposer.h"
#include "support/RefusedPort.h"
#include "support/ScreenHarness.h"
#include "support/TempDataRoot.h"

#include <QRegularExpression>
#include <QTest>

namespace {
// A guard against a hang only: the probes end by the network's answer, and their own time limit
// runs on the fake scheduler, which the test never moves.
constexpr int HangGuardMs = 120000;

// The screen's own table with a local network address that is on loopback too, so that no probe
// leaves the machine.
QList<QPair<QString, QString>> tableWithLan()
{
    return {{QStringLiteral("wifiIP"), QStringLiteral("127.0.0.2")},
            {QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1")},
            {QStringLiteral("localhost"), QStringLiteral("localhost")},
            {QStringLiteral("ipv6"), QStringLiteral("[::1]")}};
}
} // namespace

class tst_DebugViewController : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        root = std::make_unique<TempDataRoot>();
        // The report's first line prints this instant in UTC, and reportWithTheServerListening
        // compares it as literal text.
        clock.setNow(QDateTime(QDate(2026, 12, 14), QTime(9, 5, 7), Qt::UTC));
        Clock::setCurrent(&clock);
        // The scheduler is built from the clock, so cleanup resets it before the clock is
        // uninstalled.
        scheduler = std::make_unique<FakeScheduler>(clock);
    }
    void cleanup()
    {
        // sharedInstance is reused by every test, so its state is reset here. The table is cleared
        // so that a test which sets none gets the screen's default rows.
        DebugViewController::resetForTesting();
        DebugViewController::setAddressTableForTesting({});
        // Stops whatever server the screen started, so the next test starts from no listening
        // server.
        LocalServerControl::stopServer();
        scheduler.reset();
        Clock::setCurrent(nullptr);
        root.reset();
    }

    void reportWithTheServerNotListening()
    {
        FakeNetworkInterfaces interfaces;
        // Another Reelcast's server on the default port (a stand-in of the test's own, unless another
        // program has the port already): the screen's server takes another port, and the probes of
        // a server that has gone must not be answered there.
        LocalHttpServer otherReelcast(QHostAddress::LocalHost, LocalServerControl::DefaultPort);
        // Any request reaching this server is recorded in requests, which must still be empty at
        // the end.
        otherReelcast.setReply(LocalHttpServer::Reply(200, "test"));
        ScreenHarness harness(QSize(375, 667));
        DebugViewController &screen = DebugViewController::sharedInstance();
        const QStringList addresses{QStringLiteral("127.0.0.1"), QStringLiteral("localhost"), QStringLiteral("[::1]")};
        // The screen starts the server, lists the addresses, then sends its probes: the server goes
        // while the addresses are listed, so that no probe can reach it, on the port it had. That port
        // stays held, never listening, so that nothing else takes it up meanwhile.
        std::unique_ptr<RefusedPort> gone;
        // gone is captured by reference so the test can read the held port afterwards. The
        // returned table has no LAN row, so three answers are expected.
        DebugViewController::setAddressTableForTesting([&gone] {
            const quint16 port = LocalServerControl::server()->listeningPort();
            LocalServerControl::stopServer();
            gone = std::make_unique<RefusedPort>(RefusedPort::Sharing::WithAServer, port);
            return QList<QPair<QString, QString>>{{QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1")},
                                                  {QStringLiteral("localhost"), QStringLiteral("localhost")},
                                                  {QStringLiteral("ipv6"), QStringLiteral("[::1]")}};
        });
        harness.push(&screen);
        // gone exists only if the table callback ran, which proves the listing happened before
        // push returned.
        QVERIFY(gone && gone->isHeld());
        // The default port is held by otherReelcast, so the screen's server had to take another
        // one.
        QVERIFY(gone->port() != LocalServerControl::DefaultPort);
        QTRY_COMPARE_WITH_TIMEOUT(lines(screen).filter(QStringLiteral(" responded : ")).size(), 3, HangGuardMs);
        const QStringList report = lines(screen);
        QCOMPARE(report.value(1), QStringLiteral("server http://127.0.0.1:%1").arg(gone->port()));
        for (const QString &address : addresses) {
            const QString responded = address + QStringLiteral(" responded : ");
            // QStringList::indexOf matches the expression against the whole line, so ".*" accepts
            // anything after the prefix. Index 0 is the time line, hence at > 0.
            const qsizetype at = report.indexOf(QRegularExpression(QRegularExpression::escape(responded) + ".*"));
            QVERIFY2(at > 0, qPrintable(address));
            // Nothing follows the colon; the error text sits on the next line.
            QCOMPARE(report.at(at), responded);
            QVERIFY(!report.at(at + 1).isEmpty());
            QVERIFY(report.at(at + 1) != QStringLiteral("no error"));
            // A real connection error, not the "no error" of a success nor the LAN row's expected
            // failure.
            QVERIFY(!report.at(at + 1).contains(QStringLiteral("expected")));
        }
        QVERIFY(otherReelcast.requests.isEmpty());
    }

    void reportWithTheServerListening_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("withLan");
        // The phone row uses the table with a LAN row; the tablet row uses the screen's default
        // table.
        QTest::newRow("phone, local network") << QSize(375, 667) << true;
        QTest::newRow("tablet, no local network") << QSize(1024, 768) << false;
    }
    void reportWithTheServerListening()
    {
        QFETCH(QSize, size);
        QFETCH(bool, withLan);
        FakeNetworkInterfaces interfaces;
        if (withLan)
            DebugViewController::setAddressTableForTesting(tableWithLan);
        RecordingAnalytics analytics;
        ScreenHarness harness(size);
        DebugViewController &screen = DebugViewController::sharedInstance();
        harness.push(&screen);
        // The analytics check needs the screen to have appeared first.
        QTRY_VERIFY_WITH_TIMEOUT(screen.isAppeared(), HangGuardMs);
        QVERIFY(analytics.screens().contains(QStringLiteral("DebugViewController")));
        const quint16 port = LocalServerControl::server()->listeningPort();
        // Only the [::1] answer's content depends on this; its row is listed and probed either
        // way.
        const bool ipv6 = ReelcastHttpServer::ipv6LoopbackAvailable();

        // FakeNetworkInterfaces makes both availability lines read 0.
        QStringList head{QStringLiteral("2026-12-14 09:05:07 +0000"),
                         QStringLiteral("server http://127.0.0.1:%1").arg(port),
                         QStringLiteral("wifi availablity: 0"),
                         QStringLiteral("net availablity: 0"),
                         QString(),
                         QStringLiteral("addresses:")};
        if (withLan)
            head << QStringLiteral("wifiIP - 127.0.0.2");
        head << QStringLiteral("127.0.0.1 - 127.0.0.1") << QStringLiteral("localhost - localhost")
             << QStringLiteral("ipv6 - [::1]") << QString() << QStringLiteral("starting testing");
        // With the LAN row, head has 12 lines and 12 + 2*4 + 1 = 21 are expected. Without it, 11 +
        // 2*3 + 1 = 18.
        const int answers = withLan ? 4 : 3;
        // Two lines per answer, then the final line break.
        QTRY_COMPARE_WITH_TIMEOUT(lines(screen).size(), head.size() + 2 * answers + 1, HangGuardMs);
        const QStringList report = lines(screen);
        QCOMPARE(report.mid(0, head.size()), head);
        QCOMPARE(report.last(), QString());
        const QStringList answered = report.mid(head.size(), 2 * answers);
        QVERIFY(pairIn(answered, QStringLiteral("127.0.0.1 responded : test"), QStringLiteral("no error")));
        QVERIFY(pairIn(answered, QStringLiteral("localhost responded : test"), QStringLiteral("no error")));
        if (ipv6)
            QVERIFY(pairIn(answered, QStringLiteral("[::1] responded : test"), QStringLiteral("no error")));
        if (withLan) {
            const qsizetype at = answered.indexOf(QStringLiteral("127.0.0.2 responded : "));
            // An even index means the line starts an answer pair rather than being the second line
            // of another pair.
            QVERIFY(at >= 0 && at % 2 == 0);
            QVERIFY2(answered.at(at + 1).endsWith(QStringLiteral(" (expected: the server listens on this device only)")),
                     qPrintable(answered.at(at + 1)));
        }
        QVERIFY(harness.screenshot(QStringLiteral("DebugViewController")));
    }

    void replyMailsTheReport()
    {
        FakeNetworkInterfaces interfaces;
        RecordingMailComposer mail;
        ScreenHarness harness(QSize(375, 667));
        DebugViewController &screen = DebugViewController::sharedInstance();
        harness.push(&screen);
        QTRY_COMPARE_WITH_TIMEOUT(lines(screen).filter(QStringLiteral(" responded : ")).size(), 3, HangGuardMs);
        BarButtonItem *reply = screen.navigationItem()->rightBarButtonItem();
        QVERIFY(reply);
        reply->trigger();
        QCOMPARE(mail.drafts.size(), 1);
        QCOMPARE(mail.drafts.first().recipients, QStringList{QStringLiteral("feedback@quellmoor.com")});
        QCOMPARE(mail.drafts.first().subject, QStringLiteral("server testing"));
        // The mail body is the label's text exactly, sent as plain text.
        QCOMPARE(mail.drafts.first().body, screen.outputLabel()->toPlainText());
        QVERIFY(!mail.drafts.first().html);
    }

private:
    static QStringList lines(DebugViewController &screen)
    {
        // The report ends with a line break, so the last element is an empty string.
        return screen.outputLabel()->toPlainText().split(QLatin1Char('\n'));
    }
    static bool pairIn(const QStringList &answered, const QString &first, const QString &second)
    {
        const qsizetype at = answered.indexOf(first);
        // first must open a pair, at an even index within answered, and second must follow it
        // directly.
        return at >= 0 && at % 2 == 0 && answered.value(at + 1) == second;
    }

    // Created anew in init and removed last in cleanup.
    std::unique_ptr<TempDataRoot> root;
    FakeClock clock;
    std::unique_ptr<FakeScheduler> scheduler;
};

QTEST_MAIN(tst_DebugViewController)
#include "tst_DebugViewController.moc"
