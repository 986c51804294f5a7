/*
 * Tests the crash-reporting glue in three areas. The first is a debug URL scheme that stores a
 * reporter identity (name and email) in synced defaults and confirms it with an alert. The second
 * is the opt-out gate on starting the reporter, and the third is the upload of report files found
 * in the reports folder to a configured endpoint. Each test gets fresh synced stores, an alert
 * recorder and a local HTTP server from init, and cleanup resets the reporter singleton before
 * destroying them. Reports are written straight into the store's folder to look like leftovers of
 * an earlier run, and pendingNames reads them back by file name.
 */
#include "analytics/CrashHandler.h"
#include "analytics/CrashReportStore.h"
#include "analytics/CrashReporter.h"
#include "analytics/QSAnalytics.h"
#include "analytics/QSCrashReportInfo.h"
#include "foundation/NSUserDefaultsQS.h"
#include "foundation/QSCloudDefaults.h"
#include "foundation/QSJson.h"
#include "platform/CloudKeyValueStore.h"
#include "platform/Paths.h"
#include "support/LocalHttpServer.h"
#include "support/RecordingAlertPresenter.h"
#include "support/SyncedStoresFixture.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <optional>

namespace {

// Converted once from the Latin-1 constants so the tests can read and write the same
// synced-defaults entries the code under test uses.
const QString NameKey = QString::fromLatin1(QSCrashReportInfo::NameKey);
const QString EmailKey = QString::fromLatin1(QSCrashReportInfo::EmailKey);

// True here means statistics are switched off, which the tests treat as the user withholding
// consent to crash reporting.
void setDisabled(bool disabled)
{
    NSUserDefaultsQS::setBool(disabled, QString::fromLatin1(QSAnalytics::DisabledKey));
}

// Without this setting the reporter still starts, but sendPendingReports returns false and nothing
// is uploaded.
void setEndpoint(const QString &url)
{
    NSUserDefaultsQS::setObject(url, QString::fromLatin1(CrashReporter::EndpointSetting));
}

// A report as an earlier run would have left it.
QString leaveReport(const QString &name, const QByteArray &text)
{
    // The folder is made first because opening a QFile for writing does not create missing
    // directories.
    Paths::ensureDir(CrashReportStore::reportsFolder());
    const QString path = CrashReportStore::reportsFolder() + '/' + name;
    QFile file(path);
    // An empty path means the file could not be opened or was only partly written; callers ignore
    // the result, so such a failure shows up later as a wrong pending count.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return {};
    return path;
}

QStringList pendingNames()
{
    QStringList names;
    // pendingReports yields full paths; reducing them to file names keeps the comparisons
    // independent of where the folder lives.
    for (const QString &path : CrashReportStore::pendingReports())
        names << QFileInfo(path).fileName();
    return names;
}

} // namespace

class TestQSCrashReportInfo : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void debugUrl_data();
    void debugUrl();
    void startIsGatedAndSetsTheIdentity();
    void pendingReportsLeaveOnlyWithEndpointAndConsent();
    void optOutIsReadBeforeEachReport();
    void failedSendKeepsTheReports();
    void onlyTheNewestReportsAreKept();

private:
    // Held in optionals so that init can build a fresh one of each per test and cleanup can
    // destroy them at a chosen point.
    std::optional<SyncedStoresFixture> stores_;
    std::optional<RecordingAlertPresenter> alerts_;
    std::optional<LocalHttpServer> server_;
};

void TestQSCrashReportInfo::init()
{
    stores_.emplace();
    alerts_.emplace();
    server_.emplace();
}

void TestQSCrashReportInfo::cleanup()
{
    // The reporter singleton outlives each test, so it is reset first, before the server it may
    // still be talking to goes away; the rest are destroyed in reverse order of creation.
    CrashReporter::resetForTesting();
    server_.reset();
    alerts_.reset();
    stores_.reset();
}

void TestQSCrashReportInfo::debugUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("handled");
    // A QVariant column lets an invalid value stand for a key that was removed, which differs from
    // a stored empty string.
    QTest::addColumn<QVariant>("name");  // nil: removed
    QTest::addColumn<QVariant>("email");
    QTest::addColumn<QString>("message");

    // A default QVariant is invalid, so rows using it expect the key to be absent after handling.
    const QVariant nil;
    QTest::newRow("name and email") << "reelcastdebug:?name=Ann&email=ann@example.com" << true << QVariant("Ann")
                                    << QVariant("ann@example.com")
                                    << "Debug info now set\nName:Ann\nEmail:ann@example.com";
    // Percent escapes are decoded after the query is split, so an escaped & or + stays inside the
    // email value instead of separating or becoming a space.
    QTest::newRow("escapes") << "reelcastdebug://set/x?name=J%C3%B6rg%20M%C3%BCller&email=j%2Bm%40example.org%26x"
                             << true << QVariant("Jörg Müller") << QVariant("j+m@example.org&x")
                             << "Debug info now set\nName:Jörg Müller\nEmail:j+m@example.org&x";
    // The scheme and the key names match in any case, while the values are kept exactly as typed.
    QTest::newRow("capital scheme, keys in any case")
        << "REELCASTDEBUG:?NAME=Ann&Email=A@B.C" << true << QVariant("Ann") << QVariant("A@B.C")
        << "Debug info now set\nName:Ann\nEmail:A@B.C";
    // A second question mark separates pairs the same way an ampersand does.
    QTest::newRow("a further ? separates") << "reelcastdebug:?name=Ann?email=a@b.c" << true << QVariant("Ann")
                                           << QVariant("a@b.c") << "Debug info now set\nName:Ann\nEmail:a@b.c";
    // A key left out of the query removes the stored value rather than keeping the old one, and
    // the alert prints it as (null).
    QTest::newRow("no email") << "reelcastdebug:?name=Ann" << true << QVariant("Ann") << nil
                              << "Debug info now set\nName:Ann\nEmail:(null)";
    QTest::newRow("no query") << "reelcastdebug:" << true << nil << nil
                              << "Debug info now set\nName:(null)\nEmail:(null)";
    // An empty value is stored as an empty string, not removed, and the alert shows nothing after
    // the colon.
    QTest::newRow("empty name") << "reelcastdebug:?name=&email=a@b.c" << true << QVariant("") << QVariant("a@b.c")
                                << "Debug info now set\nName:\nEmail:a@b.c";
    // A pair holding more than one equals sign is not accepted, so the name is removed while the
    // well-formed email is still stored.
    QTest::newRow("value holding =") << "reelcastdebug:?name=a=b&email=a@b.c" << true << nil << QVariant("a@b.c")
                                     << "Debug info now set\nName:(null)\nEmail:a@b.c";
    // A different scheme is not handled: the old identity stays, the debugging flag stays off and
    // no alert appears.
    QTest::newRow("other scheme") << "reelcast://x?name=Ann&email=a@b.c" << false << QVariant("Old")
                                  << QVariant("old@example.com") << QString();
}

void TestQSCrashReportInfo::debugUrl()
{
    QFETCH(QString, url);
    QFETCH(bool, handled);
    QFETCH(QVariant, name);
    QFETCH(QVariant, email);
    QFETCH(QString, message);

    // Old values are seeded so every row shows whether handling replaced, removed or kept them.
    QSCloudDefaults::setString(QStringLiteral("Old"), NameKey);
    QSCloudDefaults::setString(QStringLiteral("old@example.com"), EmailKey);

    // The second argument is the scheme the handler accepts; the case-insensitive row shows it is
    // compared without regard to case.
    QCOMPARE(QSCrashReportInfo::handleOpenURL(QUrl(url), QStringLiteral("reelcastdebug")), handled);
    // The debugging flag in standard defaults is set exactly when the URL was handled.
    QCOMPARE(NSUserDefaultsQS::boolForKey(QStringLiteral("QSDebugging")), handled);
    QCOMPARE(QSCloudDefaults::objectForKey(NameKey), name);
    QCOMPARE(QSCloudDefaults::objectForKey(EmailKey), email);
    if (!handled) {
        QVERIFY(alerts_->alertShows.isEmpty());
        return;
    }
    // The identity goes to the cloud store for the user's other devices, and to the reporter.
    CloudKeyValueStore &cloud = CloudKeyValueStore::defaultStore();
    // cloudKey maps a local defaults key to the name it has in the cloud key-value store.
    QCOMPARE(cloud.objectForKey(QSCloudDefaults::cloudKey(NameKey)), name);
    QCOMPARE(cloud.objectForKey(QSCloudDefaults::cloudKey(EmailKey)), email);
    QCOMPARE(CrashReporter::sharedInstance().userName(), name.toString());
    // toString of an invalid variant gives an empty string, so this separate isNull check tells a
    // removed name from an empty one.
    QCOMPARE(CrashReporter::sharedInstance().userName().isNull(), !name.isValid());
    QCOMPARE(CrashReporter::sharedInstance().userEmail(), email.toString());

    // Exactly one alert with a single ok button; tapping it must succeed so no alert is left open
    // for the next row.
    QCOMPARE(alerts_->alertShows.size(), 1);
    const RecordingAlertPresenter::AlertShow &alert = alerts_->alertShows.at(0);
    QCOMPARE(alert.title, QStringLiteral("Thank you"));
    QCOMPARE(alert.message, message);
    QCOMPARE(alert.buttonTitles, QStringList({"ok"}));
    QVERIFY(alerts_->tapAlertButton(QStringLiteral("ok")));
}

void TestQSCrashReportInfo::startIsGatedAndSetsTheIdentity()
{
    QSCloudDefaults::setString(QStringLiteral("Ann"), NameKey);
    QSCloudDefaults::setString(QStringLiteral("ann@example.com"), EmailKey);

    // With statistics off, start neither marks the reporter started nor installs the handler, and
    // the identity is not handed over.
    setDisabled(true);
    QSCrashReportInfo::startCrashReporting();
    QVERIFY(!CrashReporter::sharedInstance().isStarted());
    QVERIFY(!CrashHandler::isInstalled());
    QVERIFY(CrashReporter::sharedInstance().userName().isNull());

    setDisabled(false);
    // With no key setting stored, crashReportingKey returns its built-in value.
    QCOMPARE(QSCrashReportInfo::crashReportingKey(), QStringLiteral("5e8be894a4604b4247a06a2d9b4d5a6146951a2f"));
    // A stored key setting then replaces the built-in value as the reporter's apiKey.
    NSUserDefaultsQS::setObject(QStringLiteral("0123"), QString::fromLatin1(QSCrashReportInfo::KeySetting));
    QSCrashReportInfo::startCrashReporting();
    QVERIFY(CrashReporter::sharedInstance().isStarted());
    QVERIFY(CrashHandler::isInstalled());
    QCOMPARE(CrashReporter::sharedInstance().apiKey(), QStringLiteral("0123"));
    // The identity is read from the synced defaults at start and passed to the reporter.
    QCOMPARE(CrashReporter::sharedInstance().userName(), QStringLiteral("Ann"));
    QCOMPARE(CrashReporter::sharedInstance().userEmail(), QStringLiteral("ann@example.com"));

    // Switching statistics off does not stop a reporter already started in this run.
    setDisabled(true);
    QVERIFY(CrashHandler::isInstalled());
}

void TestQSCrashReportInfo::pendingReportsLeaveOnlyWithEndpointAndConsent()
{
    // Two reports whose names sort in the order they are expected to be sent.
    leaveReport(QStringLiteral("crash-20260101-100000-11.crash"), "first report");
    leaveReport(QStringLiteral("crash-20260102-100000-12.crash"), "second report");
    QSCloudDefaults::setString(QStringLiteral("Ann"), NameKey);

    // No endpoint: started, nothing sent.
    QSCrashReportInfo::startCrashReporting();
    // Starting succeeds without an endpoint, but with none configured sendPendingReports reports
    // that nothing was sent.
    QVERIFY(CrashReporter::sharedInstance().isStarted());
    QVERIFY(!CrashReporter::sharedInstance().sendPendingReports());

    // An endpoint but statistics off: nothing sent.
    setEndpoint(server_->url(QStringLiteral("/crash")).toString());
    setDisabled(true);
    QVERIFY(!CrashReporter::sharedInstance().sendPendingReports());
    // The wait gives any request that was wrongly started time to reach the server before
    // asserting that none arrived.
    QTest::qWait(50); // proves that nothing is sent
    QVERIFY(server_->requests.isEmpty());
    // Reports that were not sent stay on disk.
    QCOMPARE(pendingNames().size(), 2);

    setDisabled(false);
    // The spy is attached before sending starts so the asynchronous sendingFinished signal cannot
    // be missed.
    QSignalSpy finished(&CrashReporter::sharedInstance(), &CrashReporter::sendingFinished);
    // True means sending has begun; it completes later, one request per report.
    QVERIFY(CrashReporter::sharedInstance().sendPendingReports());
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(server_->requests.size(), 2);
    const QVariantMap first = QSJson::qsJsonObject(server_->requests.at(0).body).toMap();
    // Each body is a JSON object carrying the key, the identity, the report's file name and its
    // text; userEmail is null because no email was ever stored.
    QCOMPARE(first, QVariantMap({{"apiKey", "5e8be894a4604b4247a06a2d9b4d5a6146951a2f"},
                                 {"userName", "Ann"},
                                 {"userEmail", QVariant()},
                                 {"file", "crash-20260101-100000-11.crash"},
                                 {"report", "first report"}}));
    QCOMPARE(QSJson::qsJsonObject(server_->requests.at(1).body).toMap().value("report"), QVariant("second report"));
    // Every report that was accepted by the server is deleted.
    QVERIFY(pendingNames().isEmpty());
}

void TestQSCrashReportInfo::optOutIsReadBeforeEachReport()
{
    leaveReport(QStringLiteral("crash-20260101-100000-11.crash"), "first report");
    leaveReport(QStringLiteral("crash-20260102-100000-12.crash"), "second report");
    setEndpoint(server_->url().toString());
    // The user switches statistics off while the first report is on its way.
    connect(&*server_, &LocalHttpServer::requestReceived, this, [] { setDisabled(true); });
    QSignalSpy finished(&CrashReporter::sharedInstance(), &CrashReporter::sendingFinished);
    // With an endpoint set and statistics on, starting sends the pending reports by itself,
    // without a separate sendPendingReports call.
    QSCrashReportInfo::startCrashReporting();
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(server_->requests.size(), 1);
    // The opt-out is re-read before each report, so only the first is sent and removed and the
    // second waits.
    QCOMPARE(pendingNames(), QStringList({"crash-20260102-100000-12.crash"}));
}

void TestQSCrashReportInfo::failedSendKeepsTheReports()
{
    leaveReport(QStringLiteral("crash-20260101-100000-11.crash"), "first report");
    leaveReport(QStringLiteral("crash-20260102-100000-12.crash"), "second report");
    setEndpoint(server_->url().toString());
    // Every request now gets a 503 reply, so the first upload fails.
    server_->setStatus(503);
    QSignalSpy finished(&CrashReporter::sharedInstance(), &CrashReporter::sendingFinished);
    QSCrashReportInfo::startCrashReporting();
    QTRY_COMPARE(finished.size(), 1);
    // It stops at the first failure and keeps both for the next start.
    QCOMPARE(server_->requests.size(), 1);
    QCOMPARE(pendingNames().size(), 2);
}

void TestQSCrashReportInfo::onlyTheNewestReportsAreKept()
{
    // MaxPending + 5 reports, with day numbers zero-padded so the names sort by day. The asserts
    // expect day 06 as the first survivor and day 25 as the last, which means the five oldest are
    // pruned.
    for (int day = 1; day <= CrashReportStore::MaxPending + 5; ++day)
        leaveReport(QStringLiteral("crash-202601%1-100000-7.crash").arg(day, 2, 10, QLatin1Char('0')), "r");
    // A file that does not follow the report naming is neither counted nor pruned.
    leaveReport(QStringLiteral("notes.txt"), "not a report");
    // The pruning happens when reporting starts; no endpoint is set here, so nothing is uploaded.
    QSCrashReportInfo::startCrashReporting();
    const QStringList names = pendingNames();
    QCOMPARE(names.size(), CrashReportStore::MaxPending);
    QCOMPARE(names.constFirst(), QStringLiteral("crash-20260106-100000-7.crash"));
    QCOMPARE(names.constLast(), QStringLiteral("crash-20260125-100000-7.crash"));
    QVERIFY(QFile::exists(CrashReportStore::reportsFolder() + QStringLiteral("/notes.txt")));
}

QTEST_GUILESS_MAIN(TestQSCrashReportInfo)
#include "tst_QSCrashReportInfo.moc"
