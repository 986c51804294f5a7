/*
 * Table-driven checks of GstFailureCause: pulling a status number out of souphttpsrc's error text,
 * turning an error's domain, code and that status into a Reading of cause, HTTP status and
 * certainty, and settling an uncertain Reading once a fresh request has or has not been answered.
 * Each slot has a _data twin whose rows QTest runs one at a time through QFETCH, and the row names
 * tell what situation the numbers stand for. read takes the status as its third argument, in the
 * column named soupStatus, and afterAsking starts from a Reading of the kind read returns.
 */
#include "player/gstreamer/GstFailureCause.h"

#include <QTest>

using Cause = GstFailureCause::Cause;
// Cause has to be a registered metatype before it can be a QTest data column or be fetched with
// QFETCH.
Q_DECLARE_METATYPE(GstFailureCause::Cause)

// Reading GStreamer's errors, as playbin posted them in real failures, for what went wrong.
class TestGstFailureCause : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void statusFromSouphttpsrcsText_data();
    void statusFromSouphttpsrcsText();
    void causeOfAnError_data();
    void causeOfAnError();
    void askingAgainDecides_data();
    void askingAgainDecides();
};

void TestGstFailureCause::statusFromSouphttpsrcsText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("status");
    QTest::newRow("a segment's 404, passed on by the demuxer")
        << "Not Found: ../ext/soup/gstsouphttpsrc.c(1683): gst_soup_http_src_parse_status (): "
           "/GstPlayBin:playbin0/GstURIDecodeBin:uridecodebin0/GstDecodeBin:decodebin0/GstHLSDemux:hlsdemux0/"
           "GstBin:srcbin-src_0/GstSoupHTTPSrc:souphttpsrc0:\nNot Found (404), URL: http://127.0.0.1:40123/stream-001.ts, "
           "Redirect to: (NULL)\n"
        << 404;
    // Libsoup's own transport codes come back in the same bracket as HTTP statuses, so a small
    // number such as 4 is expected exactly as it stands.
    QTest::newRow("refused: libsoup's own code")
        << "Could not connect: Connection refused (4), URL: http://127.0.0.1:1/x.m3u8, Redirect to: (NULL)" << 4;
    // The reason holds "(5)" and the URL holds "(1)", yet 403 is expected: the only bracket that
    // counts is the one right before ", URL:".
    QTest::newRow("a reason with brackets (5) of its own")
        << "Forbidden (for now (5)) (403), URL: http://h/a (1).ts, Redirect to: (NULL)" << 403;
    // Text with no bracketed status and empty text both give 0, the same value the causeOfAnError
    // rows use for no status.
    QTest::newRow("no status") << "Could not update playlist" << 0;
    QTest::newRow("empty") << "" << 0;
}

void TestGstFailureCause::statusFromSouphttpsrcsText()
{
    QFETCH(QString, text);
    QFETCH(int, status);
    QCOMPARE(GstFailureCause::soupStatus(text), status);
}

void TestGstFailureCause::causeOfAnError_data()
{
    // Each code is read within its domain: code 1 gives NotPlayable under the stream domain but
    // CannotOpen under the core domain.
    const QString resource = QStringLiteral("gst-resource-error-quark");
    const QString stream = QStringLiteral("gst-stream-error-quark");
    const QString core = QStringLiteral("gst-core-error-quark");
    QTest::addColumn<QString>("domain");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("soupStatus");
    QTest::addColumn<Cause>("cause");
    QTest::addColumn<int>("httpStatus");
    QTest::addColumn<bool>("certain");
    // 404 and 410 read as NotFound whatever the resource code is (3 or 5), while 403 and 500 read
    // as CannotOpen. Each row keeps its status in httpStatus and is certain.
    QTest::newRow("404") << resource << 3 << 404 << Cause::NotFound << 404 << true;
    QTest::newRow("410") << resource << 5 << 410 << Cause::NotFound << 410 << true;
    QTest::newRow("403") << resource << 6 << 403 << Cause::CannotOpen << 403 << true;
    QTest::newRow("500") << resource << 5 << 500 << Cause::CannotOpen << 500 << true;
    // Small soup codes are not HTTP statuses, so httpStatus stays 0 and the row decides the cause.
    // Every one of these is certain except "closed before any answer".
    QTest::newRow("refused") << resource << 5 << 4 << Cause::CannotConnect << 0 << true;
    QTest::newRow("no such host") << resource << 5 << 2 << Cause::CannotConnect << 0 << true;
    QTest::newRow("connection broke") << resource << 9 << 7 << Cause::CannotConnect << 0 << true;
    QTest::newRow("TLS failed") << resource << 5 << 6 << Cause::CannotOpen << 0 << true;
    QTest::newRow("closed before any answer") << resource << 5 << 8 << Cause::CannotOpen << 0 << false;
    // Without a soup status the resource code alone decides, and neither row is certain: code 3
    // gives NotFound and code 9 gives CannotOpen.
    QTest::newRow("file missing") << resource << 3 << 0 << Cause::NotFound << 0 << false;
    QTest::newRow("resource, no status") << resource << 9 << 0 << Cause::CannotOpen << 0 << false;
    // Stream-domain errors read as NotPlayable but uncertain. Among all rows with no status, only
    // the core row with code 12 is certain.
    QTest::newRow("playlist no longer fetched") << stream << 1 << 0 << Cause::NotPlayable << 0 << false;
    QTest::newRow("type not found") << stream << 4 << 0 << Cause::NotPlayable << 0 << false;
    QTest::newRow("damaged data") << stream << 7 << 0 << Cause::NotPlayable << 0 << false;
    QTest::newRow("missing plugin") << core << 12 << 0 << Cause::NotPlayable << 0 << true;
    QTest::newRow("core, other") << core << 1 << 0 << Cause::CannotOpen << 0 << false;
    // An empty domain with code 0 falls back to CannotOpen, uncertain.
    QTest::newRow("no domain") << QString() << 0 << 0 << Cause::CannotOpen << 0 << false;
}

void TestGstFailureCause::causeOfAnError()
{
    QFETCH(QString, domain);
    QFETCH(int, code);
    QFETCH(int, soupStatus);
    QFETCH(Cause, cause);
    QFETCH(int, httpStatus);
    QFETCH(bool, certain);
    const GstFailureCause::Reading reading = GstFailureCause::read(domain, code, soupStatus);
    QCOMPARE(reading.cause, cause);
    QCOMPARE(reading.httpStatus, httpStatus);
    QCOMPARE(reading.certain, certain);
}

void TestGstFailureCause::askingAgainDecides_data()
{
    QTest::addColumn<Cause>("before");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<int>("status");
    QTest::addColumn<Cause>("cause");
    QTest::addColumn<int>("httpStatus");
    // Every row starts from an uncertain Reading with no status, and every row expects a certain
    // result. With no answer at all, even a NotPlayable turns into CannotConnect.
    QTest::newRow("no answer") << Cause::NotPlayable << false << 0 << Cause::CannotConnect << 0;
    QTest::newRow("gone") << Cause::NotPlayable << true << 404 << Cause::NotFound << 404;
    QTest::newRow("server error") << Cause::CannotOpen << true << 503 << Cause::CannotOpen << 503;
    // A 200 answer keeps the earlier cause, NotPlayable or NotFound alike, and reports httpStatus
    // 0 rather than 200. Error statuses such as 404 and 503 replace the earlier cause and are
    // kept.
    QTest::newRow("there: the contents") << Cause::NotPlayable << true << 200 << Cause::NotPlayable << 0;
    QTest::newRow("there: a file missing") << Cause::NotFound << true << 200 << Cause::NotFound << 0;
}

void TestGstFailureCause::askingAgainDecides()
{
    QFETCH(Cause, before);
    QFETCH(bool, answered);
    QFETCH(int, status);
    QFETCH(Cause, cause);
    QFETCH(int, httpStatus);
    // The Reading passed in has status 0 and certain false, so the certainty checked below can
    // only come from afterAsking.
    const GstFailureCause::Reading reading = GstFailureCause::afterAsking({before, 0, false}, answered, status);
    QCOMPARE(reading.cause, cause);
    QCOMPARE(reading.httpStatus, httpStatus);
    QVERIFY(reading.certain);
}

QTEST_MAIN(TestGstFailureCause)
#include "tst_GstFailureCause.moc"
