/*
 * Checks NSDateQS, whose dates are parsed from "yyyy-MM-dd HH:mm:ss" followed by a numeric offset,
 * GMT or UTC, always giving UTC. Rejected text gives an invalid date and one logged error.
 * FakeClock fixes "now" for the past and elapsed-seconds checks. A fixed zone one hour east of UTC
 * shows that same-day checks and short descriptions use local days, not UTC days.
 */
#include "foundation/NSDateQS.h"
#include "support/FakeClock.h"
#include "support/LogCapture.h"

#include <QLocale>
#include <QTest>
#include <ctime>

namespace {
// Seconds default to 0; every date built here is in UTC.
QDateTime utc(int y, int mo, int d, int h, int mi, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}
} // namespace

class TestNSDateQS : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void parses_data();
    void parses();
    void rejectsAndLogs_data();
    void rejectsAndLogs();
    void pastAndSeconds();
    void sameDay_data();
    void sameDay();
    void shortDescription();
};

void TestNSDateQS::initTestCase()
{
    // A fixed zone one hour east of UTC, so local days differ from UTC days.
    qputenv("TZ", "CET-1");
    // tzset makes the C library take up the new TZ, and the English US locale gives English month
    // names such as "Jan".
    tzset();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestNSDateQS::parses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");
    QTest::newRow("+0000") << "2014-05-06 18:20:00 +0000" << utc(2014, 5, 6, 18, 20);
    // The offset is taken away to reach UTC: 18:20 at +0100 is 17:20, and 18:20 at -0530 is 23:50.
    QTest::newRow("+0100") << "2014-05-06 18:20:00 +0100" << utc(2014, 5, 6, 17, 20);
    QTest::newRow("-0530") << "2014-05-06 18:20:00 -0530" << utc(2014, 5, 6, 23, 50);
    QTest::newRow("+01:00") << "2014-05-06 18:20:00 +01:00" << utc(2014, 5, 6, 17, 20);
    QTest::newRow("GMT") << "2014-05-06 18:20:00 GMT" << utc(2014, 5, 6, 18, 20);
    QTest::newRow("UTC") << "2014-05-06 18:20:00 UTC" << utc(2014, 5, 6, 18, 20);
    QTest::newRow("GMT+01:00") << "2014-05-06 18:20:00 GMT+01:00" << utc(2014, 5, 6, 17, 20);
    // A one-digit hour after GMT is accepted: 18:20 at GMT-5 is 23:20 UTC.
    QTest::newRow("GMT-5") << "2014-05-06 18:20:00 GMT-5" << utc(2014, 5, 6, 23, 20);
    // 00:30 at +0100 falls on the previous UTC day, and so in the previous year.
    QTest::newRow("crosses midnight") << "2014-01-01 00:30:00 +0100" << utc(2013, 12, 31, 23, 30);
    QTest::newRow("leap day") << "2016-02-29 12:00:00 +0000" << utc(2016, 2, 29, 12, 0);
}

void TestNSDateQS::parses()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    const QDateTime date = NSDateQS::dateFromDescription(text);
    QCOMPARE(date, expected);
    QCOMPARE(date.timeSpec(), Qt::UTC);
}

void TestNSDateQS::rejectsAndLogs_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("date only") << "2014-05-06";
    QTest::newRow("no zone") << "2014-05-06 18:20:00";
    // Zone names other than GMT and UTC are rejected.
    QTest::newRow("zone name") << "2014-05-06 18:20:00 CET";
    QTest::newRow("month 13") << "2014-13-06 18:20:00 +0000";
    QTest::newRow("February 30") << "2014-02-30 18:20:00 +0000";
    QTest::newRow("hour 25") << "2014-05-06 25:20:00 +0000";
    // Offset minutes above 59 are rejected.
    QTest::newRow("offset minutes 75") << "2014-05-06 18:20:00 +0175";
    QTest::newRow("trailing text") << "2014-05-06 18:20:00 +0000 x";
    QTest::newRow("ISO form") << "2014-05-06T18:20:00Z";
}

void TestNSDateQS::rejectsAndLogs()
{
    QFETCH(QString, text);
    LogCapture log;
    const QDateTime date = NSDateQS::dateFromDescription(text);
    QVERIFY(!date.isValid());
    // Each rejection logs exactly one error, quoting the text.
    QCOMPARE(log.errors(), QStringList{QStringLiteral("Null date from '%1'").arg(text)});
}

void TestNSDateQS::pastAndSeconds()
{
    // "Now" is fixed at 12:00 UTC while the clock lives.
    FakeClock clock(utc(2026, 1, 5, 12, 0));
    QVERIFY(NSDateQS::isInThePast(utc(2026, 1, 5, 11, 59, 59)));
    // A date equal to now is not in the past, and neither is an invalid date.
    QVERIFY(!NSDateQS::isInThePast(utc(2026, 1, 5, 12, 0)));
    QVERIFY(!NSDateQS::isInThePast(utc(2026, 1, 5, 12, 0, 1)));
    QVERIFY(!NSDateQS::isInThePast(QDateTime()));
    // 12:00:00 - 11:58:30 = 90 seconds; a date after now gives a negative count.
    QCOMPARE(NSDateQS::secondsSinceDate(utc(2026, 1, 5, 11, 58, 30)), 90.0);
    QCOMPARE(NSDateQS::secondsSinceDate(utc(2026, 1, 5, 12, 0, 10)), -10.0);
    // Advancing 1500 ms moves now to 12:00:01.5, so 1.5 seconds have passed since 12:00.
    clock.advance(1500);
    QCOMPARE(NSDateQS::secondsSinceDate(utc(2026, 1, 5, 12, 0)), 1.5);
    // An invalid date counts as 0 seconds ago.
    QCOMPARE(NSDateQS::secondsSinceDate(QDateTime()), 0.0);
}

void TestNSDateQS::sameDay_data()
{
    QTest::addColumn<QDateTime>("a");
    QTest::addColumn<QDateTime>("b");
    QTest::addColumn<bool>("same");
    const QDate day(2026, 3, 10);
    QTest::newRow("23:59 and 00:01 next day") << QDateTime(day, QTime(23, 59), Qt::LocalTime)
                                              << QDateTime(day.addDays(1), QTime(0, 1), Qt::LocalTime) << false;
    QTest::newRow("00:01 and 23:59 same day") << QDateTime(day, QTime(0, 1), Qt::LocalTime)
                                              << QDateTime(day, QTime(23, 59), Qt::LocalTime) << true;
    // 23:30 and 00:30 UTC on different UTC days are 00:30 and 01:30 of one local day.
    QTest::newRow("local day, not UTC day") << utc(2026, 3, 10, 23, 30) << utc(2026, 3, 11, 0, 30) << true;
    // In the zone set above, 22:30 and 23:30 UTC become 23:30 on 10 March and 00:30 on 11 March
    // local time.
    QTest::newRow("same UTC day, different local days")
        << utc(2026, 3, 10, 22, 30) << utc(2026, 3, 10, 23, 30) << false;
    // An invalid date is on no day, so it is never the same day as anything.
    QTest::newRow("nil") << QDateTime() << utc(2026, 3, 10, 12, 0) << false;
}

void TestNSDateQS::sameDay()
{
    QFETCH(QDateTime, a);
    QFETCH(QDateTime, b);
    QFETCH(bool, same);
    QCOMPARE(NSDateQS::isSameDayAs(a, b), same);
    // Both orders must agree.
    QCOMPARE(NSDateQS::isSameDayAs(b, a), same);
}

void TestNSDateQS::shortDescription()
{
    // 23:04:05 UTC on 5 January is 00:04:05 on 6 January in the local zone, shown as month name,
    // day and time.
    QCOMPARE(NSDateQS::shortDateTimeDescription(utc(2026, 1, 5, 23, 4, 5)), QString("Jan-06 00:04:05"));
    // An invalid date gives a null string.
    QVERIFY(NSDateQS::shortDateTimeDescription(QDateTime()).isNull());
}

QTEST_GUILESS_MAIN(TestNSDateQS)
#include "tst_NSDateQS.moc"
